/*
 * Runs the pileup trainer from the ribbon: it loads and stores the settings, reads the call list
 * and exchange files, and drives one sender at a time together with the window that shows it. Run
 * collects the settings, wires the sender's callbacks to the window and then stays inside the
 * sender's Run until the pileup ends. Keys, Stop and the ribbon commands arrive during that call
 * and reach the sender through _pSender, which is null between runs. When a run ends, its log and
 * duration are copied into this object, so the summary and Save Log outlive the sender.
 */
#include "shell/PileupCommands.h"

#include "engine/IMessageBox.h"
#include "material/CallsignSender.h"
#include "material/pileup/CallList.h"
#include "material/pileup/PileupOperator.h"
#include "material/pileup/PileupSender.h"
#include "material/pileup/ui/PileupWindow.h"
#include "shell/ProgressCommands.h"
#include "shell/WindowPlacement.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/IProfileStore.h"
#include "training/LeadingNumber.h"
#include "training/PracticeSession.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
const QString kSection = QStringLiteral("PILEUP");
const QString kMinutes = QStringLiteral("Minutes");
const QString kActivity = QStringLiteral("Activity");
const QString kMyCall = QStringLiteral("MyCall");
const QString kBreakIn = QStringLiteral("BreakIn");
const QString kExchange = QStringLiteral("Exchange");

// Keeps letters, digits and slashes in upper case and cuts the rest after 12 characters, so "
// g4abc/p " gives "G4ABC/P". The result can be empty, which is why both users test it with
// IsUsableMyCall before relying on it.
QString CleanCall(const QString &text)
{
    QString call;
    for (const QChar c : text.toUpper())
        if (c.isLetterOrNumber() || c == QLatin1Char('/'))
            call += c;
    return call.left(12);
}
}  // namespace

PileupCommands::PileupCommands(PracticeSession &session, Ribbon &ribbon, IProfileStore &store, QWidget &window,
                               ProgressCommands &progress)
    : _session(session), _ribbon(ribbon), _store(store), _window(window), _progress(progress)
{
    // The profile may hold any number, so it is brought into range before use: 0 minutes becomes 1
    // and 99 becomes 60.
    _iMinutes = std::clamp(store.GetProfileInt(kSection, kMinutes, 10), 1, 60);
    _iActivity = std::clamp(store.GetProfileInt(kSection, kActivity, 3), 1, 10);
    _strMyCall = CleanCall(store.GetProfileString(kSection, kMyCall, QStringLiteral("TEST")));
    if (!calllist::IsUsableMyCall(_strMyCall))
        _strMyCall = QStringLiteral("TEST");
    _bBreakIn = store.GetProfileInt(kSection, kBreakIn, 1) != 0;
    _strExchange = store.GetProfileString(kSection, kExchange, QString());
}

PileupCommands::~PileupCommands()
{
    // The sender's callbacks and the window's handlers refer to this object, so the run is stopped
    // and the window deleted while the members still exist. If the parent window has already
    // deleted the pileup window, the QPointer is null and the delete does nothing.
    if (_pSender)
        _pSender->Stop();
    delete _pWindow.data();
}

PileupWindow *PileupCommands::Window() const
{
    return _pWindow.data();
}

