/*
 * Runs the recognition practice from the ribbon: it loads and saves the settings, reads the recent
 * answers once, and starts, feeds and ends a run. A button press leads through ReadHistory, on the
 * first start, to StartRun, which stays inside Run until the practice is over and then shows the
 * summary. Meanwhile OnKey passes the pane's keys to the run, and each answer goes both to the
 * history and to the store. State that late callbacks touch lives in Shared, which they hold
 * weakly, so they do nothing once this object is gone.
 */
#include "shell/RecognitionCommands.h"

#include "material/CallsignRecognitionItems.h"
#include "material/CallsignSender.h"
#include "material/PracticeFileLists.h"
#include "material/WordRecognitionItems.h"
#include "shell/CChildView.h"
#include "shell/PaneEdit.h"
#include "shell/ProgressCommands.h"
#include "shell/SpliterCtr.h"
#include "shell/WindowPlacement.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/LeadingNumber.h"
#include "training/PracticeSession.h"
#include "training/recognition/LessonRecognitionItems.h"
#include "training/recognition/RecognitionRun.h"

#include <QDateTime>
#include <QDir>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

// What the store's callbacks may reach after the feature is gone: nothing.
struct RecognitionCommands::Shared {
    // Stored answers stand before those given in this window, because ReadHistory puts what it
    // reads in front.
    QList<AnswerRecord> history;  // recent answers, for the lesson's weights
    bool historyRead = false;     // the store's answers are in history
    bool readingHistory = false;  // a start waits for them
    // The practice while it runs, and the items it draws from.
    std::unique_ptr<IRecognitionItems> items;
    // Declared after items, so it is destroyed before them; the run is built on a reference to
    // *items.
    std::unique_ptr<RecognitionRun> run;
    int runNumber = 0;  // counts the runs, so a late outcome finds its own
    // Reset by StartRun, so a failing store is reported again in a later run.
    bool toldNotKept = false;
    CChildView *view = nullptr;
    RecognitionCommands *owner = nullptr;
};
// All five arguments are kept by reference, so they must outlive this object.
RecognitionCommands::RecognitionCommands(PracticeSession &session, CChildView &view, Ribbon &ribbon,
                                         IProfileStore &store, ProgressCommands &progress)
    : _session(session), _view(view), _ribbon(ribbon), _store(store), _progress(progress),
      _shared(std::make_shared<Shared>())
{
    _shared->view = &view;
    _shared->owner = this;
}

RecognitionCommands::~RecognitionCommands()
{
    // A callback that has already locked Shared keeps it alive a little longer; the null owner
    // stops it from starting a run.
    _shared->owner = nullptr;
    // The box deletes itself on closing, which clears the QPointer, so only a box still open is
    // deleted here.
    if (_summary)
        delete _summary.data();
}

const QList<AnswerRecord> &RecognitionCommands::History() const
{
    return _shared->history;
}

bool RecognitionCommands::IsRunning() const
{
    return _shared->run != nullptr;
}

const RecognitionRun *RecognitionCommands::CurrentRun() const
{
    return _shared->run.get();
}

void RecognitionCommands::Install(CommandTable &table)
{
    using namespace cmd;
    using State = CommandTable::State;
    // Loaded first, because the list and both edit boxes are filled from these values.
    _settings = RecognitionSettings::Load(_store);
    FillItemsList();
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(ID_SP_RECOGNITION_GAP))
        edit->SetEditText(QString::number(_settings.gapMs));
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(ID_SP_RECOGNITION_LIMIT))
        edit->SetEditText(QString::number(_settings.limitMs));

    table.Add(
        ID_BT_INSTANT_RECOGNITION, [this] { OnBtInstantRecognition(); },
        [this](State &s) {
            s.checked = IsRunning();
            // Stays enabled during a run, since the same button then stops it.
            s.enabled = IsRunning() || _session.StartCommandsEnabled();
        });
    table.Add(
        ID_CB_RECOGNITION_ITEMS, [this] { OnCbItems(); }, [this](State &s) { s.enabled = !IsRunning(); });
    // Locked during a run: StartRun hands over the gap and limit once, so a change would not reach
    // the practice under way.
    for (int id : {ID_SP_RECOGNITION_GAP, ID_SP_RECOGNITION_LIMIT})
        table.Add(
            id, [this, id] { OnSpValue(id); }, [this](State &s) { s.enabled = !IsRunning(); });
}

