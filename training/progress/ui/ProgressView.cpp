/*
 * Builds the progress dialog once and refills it from each snapshot the caller hands in.
 * ShowSnapshot stores the data, rebuilds the source list and then updates the parts in turn: those
 * that depend on the chosen source, the line about moving on, and the response times. Choosing
 * another source refreshes only the first of these, since the other two look across sources. The
 * sessions table reads its cells on demand from a model, while the other tables are filled cell by
 * cell. Session lists run oldest first throughout, and only the table turns them round.
 */
#include "training/progress/ui/ProgressView.h"

#include "training/progress/ui/AccuracyLineChart.h"
#include "training/progress/ui/CharacterBarChart.h"
#include "training/progress/ui/MedianBarChart.h"
#include "training/progress/ui/MedianLineChart.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

// The sessions of the chosen source, newest first; rows are made only as
// they are shown, so ten thousand sessions open as fast as ten.
class SessionRowsModel : public QAbstractTableModel {
public:
    // Takes the sessions oldest first. The swap stands between the begin and end of a model reset,
    // so an attached view forgets its old indexes and asks for the row count again instead of
    // reading rows that are gone.
    void SetSessions(QList<SessionRecord> sessions)
    {
        beginResetModel();
        _sessions = std::move(sessions);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // A valid parent is a cell, and cells of a flat table have no children; the rows hang from
        // the invalid root index only.
        return parent.isValid() ? 0 : int(_sessions.size());
    }
    // The score first (by alignment where the session was scored so, as the
    // rule for moving on weighs it), then how it was scored and the
    // positional figure beside it. Sending practice adds the speed keyed and
    // the characters decoded.
    static constexpr int kColumns = 11;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : kColumns;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The headings stand in the order of the cases in data(), so a column added or moved has
        // to change in both places and in kColumns.
        static const char *const kHeaders[kColumns] = {"Started",   "Accuracy %",   "Chars",  "Errors",
                                                       "Scored by", "Positional %", "WPM",    "Eff. WPM",
                                                       "Seconds",   "Sent WPM",     "Decoded"};
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kColumns)
            return {};
        return QString::fromLatin1(kHeaders[section]);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // A valid index has no negative row, so only the upper end needs checking; an unknown
        // column falls through to the default case.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= _sessions.size())
            return {};
        // Turns the order round without copying the list: with three sessions, row 0 reads entry 2
        // (the newest) and row 2 reads entry 0.
        const SessionRecord &s = _sessions[_sessions.size() - 1 - index.row()];
        // A session without a score shows a dash, because a 0 would read as a real result of
        // nothing right.
        const auto scored = [&s](int value) { return s.IsScored() ? QString::number(value) : QStringLiteral("-"); };
        switch (index.column()) {
        // The stored seconds count from the epoch; the conversion gives the local time of the
        // machine.
        case 0: return QDateTime::fromSecsSinceEpoch(s.startedAtSec).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        case 1: return scored(s.ScorePct());
        case 2: return scored(s.ScoreChars());
        case 3: return scored(s.ScoreErrors());
        case 4:
            if (!s.IsScored())
                return QStringLiteral("-");
            return s.aligned ? QStringLiteral("alignment") : QStringLiteral("position");
        case 5: return scored(s.accuracyPct);
        case 6: return QString::number(s.speedWpm);
        case 7: return QString::number(s.effWpm);
        case 8: return QString::number(s.seconds);
        // The two sending columns stay blank for copying sessions, where a dash would suggest a
        // missing score.
        case 9: return s.source.IsSending() ? QString::number(s.sentWpm, 'f', 1) : QString();
        case 10: return s.source.IsSending() ? QString::number(s.decodedChars) : QString();
        default: return {};
        }
    }

private:
    // Oldest first, as handed in; data() relies on this order to show the newest on top.
    QList<SessionRecord> _sessions;
};

