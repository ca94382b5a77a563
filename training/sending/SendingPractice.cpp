/*
 * Runs one sending session at a time: each accepted key edge sounds the sidetone at once and is
 * then queued to this object's thread, where it keys the transceiver and feeds the decoder. A
 * timer tick turns silence into finished characters and word spaces, appends new text to the lower
 * pane, and lets go of the key when it is held too long or a lesson starts sending. Stop() closes
 * the last mark and character first, because the analysis, the score and the session record are
 * all built from the decoder's final state.
 */
#include "training/sending/SendingPractice.h"

#include "engine/CWTransmitter.h"
#include "engine/ISidetone.h"
#include "training/AnswerComparison.h"
#include "training/IAnnouncer.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"

#include <QMetaObject>
#include <QPointer>
#include <algorithm>
#include <cmath>

SendingPractice::SendingPractice(PracticeSession &session, ISidetone &sidetone, QObject *parent)
    : QObject(parent), _session(session), _sidetone(sidetone), _now(&Clock::now), _epoch(_now())
{
    _tick.setInterval(kTickMs);
    _tick.setTimerType(Qt::PreciseTimer);
    connect(&_tick, &QTimer::timeout, this, [this] { Tick(); });
}

SendingPractice::~SendingPractice()
{
    // Stop() would otherwise call onFinished while this object is being destroyed.
    onFinished = {};
    onFault = {};
    Stop();
}

double SendingPractice::Ms(Clock::time_point at) const
{
    return std::chrono::duration<double, std::milli>(at - _epoch).count();
}

bool SendingPractice::ConfirmText()
{
    // Only a given text replaces the upper pane, so without one the session is not asked.
    return !_text.HasText() || _session.ConfirmUncompared();
}

bool SendingPractice::Start(IKeyInput &input, const QString &soundDevice, int rateHz)
{
    Stop();
    MorseDecoder::Options options;
    options.startWpm = _lastKeyedWpm > 0 ? static_cast<int>(std::lround(_lastKeyedWpm)) : _session._iSpeed;
    // At speed 20 and effective speed 10 the stretch is 2, so the decoder starts out expecting
    // character gaps of 1 + 4 x 2 = 9 element gaps instead of 3.
    const double stretch = _session._iSpeedEff > 0 ? static_cast<double>(_session._iSpeed) / _session._iSpeedEff : 1.0;
    // With wide practice spacing, expect the learner to copy it.
    if (stretch > 1.0)
        options.charGapDots = 1.0 + 4.0 * stretch;
    _decoder = MorseDecoder(options);
    _decoderOptions = options;
    _edges.clear();
    _bReread = false;
    _analysis = FistAnalysis();
    _bDown = false;
    _bFaulted = false;
    _bHeldOff = false;
    // Set before the input starts, since EdgeFromInput() reads it from the first edge on.
    _bBlocked = _session._bSending;
    _sidetone.SetToneHz(_session._iToneFrq);
    _sidetone.Open(soundDevice, rateHz);  // without a device the learner still sees the copy

    QPointer<SendingPractice> self(this);
    const bool started = input.Start([this](bool down, Clock::time_point at) { EdgeFromInput(down, at); },
                                     [self](const QString &message) {
                                         // Queued, so the input is not stopped from inside its own
                                         // fault callback. By the time this runs the session may
                                         // have ended or already failed, hence the checks.
                                         QMetaObject::invokeMethod(
                                             self.data(),
                                             [self, message] {
                                                 if (!self || !self->IsOn() || self->_bFaulted)
                                                     return;
                                                 self->_bFaulted = true;
                                                 // Copied before Stop(), which calls onFinished; the
                                                 // fault call then no longer depends on this object's
                                                 // member.
                                                 auto fault = self->onFault;
                                                 self->Stop();
                                                 if (fault)
                                                     fault(message);
                                             },
                                             Qt::QueuedConnection);
                                     });
    if (!started) {
        _sidetone.Close();
        return false;
    }
    // Edges that arrived during input.Start() are only queued, so HandleEdge() finds this pointer
    // set when it gets to them.
    _pInput = &input;
    _startSec = _session.NowSeconds();
    ShowGivenText();
    _tick.start();
    _session.View().ShowActivity(QString::fromLatin1(kActivity));
    _session.Announcer().Announce(QString::fromLatin1(kOnText));
    return true;
}