void PileupCommands::Install(CommandTable &table)
{
    ShowSettings();
    LoadExchanges();
    using namespace cmd;
    using State = CommandTable::State;
    table.Add(
        ID_BT_PILEUP, [this] { OnBtPileup(); },
        [this](State &s) {
            // The button has to stay enabled during its own run, because pressing it again is one
            // way to stop; otherwise it follows the rule for all start commands.
            s.checked = _bRunning;
            s.enabled = _bRunning || _session.StartCommandsEnabled();
        });
    for (int id : {ID_SP_PILEUP_MINUTES, ID_SP_PILEUP_ACTIVITY})
        table.Add(
            id, [this, id] { OnSpValue(id); }, CommandTable::EnabledWhen([this] { return !_bRunning; }));
    table.Add(
        ID_CB_PILEUP_MYCALL, [this] { OnCbMyCall(); }, CommandTable::EnabledWhen([this] { return !_bRunning; }));
    table.Add(
        ID_CH_PILEUP_BREAKIN,
        [this] {
            // Break-in has no enabling condition, unlike the other settings, so it can change in
            // the middle of a run and has to be passed to the live sender as well as stored.
            _bBreakIn = !_bBreakIn;
            _store.WriteProfileInt(kSection, kBreakIn, _bBreakIn ? 1 : 0);
            if (_pSender)
                _pSender->SetBreakIn(_bBreakIn);
        },
        [this](State &s) { s.checked = _bBreakIn; });
    table.Add(
        ID_CB_PILEUP_EXCHANGE,
        [this] {
            // The loop stops after its first combo box, which speaks for any others with the same
            // id. An empty selection keeps the earlier name.
            for (RibbonComboBox *combo : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_PILEUP_EXCHANGE)) {
                if (!combo->GetSelectedText().isEmpty())
                    _strExchange = combo->GetSelectedText();
                break;
            }
            _store.WriteProfileString(kSection, kExchange, _strExchange);
        },
        CommandTable::EnabledWhen([this] { return !_bRunning; }));
}

void PileupCommands::Tell(const QString &problem)
{
    // The text itself is the key, so a problem is shown once in this object's lifetime, while a
    // different message about the same file is shown again.
    if (problem.isEmpty() || _told.contains(problem))
        return;
    _told << problem;
    _session.Messages().Show(problem, QStringLiteral("Morse Trainer"), IMessageBox::Icon::Warning,
                             IMessageBox::Buttons::Ok);
}

void PileupCommands::LoadExchanges()
{
    QStringList errors;
    _exchanges =
        ExchangeRules::LoadFolder(QDir::current().filePath(QString::fromLatin1(ExchangeRules::kFolder)), &errors);
    if (!errors.isEmpty())
        Tell(errors.join(QLatin1Char('\n')) + QStringLiteral("\nThat exchange is not offered."));
    // The list must never stay empty, since Exchange falls back to its first element.
    if (_exchanges.isEmpty())
        _exchanges << ExchangeRules::Default();
    for (RibbonComboBox *combo : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_PILEUP_EXCHANGE)) {
        combo->RemoveAllItems();
        for (const ExchangeRules &rules : _exchanges)
            combo->AddItem(rules.Name());
        // When the stored name is no longer among the files, the first entry is selected, but
        // _strExchange keeps the old name until Run or a new selection replaces it.
        if (!combo->SelectItem(_strExchange, Qt::CaseInsensitive))
            combo->SelectItem(0);
    }
}

const ExchangeRules &PileupCommands::Exchange() const
{
    // Returns a reference into _exchanges, which holds only until LoadExchanges replaces the list;
    // Run copies the rules into its settings for that reason.
    for (const ExchangeRules &rules : _exchanges)
        if (rules.Name().compare(_strExchange, Qt::CaseInsensitive) == 0)
            return rules;
    return _exchanges.front();
}

QStringList PileupCommands::CallList()
{
    const QString path = QDir::current().filePath(QString::fromLatin1(kCallListFile));
    // A call list file that exists but fails to load does not lead on to the Send Calls file: the
    // result is an empty list, and the message says that calls are generated instead.
    if (QFileInfo::exists(path)) {
        QString error;
        if (const auto calls = calllist::Load(path, &error))
            return *calls;
        Tell(error + QStringLiteral("\nThe pileup's stations take generated calls."));
        return {};
    }
    QStringList calls;
    bool cutShort = false;
    const QStringList listed =
        CallsignSender::LoadCallsigns(QString::fromLatin1(CallsignSender::kCallsignFile), &cutShort);
    if (cutShort) {
        Tell(QStringLiteral("%1: could not be read to its end\nThe pileup's stations take generated calls.")
                 .arg(QString::fromLatin1(CallsignSender::kCallsignFile)));
        return {};
    }
    // Entries are normalised before the duplicate test, so "g4abc" and " G4ABC " give one call,
    // and the order of the file is kept.
    for (const QString &call : listed) {
        const QString c = call.trimmed().toUpper();
        if (calllist::IsPlausibleCall(c) && !calls.contains(c))
            calls << c;
    }
    return calls;
}