void RecognitionCommands::ReadHistory()
{
    // The store is opened only now: a window that never practises
    // recognition never loads it for this. The practice starts when the
    // answers are in, or unweighted after kHistoryWaitMs, and the answers are
    // added when they come.
    _shared->readingHistory = true;
    std::weak_ptr<Shared> weak = _shared;
    // Both the store's reply and the timer call this, and the first one starts the run. If the
    // answers take 5000 ms, the timer starts the run at 3000; the late answers still join the
    // history, but readingHistory is false by then and no second start follows.
    const auto startOnce = [](const std::shared_ptr<Shared> &shared) {
        if (!shared->readingHistory)
            return;
        shared->readingHistory = false;
        // Set after a timeout too, so later starts never read the store again.
        shared->historyRead = true;
        if (shared->owner)
            shared->owner->StartRun();
    };
    // The cast comes first because 30 days are 2,592,000,000 ms, more than a 32-bit int holds.
    const int64_t sinceMs = QDateTime::currentMSecsSinceEpoch() - int64_t(kHistoryDays) * 24 * 3600 * 1000;
    _progress.ReadRecentAnswers(sinceMs, [weak, startOnce](const QList<AnswerRecord> &answers) {
        if (const auto shared = weak.lock()) {
            shared->history = answers + shared->history;
            startOnce(shared);
        }
    });
    // With the view as context object, Qt drops the timer if the view is destroyed first.
    QTimer::singleShot(kHistoryWaitMs, &_view, [weak, startOnce] {
        if (const auto shared = weak.lock())
            startOnce(shared);
    });
}

// Fills each items list and selects the saved choice. Index 0 is the lesson, 1 the callsigns, and
// 2 + i the word file at i in _wordFileNames; OnCbItems decodes the same numbering, so the two
// must change together.
void RecognitionCommands::FillItemsList()
{
    PracticeFileLists lists;
    lists.Scan();
    _wordFileNames.clear();
    for (const PracticeFileLists::WORDSQSOsFILENAMES &entry : std::as_const(lists._arrWordFiles))
        _wordFileNames << entry.strFileName;
    // Stays 0 when the saved word file is no longer found. The setting then falls back to the
    // lesson in memory, and the next Save writes that.
    int chosen = 0;
    if (_settings.items == QLatin1String(RecognitionSettings::kCallItems))
        chosen = 1;
    else if (const int at = int(_wordFileNames.indexOf(_settings.WordFileName()));
             at >= 0 && !_settings.WordFileName().isEmpty())
        chosen = 2 + at;
    else
        _settings.items = QString::fromLatin1(RecognitionSettings::kLessonItems);
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_RECOGNITION_ITEMS)) {
        list->RemoveAllItems();
        list->AddItem(QString::fromLatin1(kLessonItemsText));
        list->AddItem(QString::fromLatin1(kCallItemsText));
        for (const QString &name : std::as_const(_wordFileNames))
            list->AddItem(QStringLiteral("Words: %1").arg(name));
        list->SelectItem(chosen);
    }
}

void RecognitionCommands::OnCbItems()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_RECOGNITION_ITEMS)) {
        const int at = list->GetCurSel();
        // A list with nothing selected leaves the setting alone.
        if (at < 0)
            continue;
        if (at == 0)
            _settings.items = QString::fromLatin1(RecognitionSettings::kLessonItems);
        else if (at == 1)
            _settings.items = QString::fromLatin1(RecognitionSettings::kCallItems);
        else if (at - 2 < _wordFileNames.size())
            _settings.items = RecognitionSettings::WordItems(_wordFileNames.at(at - 2));
    }
    _settings.Save(_store);
}

// Takes over an edited gap or limit and writes the value in force back into the box. Text that
// yields no number keeps the old value, and a number out of range is clamped, so the box shows
// what the practice will use.
void RecognitionCommands::OnSpValue(int id)
{
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(id)) {
        const bool gap = id == cmd::ID_SP_RECOGNITION_GAP;
        int &field = gap ? _settings.gapMs : _settings.limitMs;
        const int typed = LeadingNumber::Find(edit->GetEditText()).value_or(field);
        field = gap ? RecognitionSettings::ClampGapMs(typed) : RecognitionSettings::ClampLimitMs(typed);
        edit->SetEditText(QString::number(field));
    }
    _settings.Save(_store);
}

// Returns true when the key is taken for the practice, false when the pane should handle it as
// usual.
bool RecognitionCommands::OnKey(QKeyEvent *event)
{
    RecognitionRun *run = _shared->run.get();
    if (!run)
        return false;
    const int key = event->key();
    if (PaneEdit::IsModifierKey(key))
        return false;  // a modifier alone is no answer
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;  // a shortcut
    QChar answer;
    // Enter and Backspace are matched by key code, since their text is a control character that
    // the isPrint test below would refuse.
    if (key == Qt::Key_Space)
        answer = QLatin1Char(' ');
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        answer = RecognitionPractice::kEnterKey;
    else if (key == Qt::Key_Backspace)
        answer = RecognitionPractice::kBackspaceKey;
    else if (!event->text().isEmpty() && event->text().at(0).isPrint())
        answer = event->text().at(0);
    else
        return false;
    // Releases and auto-repeats are claimed as well but give no answer; otherwise holding a key
    // would answer several items.
    if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
        run->OnKey(answer);
    return true;  // the pane does not type it
}

