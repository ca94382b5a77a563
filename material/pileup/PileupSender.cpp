/*
 * Plays one pileup run from its start to its record: a loop on the window's thread, while the
 * sound is pulled through Render. Start builds the contest's rules, the run and the operator, then
 * hands Render to the card; Run alternates OnPiecePlayed, Tick and a bounded wait until Finish
 * clears _bRunning. Stop and Tick only raise _bStopAsked and Render acts on it, so the falling
 * edge is made before Finish collects the log. The run, the operator and the ending flags are
 * shared under _mutex, which is not recursive and must be free whenever a call may lead back into
 * Render.
 */
#include "material/pileup/PileupSender.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"

#include <QDateTime>
#include <algorithm>
#include <random>
#include <thread>

namespace {
const QString kCaption = QStringLiteral("Morse Trainer");
}  // namespace

PileupSender::PileupSender(PracticeSession &session, Settings settings)
    : _session(session), _settings(std::move(settings)), _wallMs([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

PileupSender::~PileupSender()
{
    // Finish stops the card itself and clears _bRunning, so the rest is needed only when the
    // sender is destroyed in the middle of a run.
    if (!_bRunning)
        return;
    // The card's thread must not render into a run that is gone.
    CWTransmitter &engine = _session.Engine();
    engine.SoundCard().StopRendered(engine.Recorder());
    engine.SoundCard().SetQuickResponse(false);
}

QString PileupSender::StateText(int64_t nowMs, int minutes, int callers)
{
    // Run time is cut to whole seconds first: with 10 minutes and nowMs at 61500, left is 600 - 61
    // = 539, shown as 8:59.
    const int64_t left = int64_t(minutes) * 60 - nowMs / 1000;
    return QStringLiteral("Time left %1:%2   Stations calling: %3")
        .arg(left / 60)
        .arg(left % 60, 2, 10, QLatin1Char('0'))
        .arg(callers);
}

bool PileupSender::Refuses(PracticeSession &session)
{
    CWTransmitter &engine = session.Engine();
    if (!engine.IsSerialMode() && engine.SoundCard().IsOpen())
        return false;
    session.Messages().Show(QString::fromLatin1(kNeedsSoundCardText), kCaption, IMessageBox::Icon::Warning,
                            IMessageBox::Buttons::Ok);
    return true;
}

bool PileupSender::Start()
{
    // A sender serves one run, since _bFinished is not cleared again. Refuses is asked last
    // because it shows a message.
    if (_bRunning || _bFinished || Refuses(_session))
        return false;
    PracticeSession &s = _session;
    CWTransmitter &engine = s.Engine();
    KestSoundCardTX &card = engine.SoundCard();

    PileupRunSettings mix;
    mix.rateHz = card.SampleRate();
    mix.toneHz = s._iToneFrq;
    mix.speedWpm = s._iSpeed;
    mix.minutes = _settings.minutes;
    mix.breakIn = _settings.breakIn;
    mix.conditions = card.Conditions().Settings();
    mix.conditions.jitterPercent = 0;  // each station has its own hand
    mix.conditions.weight = BandConditionsSettings::kStandardWeight;

    PileupContest::Config contest;
    contest.myCall = _settings.myCall;
    contest.activity = _settings.activity;
    contest.seed = _settings.seed.value_or(std::random_device{}());
    contest.calls = _settings.calls;
    const ExchangeRules rules = _settings.exchange;
    // Takes one number from the contest's generator for an exchange and cuts it to 32 bits to seed
    // a separate generator. However many numbers Draw uses, the contest's own sequence moves on by
    // one step.
    contest.drawExchange = [rules](std::mt19937_64 &rng, int serial) {
        std::mt19937 draw(static_cast<uint32_t>(rng()));
        return rules.Draw(draw, serial);
    };
    contest.exchangeMatches = [rules](const QString &sent, const QString &logged) {
        return rules.Matches(sent, logged);
    };

    _pRun = std::make_unique<PileupRun>(mix, contest);
    // The operator works on *_pRun, so the run must exist first. The members are declared in the
    // same order, so the operator is also destroyed first.
    _pOperator = std::make_unique<PileupOperator>(*_pRun, [rules](int serial) { return rules.Mine(serial); });
    _bRunning = true;

    s.BeginSending(ProgressSource{}, PracticeSession::Compared::Keep);
    s.View().ShowActivity(QString::fromLatin1(kActivity));
    if (s._bSave2File)
        engine.StartWavFile();
    _startedAtMs = _wallMs();

    // The learner's keying sounds soon after the key (about 35 ms against
    // 200) only on the card's quick blocks; lessons go back to its usual
    // ones. A card that could not be opened again has said so; one that went
    // away is told of at the end.
    const bool quick = card.SetQuickResponse(true);
    _bGone = !quick && card.IsOpen();
    // Sending has already begun, so Finish has to undo it. The answer is still true because the
    // run did start; Run then finds _bRunning cleared and skips its loop.
    if (!quick || _bGone) {
        Finish();
        return true;
    }
    const std::size_t blockFrames = static_cast<std::size_t>(mix.rateHz * kBlockMs / 1000);
    // Set before StartRendered, as Render may run on the card's thread from then on. At 44100 Hz a
    // block is 44100 * 5 / 1000 = 220 frames and the tail 440, about 10 ms, which leaves room for
    // the 5 ms falling edge.
    _iTailFrames = kTailBlocks * blockFrames;
    card.StartRendered([this](int16_t *values, std::size_t frames) { return Render(values, frames); }, blockFrames);
    _bPlaying = true;
    _nextServeAt = std::chrono::steady_clock::now();
    return true;
}

std::size_t PileupSender::Render(int16_t *values, std::size_t frames)
{
    bool ended = false;
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        // Stop, or the run's end, fades whatever sounds on its edges.
        if (!_bEnding && (_bStopAsked || _pRun->Finished())) {
            _bEnding = true;
            _pRun->Stop();
        }
        // The tail is handed out until it is used up, and a short count marks the end. With 440
        // frames left and 256 asked each time, the first call makes 256 and the second 184, which
        // sets ended.
        if (_bEnding) {
            const std::size_t asked = frames;
            frames = std::min(frames, _iTailFrames);
            _iTailFrames -= frames;
            ended = frames < asked;
        }
        if (frames > 0)
            _pRun->Render(values, frames);
    }
    if (ended)
        _session.View().WakeUp();  // the end is handled at once
    return frames;
}

std::vector<PileupLoggedContact> PileupSender::OnKey(PileupOperator::Key key, QString &call, QString &exchange)
{
    if (!_bRunning)
        return {};
    const std::lock_guard<std::mutex> lock(_mutex);
    // Press may log contacts, so the size before it tells which entries are new. They are copied
    // out while the mutex is still held.
    const std::size_t before = _pOperator->Log().size();
    _pOperator->Press(key, call, exchange);
    return {_pOperator->Log().begin() + static_cast<std::ptrdiff_t>(before), _pOperator->Log().end()};
}

void PileupSender::OnPiecePlayed()
{
    if (!_bRunning)
        return;
    CWTransmitter &engine = _session.Engine();
    // The mutex must not be held here: where the card does not ask for its blocks, this call
    // renders on this thread, and Render takes the same mutex.
    const std::optional<IAudioDevice::TimePoint> next = engine.SoundCard().ServeRendered(engine.Recorder(), true);
    if (!next) {
        Finish();
        return;
    }
    _nextServeAt = *next;
}

void PileupSender::Tick()
{
    if (!_bRunning)
        return;
    int64_t nowMs = 0;
    int callers = 0;
    {
        const std::lock_guard<std::mutex> lock(_mutex);
        if (_session._bMustStop)
            _bStopAsked = true;
        nowMs = _pRun->NowMs();
        callers = _pRun->Contest().CallersOnAir();
    }
    // _shownSecond starts at -1, so the first tick reports second 0. onState is called with the
    // mutex released, so it may use Lock itself.
    if (nowMs / 1000 == _shownSecond)
        return;
    _shownSecond = nowMs / 1000;
    if (onState)
        onState(StateText(nowMs, _pRun->Settings().minutes, callers));
}

// Leaves a request only: Render picks it up at its next block and starts the tail, so the run is
// still on when this returns.
void PileupSender::Stop()
{
    const std::lock_guard<std::mutex> lock(_mutex);
    _bStopAsked = true;
}

void PileupSender::SetBreakIn(bool on)
{
    // Kept in the settings as well, so that a change made before Start, while _pRun is null,
    // reaches the mix Start builds.
    _settings.breakIn = on;
    const std::lock_guard<std::mutex> lock(_mutex);
    if (_pRun)
        _pRun->SetBreakIn(on);
}

void PileupSender::Finish()
{
    if (!_bRunning)
        return;
    PracticeSession &s = _session;
    CWTransmitter &engine = s.Engine();
    KestSoundCardTX &card = engine.SoundCard();
    // Asked only once the mix was handed over; before that, Start has decided _bGone itself.
    if (_bPlaying && (card.IsLost() || !card.IsOpen()))
        _bGone = true;
    // Comes before the lock below, because a block still being made on the card's thread needs the
    // mutex to get done.
    card.StopRendered(engine.Recorder());
    _bPlaying = false;
    {
        // Nothing is heard after the end.
        const std::lock_guard<std::mutex> lock(_mutex);
        _pRun->Stop();
        _iSeconds = static_cast<int>(_pRun->NowMs() / 1000);
        _contacts = _pOperator->Log();
    }
    card.SetQuickResponse(false);
    _log.Clear();
    for (const PileupLoggedContact &c : _contacts) {
        PileupContact contact;
        contact.loggedAtMs = _startedAtMs + c.atMs;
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
    // Cleared before the calls below, so that OnPiecePlayed, Tick or Finish return at once if one
    // of them leads back here.
    _bRunning = false;
    _bFinished = true;
    if (s._bSending)
        s.FinishSending();
    engine.CloseWavFile();
    // A run cut short by its sound device is not a run of the learner's.
    if (!_bGone && _recordSink)
        _recordSink(
            _log.ToRecord(_startedAtMs / 1000, _iSeconds, _settings.exchange.Name(), _settings.activity, s._iSpeed));
    if (onEnded)
        onEnded();
    if (_bGone)
        s.Messages().Show(QString::fromLatin1(kSoundGoneText), kCaption, IMessageBox::Icon::Warning,
                          IMessageBox::Buttons::Ok);
}

void PileupSender::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto now = std::chrono::steady_clock::now();
    if (deadline <= now)
        return;
    IPracticeView &view = _session.View();
    // When the view did not do the waiting, a sleep of at most kIdlePollMs and a pump take its
    // place. This can return before the deadline, and Run then goes round again.
    if (view.WaitMessages(deadline))
        return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        deadline - now, std::chrono::milliseconds(PracticeSession::kIdlePollMs)));
    view.PumpMessages();
}

void PileupSender::Run()
{
    const PracticeSession::SenderScope scope(_session);
    if (!Start())
        return;
    while (_bRunning) {
        OnPiecePlayed();
        if (!_bRunning)
            break;
        Tick();
        WaitUntil(std::min(_nextServeAt, std::chrono::steady_clock::now() + std::chrono::milliseconds(kTickMs)));
    }
}