void PileupCommands::ShowSettings()
{
    using namespace cmd;
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(ID_SP_PILEUP_MINUTES))
        edit->SetEditText(QString::number(_iMinutes));
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(ID_SP_PILEUP_ACTIVITY))
        edit->SetEditText(QString::number(_iActivity));
    for (RibbonComboBox *combo : _ribbon.FindAll<RibbonComboBox>(ID_CB_PILEUP_MYCALL))
        combo->Control()->setEditText(_strMyCall);
}

void PileupCommands::OnSpValue(int id)
{
    // The reference makes the code below change the member itself. Text without a number keeps the
    // current value, and a number outside the box's range moves to the nearest limit: with a range
    // of 1 to 60, 75 becomes 60. ShowSettings then writes the accepted value back over what was
    // typed.
    int &value = id == cmd::ID_SP_PILEUP_MINUTES ? _iMinutes : _iActivity;
    for (RibbonEditBox *edit : _ribbon.FindAll<RibbonEditBox>(id)) {
        const std::optional<int> typed = LeadingNumber::Find(edit->GetEditText());
        value = std::clamp(typed.value_or(value), edit->RangeMin(), edit->RangeMax());
        break;
    }
    _store.WriteProfileInt(kSection, id == cmd::ID_SP_PILEUP_MINUTES ? kMinutes : kActivity, value);
    ShowSettings();
}

void PileupCommands::OnCbMyCall()
{
    for (RibbonComboBox *combo : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_PILEUP_MYCALL)) {
        const QString call = CleanCall(combo->GetEditText());
        // An unusable call leaves the previous one in force, and ShowSettings below puts that one
        // back into the box.
        if (calllist::IsUsableMyCall(call))
            _strMyCall = call;
        break;
    }
    _store.WriteProfileString(kSection, kMyCall, _strMyCall);
    ShowSettings();
}

void PileupCommands::OnBtPileup()
{
    // Run is still on the stack here, waiting in the sender's Run. Stop makes that call return,
    // and Run then clears _bRunning and releases the sender.
    if (_bRunning) {
        _pSender->Stop();
        return;
    }
    if (!_session.StartCommandsEnabled())
        return;
    Run();
}

QString PileupCommands::SummaryText(const PileupLog::Summary &summary)
{
    // Adding 0.5 before the cast rounds the rate to the nearest whole number, so 47.5 is shown as
    // 48.
    return QStringLiteral("Contacts: %1   Correct: %2   Rate: %3 per hour   Busted calls: %4   Busted exchanges: %5   "
                          "Not in log: %6")
        .arg(summary.contacts)
        .arg(summary.correct)
        .arg(static_cast<int>(summary.ratePerHour + 0.5))
        .arg(summary.bustedCalls)
        .arg(summary.bustedExchanges)
        .arg(summary.notInLog);
}

void PileupCommands::OnKey(int key)
{
    // The window stays open after a run, so keys can still arrive when there is no sender; they
    // are ignored.
    if (!_pSender || !_pSender->IsRunning() || !_pWindow)
        return;
    QString call = _pWindow->Call(), exchange = _pWindow->Exchange();
    const std::vector<PileupLoggedContact> logged =
        _pSender->OnKey(static_cast<PileupOperator::Key>(key), call, exchange);
    _pWindow->SetFields(call, exchange);
    for (const PileupLoggedContact &c : logged)
        _pWindow->AddLogRow(c);
    _pWindow->FocusCall();
}

