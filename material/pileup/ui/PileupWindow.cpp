/*
 * Shows a pileup run and turns typing into the learner's keys, passing keys, Stop and Save on
 * through the callbacks _onKey, _onStop and _onSave. Key presses in the two input fields go
 * through eventFilter first, which sends function keys and Enter to _onKey while a run is on and
 * lets Space change fields. Results come back through SetFields, AddLogRow, ShowState and
 * ShowSummary. SetRunning switches the buttons and enables Save from the number of log rows, so
 * the rows must be there before it is called with false.
 */
#include "material/pileup/ui/PileupWindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

PileupWindow::PileupWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle(QStringLiteral("Pileup"));
    setObjectName(QStringLiteral("PileupWindow"));
    auto *layout = new QVBoxLayout(this);
    _pState = new QLabel(this);
    layout->addWidget(_pState);

    auto *fields = new QFormLayout;
    _pCall = new QLineEdit(this);
    _pCall->setObjectName(QStringLiteral("pileupCall"));
    _pCall->setAccessibleName(QStringLiteral("Call"));
    _pExchange = new QLineEdit(this);
    _pExchange->setObjectName(QStringLiteral("pileupExchange"));
    _pExchange->setAccessibleName(QStringLiteral("Exchange"));
    fields->addRow(QStringLiteral("&Call"), _pCall);
    fields->addRow(QStringLiteral("E&xchange"), _pExchange);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("F1 CQ   F2 Exchange   F3 TU   F4 My call   F5 His call   F8 AGN?   "
                                                "Enter: what fits   Space: next field"),
                                 this));
    for (QLineEdit *edit : {_pCall, _pExchange}) {
        edit->installEventFilter(this);
        // textEdited comes from typing and not from setText, so the upper-case text does not set
        // this off again. setText puts the cursor at the end, hence the saved position: a letter
        // typed in the middle of a call leaves the cursor right after it.
        connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
            const int pos = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(pos);
        });
    }

    _pLog = new QTreeWidget(this);
    _pLog->setObjectName(QStringLiteral("pileupLog"));
    _pLog->setAccessibleName(QStringLiteral("Log"));
    _pLog->setHeaderLabels(
        {QStringLiteral("Time"), QStringLiteral("Call"), QStringLiteral("Exchange"), QStringLiteral("Check")});
    _pLog->setRootIsDecorated(false);
    // The log and both buttons take no focus, so a click on them leaves the keyboard in the input
    // fields, the only widgets whose keys eventFilter handles.
    _pLog->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(_pLog, 1);

    _pSummary = new QLabel(this);
    _pSummary->setObjectName(QStringLiteral("pileupSummary"));
    _pSummary->setWordWrap(true);
    layout->addWidget(_pSummary);

    auto *buttons = new QHBoxLayout;
    _pSave = new QPushButton(QStringLiteral("Save Log…"), this);
    _pSave->setFocusPolicy(Qt::NoFocus);
    _pStop = new QPushButton(QStringLiteral("Stop"), this);
    _pStop->setFocusPolicy(Qt::NoFocus);
    buttons->addStretch();
    buttons->addWidget(_pSave);
    buttons->addWidget(_pStop);
    layout->addLayout(buttons);
    connect(_pSave, &QPushButton::clicked, this, [this] { SaveLog(); });
    connect(_pStop, &QPushButton::clicked, this, [this] {
        if (_onStop)
            _onStop();
    });
    // Needs the log and both buttons to exist, so it comes after they are made.
    SetRunning(false);
    resize(560, 420);
}

QString PileupWindow::Call() const
{
    return _pCall->text();
}
QString PileupWindow::Exchange() const
{
    return _pExchange->text();
}

// Sets a field only when its text differs, because setText moves the cursor to the end and drops
// the selection even if the text is the same.
void PileupWindow::SetFields(const QString &call, const QString &exchange)
{
    if (_pCall->text() != call)
        _pCall->setText(call);
    if (_pExchange->text() != exchange)
        _pExchange->setText(exchange);
}

void PileupWindow::FocusCall()
{
    activateWindow();
    _pCall->setFocus(Qt::OtherFocusReason);
}

void PileupWindow::ClearLog()
{
    _pLog->clear();
    _pSummary->clear();
}