void SendingPractice::Stop()
{
    if (!_pInput)
        return;
    IKeyInput *input = _pInput;
    // Cleared before anything else: a nested Stop() returns at once, and edges still in the queue,
    // including a release sent by input->Stop(), are dropped by HandleEdge(). The code below
    // therefore ends an open mark itself.
    _pInput = nullptr;
    input->Stop();
    _tick.stop();
    _sidetone.Key(false, _now());
    _sidetone.Close();
    if (_bDown)
        KeyTransceiver(false);
    // Flush() closes no character while the decoder believes the key is down, so the last mark has
    // to end first.
    if (_bDown)
        _decoder.Edge(false, Ms(_now()));
    _bDown = false;
    _decoder.Flush();
    const QString fresh = _decoder.TakeNewText();
    if (!fresh.isEmpty())
        ShowCopy(_session.View().LowerText() + fresh);
    _readout.Feed(fresh, _session.Announcer());
    _readout.Flush(_session.Announcer());
    _session.Announcer().Announce(QString::fromLatin1(kOffText));
    _analysis = FistAnalysis::Analyse(_decoder.Elements(), _decoder.Text(), _session._iSpeed, _session._iSpeedEff);
    _analysis.givenText = _strGiven;
    // A speed outside these limits does not become the starting speed of the next session.
    if (_analysis.valid && _analysis.charSpeedWpm >= kLowestKeyedWpm && _analysis.charSpeedWpm <= kHighestKeyedWpm)
        _lastKeyedWpm = _analysis.charSpeedWpm;
    if (!_strGiven.isEmpty())
        _analysis.givenScore = AnswerComparison::Compare(_strGiven, _decoder.Text()).message;
    RecordSession();
    if (!_session._bSending)
        _session.View().ShowActivity(QString::fromLatin1(PracticeSession::kIdleActivity));
    if (onFinished)
        onFinished(_analysis);
}

void SendingPractice::EdgeFromInput(bool down, Clock::time_point at)
{
    if (_bBlocked.load())
        return;
    if (down) {
        // A new press lifts the held-key cut-off, so Tick() can apply it afresh to this mark.
        _bHeldOff = false;
        _sidetone.Key(true, at);
    } else {
        _sidetone.Key(false, at);
    }
    QPointer<SendingPractice> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, down, at] {
            if (self)
                self->HandleEdge(down, at);
        },
        Qt::QueuedConnection);
}

void SendingPractice::HandleEdge(bool down, Clock::time_point at)
{
    // Also swallows the real release after Tick() has already let go of the key.
    if (!_pInput || down == _bDown)
        return;
    // Only presses are dropped; a release must still get through to end the open mark.
    if (_session._bSending && down)
        return;  // a lesson started before the edge came through
    _bDown = down;
    if (down) {
        _downAt = at;
        if (_bHeldNoteShown) {
            _bHeldNoteShown = false;
            _session.View().ShowActivity(QString::fromLatin1(kActivity));
        }
    }
    KeyTransceiver(down);
    _decoder.Edge(down, Ms(at));
    // Kept so that RereadFirstWord() can decode the same edges again.
    _edges.push_back({Ms(at), down});
}

void SendingPractice::KeyTransceiver(bool down)
{
    CWTransmitter &engine = _session.Engine();
    if (!engine.IsSerialMode())
        return;
    ISerialLine *line = engine.Keyer().Line();
    if (!line || !engine.Keyer().HasPort())
        return;
    if (engine.Keyer().KeysDtr())
        line->SetDtr(down);
    else
        line->SetRts(down);
}

