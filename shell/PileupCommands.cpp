#include "shell/PileupCommands.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "material/CallsignSender.h"
#include "material/pileup/CallList.h"
#include "material/pileup/PileupOperator.h"
#include "material/pileup/PileupRun.h"
#include "material/pileup/ui/PileupWindow.h"
#include "shell/ProgressCommands.h"
#include "shell/WindowPlacement.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonCheckBox.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/ribbon/RibbonEditBox.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/ConditionsSettings.h"
#include "training/IPracticeView.h"
#include "training/IProfileStore.h"
#include "training/LeadingNumber.h"
#include "training/PracticeSession.h"

#include <QComboBox>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <algorithm>
#include <atomic>
#include <random>
#include <thread>

namespace {
const QString kSection = QStringLiteral("PILEUP");
const QString kMinutes = QStringLiteral("Minutes");
const QString kActivity = QStringLiteral("Activity");
const QString kMyCall = QStringLiteral("MyCall");
const QString kBreakIn = QStringLiteral("BreakIn");
const QString kExchange = QStringLiteral("Exchange");
const QString kSoundGone = QStringLiteral(
    "The sound device went away, so the pileup has ended. Your log is kept; the run is not recorded.");
const QString kNeedsSoundCard = QStringLiteral("The pileup plays on a sound card: please select one in the Device list.");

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
    _bStop = true;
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
    table.Add(ID_BT_PILEUP, [this] { OnBtPileup(); },
              [this](State &s) {
                  s.checked = _bRunning;
                  s.enabled = _bRunning || _session.StartCommandsEnabled();
              });
    for (int id : {ID_SP_PILEUP_MINUTES, ID_SP_PILEUP_ACTIVITY})
        table.Add(id, [this, id] { OnSpValue(id); }, CommandTable::EnabledWhen([this] { return !_bRunning; }));
    table.Add(ID_CB_PILEUP_MYCALL, [this] { OnCbMyCall(); }, CommandTable::EnabledWhen([this] { return !_bRunning; }));
    table.Add(ID_CH_PILEUP_BREAKIN,
              [this] {
                  _bBreakIn = !_bBreakIn;
                  _store.WriteProfileInt(kSection, kBreakIn, _bBreakIn ? 1 : 0);
                  const std::lock_guard<std::mutex> lock(_runMutex);
                  if (_pRun)
                      _pRun->SetBreakIn(_bBreakIn);
              },
              [this](State &s) { s.checked = _bBreakIn; });
    table.Add(ID_CB_PILEUP_EXCHANGE,
              [this] {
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
    if (problem.isEmpty() || _told.contains(problem))
        return;
    _told << problem;
    _session.Messages().Show(problem, QStringLiteral("Morse Trainer"), IMessageBox::Icon::Warning,
                             IMessageBox::Buttons::Ok);
}

void PileupCommands::LoadExchanges()
{
    QStringList errors;
    _exchanges = ExchangeRules::LoadFolder(QDir::current().filePath(QString::fromLatin1(ExchangeRules::kFolder)), &errors);
    if (!errors.isEmpty())
        Tell(errors.join(QLatin1Char('\n')) + QStringLiteral("\nThat exchange is not offered."));
    if (_exchanges.isEmpty())
        _exchanges << ExchangeRules::Default();
    for (RibbonComboBox *combo : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_PILEUP_EXCHANGE)) {
        combo->RemoveAllItems();
        for (const ExchangeRules &rules : _exchanges)
            combo->AddItem(rules.Name());
        if (!combo->SelectItem(_strExchange, Qt::CaseInsensitive))
            combo->SelectItem(0);
    }
}

const ExchangeRules &PileupCommands::Exchange() const
{
    for (const ExchangeRules &rules : _exchanges)
        if (rules.Name().compare(_strExchange, Qt::CaseInsensitive) == 0)
            return rules;
    return _exchanges.front();
}

QStringList PileupCommands::CallList()
{
    const QString path = QDir::current().filePath(QString::fromLatin1(kCallListFile));
    if (QFileInfo::exists(path)) {
        QString error;
        if (const auto calls = calllist::Load(path, &error))
            return *calls;
        Tell(error + QStringLiteral("\nThe pileup's stations take generated calls."));
        return {};
    }
    QStringList calls;
    bool cutShort = false;
    const QStringList listed = CallsignSender::LoadCallsigns(QString::fromLatin1(CallsignSender::kCallsignFile), &cutShort);
    if (cutShort) {
        Tell(QStringLiteral("%1: could not be read to its end\nThe pileup's stations take generated calls.")
                 .arg(QString::fromLatin1(CallsignSender::kCallsignFile)));
        return {};
    }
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
        if (calllist::IsUsableMyCall(call))
            _strMyCall = call;
        break;
    }
    _store.WriteProfileString(kSection, kMyCall, _strMyCall);
    ShowSettings();
}