// Faults are gathered independently, so one contact can show several: a busted call that is also
// missing from the log reads "Busted call, Not in log".
QString PileupWindow::CheckText(const PileupLoggedContact &c)
{
    QStringList faults;
    if (c.bustedCall)
        faults << QStringLiteral("Busted call");
    if (c.bustedExchange)
        faults << QStringLiteral("Wrong exchange");
    if (c.notInLog)
        faults << QStringLiteral("Not in log");
    return faults.isEmpty() ? QStringLiteral("OK") : faults.join(QStringLiteral(", "));
}

void PileupWindow::AddLogRow(const PileupLoggedContact &c)
{
    // Time into the run, not time of day: atMs of 125400 gives 125 s, shown as 02:05. Minutes are
    // not carried into hours, so a full hour would read 60:00.
    const int64_t s = c.atMs / 1000;
    auto *row = new QTreeWidgetItem(
        _pLog, {QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0')),
                c.call, c.exchange, CheckText(c)});
    // Column 3 is the Check column; only that cell turns red.
    if (!c.Correct())
        row->setForeground(3, QColor(180, 0, 0));
    _pLog->scrollToItem(row);
}

void PileupWindow::ShowState(const QString &text)
{
    _pState->setText(text);
}
void PileupWindow::ShowSummary(const QString &text)
{
    _pSummary->setText(text);
}

void PileupWindow::SetRunning(bool running)
{
    _bRunning = running;
    _pStop->setEnabled(running);
    // Worked out only here, so rows added during a run count towards Save once the run is over.
    _pSave->setEnabled(!running && _pLog->topLevelItemCount() > 0);
}

// Returning true keeps the key from the field, and handing it to QWidget::eventFilter lets the
// field have it. The function keys and Enter are swallowed even when no run is on; they just do
// not reach _onKey then.
bool PileupWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || (watched != _pCall && watched != _pExchange))
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    std::optional<PileupOperator::Key> k;
    switch (key->key()) {
    case Qt::Key_F1: k = PileupOperator::Key::F1; break;
    case Qt::Key_F2: k = PileupOperator::Key::F2; break;
    case Qt::Key_F3: k = PileupOperator::Key::F3; break;
    case Qt::Key_F4: k = PileupOperator::Key::F4; break;
    case Qt::Key_F5: k = PileupOperator::Key::F5; break;
    case Qt::Key_F8: k = PileupOperator::Key::F8; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: k = PileupOperator::Key::Enter; break;
    case Qt::Key_Space:
        // The exchange may hold blanks ("5NN 001"): once begun, Space types one.
        if (watched == _pExchange && !_pExchange->text().isEmpty())
            return QWidget::eventFilter(watched, event);
        (watched == _pCall ? _pExchange : _pCall)->setFocus(Qt::TabFocusReason);
        return true;
    default: return QWidget::eventFilter(watched, event);
    }
    // k is set on every path that gets here, since Space and the default case have returned.
    if (_onKey && _bRunning)
        _onKey(*k);
    return true;
}

void PileupWindow::closeEvent(QCloseEvent *event)
{
    // Only asks for the stop and lets the window close without waiting for the run to end.
    if (_bRunning && _onStop)
        _onStop();
    QWidget::closeEvent(event);
}

void PileupWindow::SaveLog()
{
    QString filter;
    const QString offered =
        _strLogFolder.isEmpty()
            ? QString()
            : QDir(_strLogFolder)
                  .filePath(QStringLiteral("pileup_%1.log")
                                .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmm"))));
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save Log"), offered,
                                                      QStringLiteral("Cabrillo (*.log);;ADIF (*.adi)"), &filter);
    if (path.isEmpty() || !_onSave)
        return;
    // Either sign is enough for ADIF: the chosen filter or the name's ending, in any case of
    // letters. A name like run.ADI is written as ADIF even under the Cabrillo filter.
    const LogFormat format =
        filter.startsWith(QLatin1String("ADIF")) || path.endsWith(QLatin1String(".adi"), Qt::CaseInsensitive)
            ? LogFormat::Adif
            : LogFormat::Cabrillo;
    // An empty answer means the log was saved; anything else is the text shown to the user.
    const QString error = _onSave(path, format);
    if (!error.isEmpty())
        QMessageBox::warning(this, QStringLiteral("Morse Trainer"), error);
}