namespace {
// Every column at least as wide as its heading ("Median ms (recent)").
void FitHeadings(QHeaderView *header)
{
    // Sections are only ever widened: one of 100 pixels whose heading needs 130 grows to 130, and
    // one whose heading needs 60 stays at 100.
    for (int i = 0; i < header->count(); ++i)
        header->resizeSection(i, std::max(header->sectionSize(i), header->sectionSizeHint(i)));
}

// Makes a read-only table with its headings and no rows. It has no parent yet; the tab widget or
// layout it is put into takes ownership.
QTableWidget *MakeTable(const QStringList &headers, const QString &name)
{
    auto *table = new QTableWidget(0, int(headers.size()));
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    // Comes after the labels are set, as the width a section asks for is worked out from its
    // heading text.
    FitHeadings(table->horizontalHeader());
    table->setAccessibleName(name);
    // Tab into the cells, not around them: Tab leaves the table.
    table->setTabKeyNavigation(false);
    return table;
}

// The row must exist already, so callers set the row count first. The table owns the items and
// deletes the one a cell held before, which makes refilling the same rows free of leaks.
void SetRow(QTableWidget *table, int row, const QStringList &cells)
{
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}
}  // namespace

// Creates all widgets and arranges them, but shows no figures: until the first ShowSnapshot the
// status line says that the file is being read. Lesson and character order are kept for the rule
// about moving on and for choosing the first source.
ProgressView::ProgressView(int lesson, int charMode, QWidget *parent)
    : QDialog(parent), _iLesson(lesson), _iCharMode(charMode)
{
    setWindowTitle(QStringLiteral("Progress"));
    setObjectName(QStringLiteral("ProgressView"));

    _pSources = new QComboBox;
    _pSources->setAccessibleName(QStringLiteral("Lesson or source"));
    auto *sourceLabel = new QLabel(QStringLiteral("&Lesson or source:"));
    // The buddy makes the label's shortcut, Alt+L, move the focus to the list; a plain label has
    // nothing to focus.
    sourceLabel->setBuddy(_pSources);
    _pAdvancement = new QLabel;
    // Read by its text ("Ready for Lesson 4"); a Tab stop like the status line.
    _pAdvancement->setAccessibleDescription(QStringLiteral("Moving on"));
    _pAdvancement->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    _pAdvancement->setFocusPolicy(Qt::StrongFocus);  // after the flags, which set a policy of their own
    QFont bold = _pAdvancement->font();
    bold.setBold(true);
    _pAdvancement->setFont(bold);
    // A long rule wraps instead of widening the window past the screen.
    _pAdvancement->setWordWrap(true);
    _pStatus = new QLabel(QStringLiteral("Reading the progress file..."));
    _pStatus->setWordWrap(true);
    _pStatus->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    _pStatus->setFocusPolicy(Qt::StrongFocus);

    _pLine = new AccuracyLineChart;
    _pBars = new CharacterBarChart;

    _pSessionRows = new SessionRowsModel;
    // A view does not take ownership of its model, so the dialog is made the parent and deletes
    // it.
    _pSessionRows->setParent(this);
    _pSessions = new QTableView;
    _pSessions->setModel(_pSessionRows);
    _pSessions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _pSessions->setSelectionBehavior(QAbstractItemView::SelectRows);
    _pSessions->verticalHeader()->setVisible(false);
    _pSessions->horizontalHeader()->setStretchLastSection(true);
    // Needs the model in place, since the header has no sections to measure before it.
    FitHeadings(_pSessions->horizontalHeader());
    _pSessions->setAccessibleName(QStringLiteral("Sessions, newest first"));
    _pSessions->setTabKeyNavigation(false);  // arrows move between cells; Tab leaves the table
    _pCharacters = MakeTable({QStringLiteral("Char"), QStringLiteral("Accuracy %"), QStringLiteral("Copied"),
                              QStringLiteral("Median ms"), QStringLiteral("Commonest confusion")},
                             QStringLiteral("Characters, worst first"));
    _pConfusions =
        MakeTable({QStringLiteral("Confusion"), QStringLiteral("Times")}, QStringLiteral("Ten commonest confusions"));
    _pResponses = MakeTable({QStringLiteral("Char"), QStringLiteral("Median ms"), QStringLiteral("Answers"),
                             QStringLiteral("Right % (recent)"), QStringLiteral("Median ms (recent)"),
                             QStringLiteral("Mastered")},
                            QStringLiteral("Response times per character, slowest first"));
    _pMastery = new QLabel;
    _pMastery->setWordWrap(true);
    _pMedianBars = new MedianBarChart;
    _pMedianLine = new MedianLineChart;
    auto *responses = new QWidget;
    auto *responseCharts = new QHBoxLayout;
    responseCharts->addWidget(_pMedianLine, 1);
    responseCharts->addWidget(_pMedianBars, 1);
    auto *responseLayout = new QVBoxLayout(responses);
    responseLayout->addWidget(_pMastery);
    responseLayout->addLayout(responseCharts, 1);
    responseLayout->addWidget(_pResponses, 1);

    // The shortcut letters S, H, O and R differ from one another and from the L of the source
    // label, so each leads to one place.
    _pTabs = new QTabWidget;
    _pTabs->addTab(_pSessions, QStringLiteral("&Sessions"));
    _pTabs->addTab(_pCharacters, QStringLiteral("C&haracters"));
    _pTabs->addTab(_pConfusions, QStringLiteral("C&onfusions"));
    _pTabs->addTab(responses, QStringLiteral("&Response times"));

    auto *top = new QHBoxLayout;
    top->addWidget(sourceLabel);
    top->addWidget(_pSources, 1);
    top->addSpacing(16);
    top->addWidget(_pAdvancement, 1);
    auto *charts = new QHBoxLayout;
    charts->addWidget(_pLine, 1);
    charts->addWidget(_pBars, 1);
    // Being installed on the dialog, this layout makes every widget in it and in its nested
    // layouts a child of the dialog, which then deletes them.
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(_pStatus);
    layout->addLayout(charts, 1);
    layout->addWidget(_pTabs, 1);
    resize(900, 620);

    // Only a change of source comes through here; ShowSnapshot blocks this signal while it
    // rebuilds the list.
    connect(_pSources, &QComboBox::currentIndexChanged, this, [this](int index) { ShowSource(index); });
}