void PileupCommands::OnBtPileup()
{
    if (_bRunning) {
        _bStop = true;
        return;
    }
    if (!_session.StartCommandsEnabled())
        return;
    Run();
}

QString PileupCommands::SummaryText(const PileupLog::Summary &summary)
{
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
    if (!_pOperator || !_pWindow)
        return;
    QString call = _pWindow->Call(), exchange = _pWindow->Exchange();
    std::vector<PileupLoggedContact> logged;
    {
        const std::lock_guard<std::mutex> lock(_runMutex);
        const std::size_t before = _pOperator->Log().size();
        _pOperator->Press(static_cast<PileupOperator::Key>(key), call, exchange);
        logged.assign(_pOperator->Log().begin() + static_cast<std::ptrdiff_t>(before), _pOperator->Log().end());
    }
    _pWindow->SetFields(call, exchange);
    for (const PileupLoggedContact &c : logged)
        _pWindow->AddLogRow(c);
    _pWindow->FocusCall();
}

void PileupCommands::Run()
{
    PracticeSession &s = _session;
    CWTransmitter &engine = s.Engine();
    const PracticeSession::SenderScope scope(s);
    if (engine.IsSerialMode() || !engine.SoundCard().IsOpen()) {
        s.Messages().Show(kNeedsSoundCard, QStringLiteral("Morse Trainer"), IMessageBox::Icon::Warning,
                          IMessageBox::Buttons::Ok);
        return;
    }
    OnSpValue(cmd::ID_SP_PILEUP_MINUTES);
    OnSpValue(cmd::ID_SP_PILEUP_ACTIVITY);
    OnCbMyCall();

    PileupRunSettings settings;
    settings.rateHz = engine.SoundCard().SampleRate();
    settings.toneHz = s._iToneFrq;
    settings.speedWpm = s._iSpeed;
    settings.minutes = _iMinutes;
    settings.breakIn = _bBreakIn;
    settings.conditions = engine.SoundCard().Conditions().Settings();
    settings.conditions.jitterPercent = 0;  // each station has its own hand
    settings.conditions.weight = BandConditionsSettings::kStandardWeight;

    PileupContest::Config contest;
    contest.myCall = _strMyCall;
    contest.activity = _iActivity;
    contest.seed = _replaySeed.value_or(std::random_device{}());
    contest.calls = _replaySeed ? _replayCalls : CallList();
    LoadExchanges();
    const ExchangeRules rules = Exchange();
    _strExchange = rules.Name();
    contest.drawExchange = [rules](std::mt19937_64 &rng, int serial) {
        std::mt19937 draw(static_cast<uint32_t>(rng()));
        return rules.Draw(draw, serial);
    };
    contest.exchangeMatches = [rules](const QString &sent, const QString &logged) { return rules.Matches(sent, logged); };

    if (!_pWindow) {
        _pWindow = new PileupWindow(&_window);
        _pWindow->SetKeyHandler([this](PileupOperator::Key key) { OnKey(static_cast<int>(key)); });
        _pWindow->SetStopHandler([this] { _bStop = true; });
        _pWindow->SetSaveHandler([this](const QString &path, PileupWindow::LogFormat format) {
            return SaveLog(path, format == PileupWindow::LogFormat::Adif);
        });
        _pWindow->SetLogFolder(_strLogFolder);
        windowplacement::PlaceBeside(_pWindow, &_window);
    }
    PileupRun run(settings, contest);
    PileupOperator op(run, [rules](int serial) { return rules.Mine(serial); });
    _pRun = &run;
    _pOperator = &op;
    _bRunning = true;
    _bStop = false;
    _pWindow->ClearLog();
    _pWindow->SetFields(QString(), QString());
    _pWindow->SetRunning(true);
    _pWindow->show();
    _pWindow->raise();
    _pWindow->FocusCall();

    s.BeginSending(ProgressSource{}, PracticeSession::Compared::Keep);
    s.View().ShowActivity(QStringLiteral("Pileup"));
    if (s._bSave2File)
        engine.StartWavFile();
    const int64_t startedAtMs = QDateTime::currentMSecsSinceEpoch();
    const int64_t startedAtSec = startedAtMs / 1000;

    const std::size_t blockFrames = static_cast<std::size_t>(settings.rateHz * kBlockMs / 1000);
    KestSoundCardTX &card = engine.SoundCard();
    // The learner's keying sounds soon after the key (about 35 ms against
    // 200) only on the device's quick blocks, each made as the device asks
    // for it; lessons go back to its usual ones. A device that could not be
    // opened again has said so; one that went away is told of below.
    const bool quick = card.SetQuickResponse(true);
    std::atomic<bool> gone{!quick && card.IsOpen()};
    std::atomic<bool> stop{false}, played{false};
    QEventLoop waiting;
    // The mix is made on the device's thread and recorded on one of our
    // own; the window is left free to paint and answer keys.
    std::thread player;
    if (quick && !gone) {
        player = std::thread([&] {
            // Stop, or the run's end, fades whatever sounds on its edges.
            bool ending = false;
            std::size_t tailFrames = 2 * blockFrames;
            card.PlayRendered(
                [&](int16_t *values, std::size_t frames) -> std::size_t {
                    const std::lock_guard<std::mutex> lock(_runMutex);
                    if (!ending && (stop.load() || run.Finished())) {
                        ending = true;
                        run.Stop();
                    }
                    if (ending) {
                        frames = std::min(frames, tailFrames);
                        tailFrames -= frames;
                    }
                    if (frames > 0)
                        run.Render(values, frames);
                    return frames;
                },
                blockFrames, engine.Recorder());
            if (card.IsLost() || !card.IsOpen())
                gone = true;
            played = true;
            QMetaObject::invokeMethod(&waiting, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Meanwhile the window answers keys, passes Stop on and shows the time left.
        int64_t shownSecond = -1;
        QTimer tick;
        tick.setInterval(kTickMs);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            if (_bStop || s._bMustStop)
                stop = true;
            if (played.load())
                waiting.quit();
            int64_t second = 0, left = 0;
            int callers = 0;
            {
                const std::lock_guard<std::mutex> lock(_runMutex);
                second = run.NowMs() / 1000;
                left = run.LengthFrames() / settings.rateHz - second;
                callers = run.Contest().CallersOnAir();
            }
            if (second != shownSecond && _pWindow) {
                shownSecond = second;
                _pWindow->ShowState(QStringLiteral("Time left %1:%2   Stations calling: %3")
                                        .arg(left / 60)
                                        .arg(left % 60, 2, 10, QLatin1Char('0'))
                                        .arg(callers));
            }
            s.View().PumpMessages();
        });
        tick.start();
        if (!played.load())
            waiting.exec();
        stop = true;
        player.join();
    }
    // Nothing is heard after the end.
    run.Stop();
    card.SetQuickResponse(false);
    const int seconds = static_cast<int>(run.NowMs() / 1000);
    _lastLog = op.Log();
    _iLastSeconds = seconds;
    _log.Clear();
    for (const PileupLoggedContact &c : _lastLog) {
        PileupContact contact;
        contact.loggedAtMs = startedAtMs + c.atMs;
        contact.call = c.call;
        contact.exchange = c.exchange;
        contact.trueCall = c.stationCall;
        contact.trueExchange = c.stationExchange;
        contact.mySent = c.mySent;
        contact.callRight = !c.bustedCall;
        contact.exchangeRight = !c.bustedExchange;
        contact.inTheirLog = !c.notInLog;
        _log.Add(contact);
    }
    _pOperator = nullptr;
    _pRun = nullptr;
    _bRunning = false;
    if (s._bSending)
        s.FinishSending();
    engine.CloseWavFile();
    // A run cut short by its sound device is not a run of the learner's.
    if (!gone)
        Record(seconds, startedAtSec);
    if (_pWindow) {
        _pWindow->SetRunning(false);
        _pWindow->ShowState(QStringLiteral("The pileup has ended."));
        _pWindow->ShowSummary(SummaryText(_log.Summarise(seconds)));
    }
    if (gone)
        s.Messages().Show(kSoundGone, QStringLiteral("Morse Trainer"), IMessageBox::Icon::Warning,
                          IMessageBox::Buttons::Ok);
}

void PileupCommands::Record(int seconds, int64_t startedAtSec)
{
    PileupRunRecord record = _log.ToRecord(startedAtSec, seconds, _strExchange, _iActivity, _session._iSpeed);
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
    if (file.write(text.toUtf8()) < 0 || !file.flush())
        return QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
    return QString();
}