void PileupCommands::Run()
{
    PracticeSession &s = _session;
    const PracticeSession::SenderScope scope(s);
    if (PileupSender::Refuses(s))
        return;
    // The boxes are read again so that the run uses what they show now, including text whose
    // command has not fired yet.
    OnSpValue(cmd::ID_SP_PILEUP_MINUTES);
    OnSpValue(cmd::ID_SP_PILEUP_ACTIVITY);
    OnCbMyCall();

    PileupSender::Settings settings;
    settings.minutes = _iMinutes;
    settings.activity = _iActivity;
    settings.myCall = _strMyCall;
    settings.breakIn = _bBreakIn;
    settings.seed = _replaySeed;
    // With a replay seed the calls given to SetReplay are used as they are and no file is read.
    settings.calls = _replaySeed ? _replayCalls : CallList();
    // Loading again picks up exchange files changed since the last run, and must come before
    // Exchange looks the name up. The name found is then stored in _strExchange, because the
    // lookup may have fallen back to the first entry and SaveLog uses that name.
    LoadExchanges();
    settings.exchange = Exchange();
    _strExchange = settings.exchange.Name();

    // The window is made once and serves later runs too, so its handlers look up _pSender when
    // called instead of holding on to one sender.
    if (!_pWindow) {
        _pWindow = new PileupWindow(&_window);
        _pWindow->SetKeyHandler([this](PileupOperator::Key key) { OnKey(static_cast<int>(key)); });
        _pWindow->SetStopHandler([this] {
            if (_pSender)
                _pSender->Stop();
        });
        _pWindow->SetSaveHandler([this](const QString &path, PileupWindow::LogFormat format) {
            return SaveLog(path, format == PileupWindow::LogFormat::Adif);
        });
        _pWindow->SetLogFolder(_strLogFolder);
        windowplacement::PlaceBeside(_pWindow, &_window);
    }
    _pSender = std::make_unique<PileupSender>(s, settings);
    _pSender->onState = [this](const QString &state) {
        if (_pWindow)
            _pWindow->ShowState(state);
    };
    _pSender->SetRecordSink([this](const PileupRunRecord &record) { Record(record); });
    // The log, contacts and duration are copied here because the sender is destroyed as soon as
    // its Run has returned.
    _pSender->onEnded = [this] {
        _lastLog = _pSender->Contacts();
        _iLastSeconds = _pSender->Seconds();
        _log = _pSender->Log();
        if (_pWindow) {
            _pWindow->SetRunning(false);
            _pWindow->ShowState(QStringLiteral("The pileup has ended."));
            _pWindow->ShowSummary(SummaryText(_log.Summarise(_iLastSeconds)));
        }
    };
    _pWindow->ClearLog();
    _pWindow->SetFields(QString(), QString());
    _pWindow->SetRunning(true);
    _pWindow->show();
    _pWindow->raise();
    _pWindow->FocusCall();

    // The sender's Run returns only when the pileup is over, so everything it calls back must be
    // connected above. The flag is set around exactly this call, and _pSender is valid for as long
    // as it is true.
    _bRunning = true;
    _pSender->Run();
    _bRunning = false;
    _pSender.reset();
}

void PileupCommands::Record(const PileupRunRecord &record)
{
    // The outcome may arrive after this object has gone. The callback therefore captures the view
    // and a weak pointer, not this, and touches the view only while the pointer has not expired.
    std::weak_ptr<char> alive = _pAlive;
    _progress.RecordPileupRun(record, [alive, &view = _session.View()](bool kept, const QString &) {
        if (!kept && !alive.expired())
            view.ShowActivity(QStringLiteral("The pileup run could not be recorded in the progress file."));
    });
}

QString PileupCommands::SaveLog(const QString &path, bool adif)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    constexpr int kPileupKHz = 7025;
    const QString text = adif ? _log.Adif(_strMyCall) : _log.Cabrillo(_strMyCall, _strExchange, kPileupKHz);
    // The flush brings out write errors, such as a full disk, while they can still be reported; an
    // empty return value means the log was saved.
    if (file.write(text.toUtf8()) < 0 || !file.flush())
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return QString();
}