// Updates the line about moving on at once. The chosen source stays as it is; the new lesson
// becomes the fallback choice at the next snapshot.
void ProgressView::SetCurrentLesson(int lesson, int charMode)
{
    _iLesson = lesson;
    _iCharMode = charMode;
    ShowAdvancement();
}

// Replaces all data shown and keeps the learner's chosen source if the new snapshot still has it.
// Otherwise the current lesson is chosen, then the source of the newest session.
void ProgressView::ShowSnapshot(progressreport::Snapshot snapshot)
{
    // Has to be read before the list is cleared below, which drops the keys along with the
    // entries.
    const QString chosen = _pSources->currentData().toString();
    _snapshot = std::move(snapshot);
    // An unreadable file is told apart from an empty one, so availability is tested first. All
    // three branches go on to the refill below, so that no figures of an earlier snapshot stay on
    // screen.
    if (!_snapshot.available) {
        _pStatus->setText(_snapshot.problem.isEmpty() ? QStringLiteral("The progress file cannot be read.")
                                                      : _snapshot.problem);
        _pStatus->show();
    } else if (_snapshot.sessions.isEmpty()) {
        _pStatus->setText(QStringLiteral("No compared sessions yet: every Compare Text after a lesson, a word, "
                                         "QSO or text file or random callsigns is recorded here, and every "
                                         "Send Practice."));
        _pStatus->show();
    } else {
        _pStatus->hide();
    }

    // Clearing the list and adding the first entry both change the current index, and each change
    // would run ShowSource on a half-built list. The signals stay blocked to the end of the
    // method, which is why ShowSource is called by hand below.
    const QSignalBlocker block(_pSources);
    _pSources->clear();
    // The label is what the learner reads; the key travels as item data and is what sessions and
    // tallies are looked up by.
    for (const progressreport::SourceSummary &s : std::as_const(_snapshot.sources))
        _pSources->addItem(s.source.Label(), s.source.Key());
    int index = _pSources->findData(chosen);
    // The lesson number is kept as shown, from 1, while the source is made from an index from 0:
    // lesson 5 looks for index 4.
    if (index < 0)
        index = _pSources->findData(ProgressSource::Lesson(_iLesson - 1, _iCharMode).Key());
    // The last session is the newest. The test for an empty list must stay, because last() may not
    // be called on one.
    if (index < 0 && !_snapshot.sessions.isEmpty())
        index = _pSources->findData(_snapshot.sessions.last().source.Key());
    // The index can still be -1 here, which leaves the list without a choice; ShowSource accepts
    // that value too.
    _pSources->setCurrentIndex(index);
    ShowSource(index);
    ShowAdvancement();
    ShowResponses();
}