void RecognitionCommands::OnBtInstantRecognition()
{
    if (IsRunning()) {
        // This only asks for the stop; StartRun, still waiting in Run, does the clearing up.
        _session.OnActionsStopcw();
        return;
    }
    // A second press while the answers are being read is ignored, as a start is already pending.
    if (!_session.StartCommandsEnabled() || _shared->readingHistory)
        return;
    if (!_shared->historyRead)
        ReadHistory();  // starts the practice when the answers are in
    else
        StartRun();
}

std::unique_ptr<IRecognitionItems> RecognitionCommands::MakeItems()
{
    if (_settings.items == QLatin1String(RecognitionSettings::kCallItems)) {
        auto calls = std::make_unique<CallsignRecognitionItems>();
        // An incomplete file is reported to the user and gives no items, so no run starts from
        // part of a list.
        if (calls->CutShort()) {
            _session.NoteFileCutShort(QDir::current().filePath(QString::fromLatin1(CallsignSender::kCallsignFile)));
            return nullptr;
        }
        return calls;
    }
    if (!_settings.WordFileName().isEmpty()) {
        PracticeFileLists lists;
        // The folder is scanned again at each start. A chosen file that is no longer listed leaves
        // path empty.
        lists.Scan();
        QString path;
        for (const PracticeFileLists::WORDSQSOsFILENAMES &entry : std::as_const(lists._arrWordFiles))
            if (entry.strFileName == _settings.WordFileName())
                path = lists.WordFilePath(entry);
        auto words = std::make_unique<WordRecognitionItems>(path);
        if (words->CutShort()) {
            _session.NoteFileCutShort(path);
            return nullptr;
        }
        return words;
    }
    return std::make_unique<LessonRecognitionItems>(_session.CharSets(), _session._iLesson, _session._iCharMode,
                                                    _shared->history);
}

void RecognitionCommands::StartRun()
{
    // Something else may have started while the answers were read.
    if (IsRunning() || !_session.StartCommandsEnabled())
        return;
    // Made before Shared is touched, so a failure here leaves no half-started run behind.
    std::unique_ptr<IRecognitionItems> items = MakeItems();
    if (!items)
        return;
    _shared->items = std::move(items);
    _shared->run = std::make_unique<RecognitionRun>(_session, *_shared->items,
                                                    RecognitionRun::Settings{_settings.gapMs, _settings.limitMs});
    const int number = ++_shared->runNumber;
    std::weak_ptr<Shared> weak = _shared;
    _shared->toldNotKept = false;
    // The sink may use this, as it is called while the run lives. The store's reply can come
    // later, so it holds only the weak pointer and the run's number.
    _shared->run->SetAnswerSink([this, weak, number](const AnswerRecord &answer) {
        _shared->history.append(answer);
        _progress.RecordAnswer(answer, [weak, number](bool kept, const QString &problem) {
            const auto shared = weak.lock();
            if (!shared || kept || shared->toldNotKept)
                return;
            shared->toldNotKept = true;
            QString note = QString::fromLatin1(kNotKeptText);
            if (!problem.isEmpty())
                note += QStringLiteral(": ") + problem;
            // A reply to run 1 that arrives during run 2 must not set run 2's status note; the
            // numbers 1 and 2 differ, so only the view shows it.
            if (shared->run && shared->runNumber == number)
                shared->run->SetStatusNote(note);
            shared->view->ShowActivity(note);
        });
    });

    if (SpliterCtr *splitter = _view.Splitter())
        splitter->SetKeySink([this](QKeyEvent *event) { return OnKey(event); });
    // Does not return until the practice has ended; events are still handled meanwhile, which is
    // how keys and the stop button get through.
    _shared->run->Run();
    if (SpliterCtr *splitter = _view.Splitter())
        splitter->SetKeySink({});
    // Done with: the practice first, then what it drew from.
    const std::unique_ptr<IRecognitionItems> drawn = std::move(_shared->items);
    // Moving the run out makes IsRunning false before the summary appears. Locals are destroyed in
    // reverse order, hence items first and run second here.
    const std::unique_ptr<RecognitionRun> run = std::move(_shared->run);

    // A run stopped before any answer leaves the pane and an earlier summary box as they are.
    if (run->Practice().Answers().empty())
        return;
    const QString summary = run->Summary().Text();
    _view.SetUpperText(_view.UpperText() + QLatin1Char('\n') + summary);
    if (_summary)
        delete _summary.data();
    _summary = new QMessageBox(QMessageBox::Information, QString::fromLatin1(RecognitionRun::kActivity), summary,
                               QMessageBox::Ok, _view.window());
    // Closing frees the box and clears _summary, so SummaryBox returns null from then on.
    _summary->setAttribute(Qt::WA_DeleteOnClose);
    _summary->setModal(false);
    windowplacement::PlaceBeside(_summary, _view.window());
    _summary->show();
}