void SendingPractice::Tick()
{
    if (!_pInput)
        return;
    const bool sending = _session._bSending;
    // True only on the first tick that sees the lesson sending, because the flag is set just
    // below. From then on EdgeFromInput() drops the learner's release as well, so the mark is
    // ended here, in the decoder and in the stored edges alike.
    if (sending && !_bBlocked.load() && _bDown) {
        // A sender started while the key was down: let go of everything.
        const Clock::time_point upAt = _now();
        _sidetone.Key(false, upAt);
        KeyTransceiver(false);
        const double upMs = Ms(upAt);
        _decoder.Edge(false, upMs);
        _edges.push_back({upMs, false});
        _bDown = false;
    }
    _bBlocked = sending;
    const Clock::time_point now = _now();
    // Tone and transceiver are released but _bDown stays true: the decoder's mark runs on until
    // the real release. _bHeldOff keeps this from repeating on each tick.
    if (_bDown && !_bHeldOff.load() && now - _downAt >= std::chrono::milliseconds(kHeldLimitMs)) {
        _bHeldOff = true;
        _sidetone.Key(false, now);
        KeyTransceiver(false);
        _session.View().ShowActivity(QString::fromLatin1(kHeldNote));
        _bHeldNoteShown = true;
    }
    _decoder.Idle(Ms(now));
    const QString fresh = _decoder.TakeNewText();
    if (!fresh.isEmpty()) {
        ShowCopy(_session.View().LowerText() + fresh);
        _readout.Feed(fresh, _session.Announcer());
    }
    // The first space means a whole word has been decoded, enough to judge the speed by; this
    // happens once per session.
    if (!_bReread && _decoder.Text().contains(QLatin1Char(' ')))
        RereadFirstWord();
}

void SendingPractice::RereadFirstWord()
{
    _bReread = true;
    const double learntWpm = _decoder.SpeedWpm();
    const double expectedWpm = _decoderOptions.startWpm;
    // Close to the expected speed, the first reading stands.
    if (std::abs(learntWpm - expectedWpm) <= kRereadShare * expectedWpm)
        return;
    MorseDecoder::Options options = _decoderOptions;
    options.startWpm = static_cast<int>(std::lround(learntWpm));
    MorseDecoder again(options);
    for (const keying::KeyEdge &edge : _edges)
        again.Edge(edge);
    // Gives the new decoder the silence since the last edge, so it can close the word as the live
    // one did.
    again.Idle(Ms(_now()));
    // The new decoder takes over the coming edges, so both must agree on whether the key is down.
    if (_decoder.KeyIsDown() != again.KeyIsDown() || again.Text() == _decoder.Text())
        return;
    // Everything decoded so far is on screen, at the end of the lower pane.
    const QString &shown = _decoder.Text();
    const QString lower = _session.View().LowerText();
    if (!lower.endsWith(shown))
        return;  // the learner has typed into the copy: leave it as it is
    // Text that stood in the pane before this session's copy is kept: with "AB TT " shown and "TT
    // " decoded, "AB " remains. TakeNewText() returns the whole new reading and marks it as taken,
    // so the next tick appends only what follows.
    const QString text = lower.left(lower.size() - shown.size()) + again.TakeNewText();
    _decoder = std::move(again);
    ShowCopy(text);
}

void SendingPractice::ShowCopy(const QString &lowerText)
{
    // The caret stays at the end, where the learner's typing goes on.
    IPracticeView &view = _session.View();
    view.SetLowerText(lowerText);
    view.SetLowerSelection(static_cast<int>(lowerText.size()), static_cast<int>(lowerText.size()));
}

void SendingPractice::ShowGivenText()
{
    _strGiven.clear();
    _givenSource = ProgressSource();
    if (!_text.HasText())
        return;
    _strGiven = _text.Draw(_session.CharSets(), _session._iLesson, _session._iCharMode, &_givenSource);
    // When nothing was drawn, both panes stay as they are and the session runs without a score.
    if (_strGiven.isEmpty())
        return;
    IPracticeView &view = _session.View();
    view.SetUpperText(_strGiven);
    view.SetLowerText(QString());
    _session._bCompared = false;
    _session.ForgetRun();
}

void SendingPractice::RecordSession()
{
    // A session in which nothing was decoded leaves no record.
    if (_decoder.Text().trimmed().isEmpty())
        return;
    SessionRecord record = SessionRecord::FromSending(_strGiven, _decoder.Text(), _analysis.charSpeedWpm);
    record.source = ProgressSource::Sending(_givenSource);
    record.startedAtSec = _startSec;
    record.speedWpm = _session._iSpeed;
    record.effWpm = _session._iSpeedEff;
    record.toneHz = _session._iToneFrq;
    // A clock set back during the session gives 0 seconds, not a negative length.
    record.seconds = static_cast<int>(std::max<int64_t>(0, _session.NowSeconds() - _startSec));
    _session.RecordSession(record);
}