// Fills the tab of response times and its two charts. These answers are not split by source, so a
// new choice in the list does not call this.
void ProgressView::ShowResponses()
{
    const responsereport::MasteryRule &rule = _snapshot.masteryRule;
    int mastered = 0;
    QList<MedianBarChart::Bar> bars;
    // Makes the rows that SetRow fills below and removes surplus ones left from a longer snapshot.
    _pResponses->setRowCount(int(_snapshot.responses.size()));
    for (qsizetype i = 0; i < _snapshot.responses.size(); ++i) {
        const responsereport::CharResponse &c = _snapshot.responses[i];
        const QString name = progressreport::CharName(c.ch);
        // A negative time means that there is no median, so it is shown as a dash and not as a
        // number.
        const auto ms = [](int value) { return value >= 0 ? QString::number(value) : QStringLiteral("-"); };
        mastered += c.mastered ? 1 : 0;
        // A character without a median still gets its table row, but no bar, as a bar of -1 ms
        // would mean nothing.
        if (c.medianMs >= 0)
            bars.append({name, c.medianMs, c.mastered});
        SetRow(_pResponses, int(i),
               {name, ms(c.medianMs), QString::number(c.answers), QString::number(c.RecentPct(), 'f', 1),
                ms(c.recentMedianMs), c.mastered ? QStringLiteral("mastered") : QStringLiteral("not yet")});
    }
    // Both charts get the same limit from the rule, so bars and line are measured against one
    // figure.
    _pMedianBars->SetBars(bars, rule.maxMedianMs);
    QList<int> points;
    points.reserve(_snapshot.medianLine.size());
    for (const responsereport::RunMedian &run : std::as_const(_snapshot.medianLine))
        points.append(run.medianMs);
    _pMedianLine->SetPoints(points, rule.maxMedianMs);
    // The total counts the characters that have answers, not the whole alphabet: 5 mastered among
    // 12 rows reads "5 of 12". The rule's text goes in last, so that a percent sign followed by a
    // digit in it cannot be taken for a place marker.
    _pMastery->setText(_snapshot.responses.isEmpty() ? QStringLiteral("No Instant Recognition answers yet.")
                                                     : QStringLiteral("Mastered: %1 of %2 characters (%3).")
                                                           .arg(mastered)
                                                           .arg(_snapshot.responses.size())
                                                           .arg(rule.Text()));
}

void ProgressView::ShowAdvancement()
{
    // Also catches a lesson below 1, so the rule is only worked out for numbers from 1 to the last
    // regular lesson.
    if (_iLesson < 1 || _iLesson > progressreport::kLastRegularLesson) {
        _pAdvancement->setText(QStringLiteral("The rule for moving on applies to the regular lessons"));
        return;
    }
    // Gets the sessions of all sources, not of the chosen one, so the line stays about the current
    // lesson whatever the list shows.
    _pAdvancement->setText(progressreport::AdvancementText(_snapshot.sessions, _iLesson, _iCharMode));
}

// Fills the two upper charts and the tables of sessions, characters and confusions for one entry
// of the list. An index below 0 stands for no choice and is looked up with an empty key.
void ProgressView::ShowSource(int index)
{
    const QString key = index >= 0 ? _pSources->itemData(index).toString() : QString();
    const QList<SessionRecord> sessions = progressreport::SessionsOf(_snapshot.sessions, key);
    // A key without tallies gives an empty list, and the tables below then end up with no rows.
    const QList<CharTally> tallies = _snapshot.talliesBySource.value(key);

    // Newest first in the table; the chart runs oldest to newest.
    QList<int> points, positional;
    points.reserve(sessions.size());
    positional.reserve(sessions.size());
    // An unscored session is left out of both lists together, so that the same position in each
    // belongs to the same session.
    for (const SessionRecord &s : sessions) {
        if (!s.IsScored())
            continue;
        points.append(s.ScorePct());
        positional.append(s.accuracyPct);
    }
    _pSessionRows->SetSessions(sessions);
    // The last figure is the number of sessions left out: ten sessions with three unscored give
    // seven points and a 3.
    _pLine->SetPoints(points, positional, int(sessions.size() - points.size()));

    const QList<progressreport::CharAccuracy> characters = progressreport::Characters(tallies);
    QHash<char16_t, int> medians;  // from Instant Recognition, over every source
    // Characters without a median are not entered, so that the lookup below shows a dash for them.
    for (const responsereport::CharResponse &r : std::as_const(_snapshot.responses))
        if (r.medianMs >= 0)
            medians.insert(r.ch, r.medianMs);
    QList<CharacterBarChart::Bar> bars;
    _pCharacters->setRowCount(int(characters.size()));
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const progressreport::CharAccuracy &c = characters[i];
        // Bars and table rows are added in one pass and so keep the same order.
        bars.append({progressreport::CharName(c.ch), c.Pct()});
        // Both texts go in through a single arg call, so nothing in the character's name can be
        // mistaken for the second place marker.
        const QString confusion = c.commonestCount > 0 ? QStringLiteral("typed %1 (%2)")
                                                             .arg(progressreport::CharName(c.commonestTyped),
                                                                  progressreport::TimesText(c.commonestCount))
                                                       : QStringLiteral("none");
        SetRow(_pCharacters, int(i),
               {progressreport::CharName(c.ch), QString::number(c.Pct(), 'f', 1), QString::number(c.copied),
                medians.contains(c.ch) ? QString::number(medians.value(c.ch)) : QStringLiteral("-"), confusion});
    }
    _pBars->SetBars(bars);
    if (_pCharacters->rowCount() > 0)
        _pCharacters->setCurrentCell(0, 0);

    const QList<progressreport::Confusion> confusions = progressreport::Confusions(tallies);
    _pConfusions->setRowCount(int(confusions.size()));
    for (qsizetype i = 0; i < confusions.size(); ++i) {
        const progressreport::Confusion &c = confusions[i];
        SetRow(_pConfusions, int(i),
               {QStringLiteral("sent %1, typed %2")
                    .arg(progressreport::CharName(c.sent), progressreport::CharName(c.typed)),
                QString::number(c.count)});
    }
    if (_pConfusions->rowCount() > 0)
        _pConfusions->setCurrentCell(0, 0);
    // Arrow keys start on a cell, which a screen reader reads with its column's header.
    if (_pSessionRows->rowCount() > 0)
        _pSessions->setCurrentIndex(_pSessionRows->index(0, 0));
}
