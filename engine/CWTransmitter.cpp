#include "engine/CWTransmitter.h"

#include "engine/KeyingPlan.h"
#include "engine/KeyingPriority.h"
#include "engine/PreciseTimer.h"

#include <QScopeGuard>
#include <QStringList>

#include <algorithm>
#include <cmath>

CWTransmitter::CWTransmitter(std::unique_ptr<IAudioDevice> audio, std::unique_ptr<ISerialLine> serial,
                             IMessageBox *messages)
    : _soundCard(std::move(audio), messages), _keyer(std::move(serial))
{
    _soundCard.SetOverflowRecorder(&_wav);
    _soundCard.Conditions().SetPractice(_iToneFrq, _timing.SpeedWpm());
    _keyer.SetSpeed(_timing.SpeedWpm());
    _keyer.SetFist(&_fist);
}

CWTransmitter::~CWTransmitter()
{
    _soundCard.CloseDevice();
    _wav.CloseWavFile();
    _keyer.Release();
}

void CWTransmitter::SetParameters(int speedWpm, int speedEffWpm, int toneHz)
{
    const ElementTiming timing(speedWpm, speedEffWpm, _timing.GapSpacing());
    if (timing == _timing && toneHz == _iToneFrq)
        return;
    _timing = timing;
    _iToneFrq = toneHz;
    _soundCard.Conditions().SetPractice(toneHz, _timing.SpeedWpm());
    _keyer.SetSpeed(_timing.SpeedWpm(), _timing.GapSpacing());
}

void CWTransmitter::SetSpacing(ElementTiming::Spacing spacing)
{
    if (spacing == _timing.GapSpacing())
        return;
    _timing = ElementTiming(_timing.SpeedWpm(), _timing.SpeedEffWpm(), spacing);
    _dGapCarryMs = 0;
    _keyer.SetSpeed(_timing.SpeedWpm(), spacing);
}

int CWTransmitter::TakeCharGapMs()
{
    const double wantedMs = _timing.CharGapExactMs() + _dGapCarryMs;
    const int ms = std::max(0, static_cast<int>(std::lround(wantedMs)));
    _dGapCarryMs = wantedMs - ms;
    return ms;
}

void CWTransmitter::SetBandConditions(const BandConditionsSettings &settings)
{
    _soundCard.Conditions().Configure(settings);
    _fist.Configure(settings.jitterPercent, settings.weight, _soundCard.Conditions().Seed() ^ 0x5EED);
}

void CWTransmitter::SetPumpMessages(std::function<void()> pump)
{
    _soundCard.SetPumpMessages(std::move(pump));
}

void CWTransmitter::SetWaitMessages(KestSoundCardTX::WaitMessagesFn wait, std::function<void()> wakeUp)
{
    _soundCard.SetWaitMessages(std::move(wait), std::move(wakeUp));
}

void CWTransmitter::SetDocFolder(const QString &folder)
{
    _wav.SetDocFolder(folder);
}

void CWTransmitter::IniSoundCard(int rateHz, const QString &deviceName)
{
    _bSerialMode = false;
    _bSerialPortGone = _bSerialPortLost = false;
    _keyer.Release();
    if (deviceName.isNull())
        _bSoundCardReady = false;
    else
        _bSoundCardReady = _soundCard.OpenDevice(rateHz, deviceName);
}

bool CWTransmitter::IniSerial(const QString &choiceText)
{
    _bSerialMode = true;
    _bSerialPortGone = _bSerialPortLost = false;
    _soundCard.CloseDevice();
    if (_pClock == nullptr)
        KeyingPriority::Prepare();
    const QStringList tokens = choiceText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (tokens.size() < 3) {
        _keyer.Release();
        return false;
    }
    return _keyer.OpenPort(tokens[0], tokens[2]);
}

bool CWTransmitter::ReviveSoundCard()
{
    if (_bSerialMode || _bBusy || !_bSoundCardReady || !_soundCard.IsLost())
        return HasOutput();
    _bSoundCardReady = _soundCard.ReopenIfLost();
    return HasOutput();
}

bool CWTransmitter::Beep(int toneHz, int durationMs)
{
    return !_bSerialMode && _bSoundCardReady && _soundCard.Beep(toneHz, durationMs);
}

void CWTransmitter::SendCharacter(int code)
{
    Submit({false, code});
}

void CWTransmitter::SendPause(int durationMs)
{
    Submit({true, durationMs});
}

void CWTransmitter::Submit(Request request)
{
    _pending.push_back(request);
    if (_bBusy)
        return;
    _bBusy = true;
    // A piece that throws (out of memory, a failing handler) must not leave
    // the engine busy: every later character would be queued for ever.
    const auto done = qScopeGuard([this] { _bBusy = false; });
    while (!_pending.empty()) {
        const Request next = _pending.front();
        _pending.pop_front();
        Perform(next);
        if (_pieceObserver)
            _pieceObserver(next.pause, next.value);
    }
}

void CWTransmitter::Perform(Request request)
{
    // Serial keying times its edges on the real clock at real-time priority
    // where it may; a test clock needs none.
    const KeyingPriority::Scope realTime(_bSerialMode && _pClock == nullptr);
    if (request.pause)
        PausePiece(request.value);
    else
        SendOneCharacter(request.value);
}

void CWTransmitter::SendOneCharacter(int code)
{
    if (_bSerialMode)
        SendCharSerial(static_cast<uint16_t>(code), _timing);
    else if (_bSoundCardReady)
        SendCharSound(code, _timing, _iToneFrq);
}

void CWTransmitter::SendCharSound(int code, const ElementTiming &timing, int toneHz)
{
    const auto symbols = _table.Lookup(code);
    if (!symbols)
        return;
    const int charGapMs = timing == _timing ? TakeCharGapMs() : timing.CharGapMs();
    const KeyingPlan plan = KeyingPlan::Character(*symbols, timing, charGapMs, &_fist);
    for (const KeyingPlan::Segment &s : plan.Segments())
        _soundCard.AppendTone(s.down ? toneHz : 0, static_cast<int>(s.length));
    _soundCard.PlayBuffer(_wav);
}

void CWTransmitter::SendCharSerial(uint16_t code, const ElementTiming &timing)
{
    // The keyer's speed was given with the parameters (SetParameters).
    PreciseTimer timer(_pClock);
    timer.SetIdle(_idleWhileKeying);
    if (code == ' ')
        timer.WaitMs(static_cast<uint32_t>(_keyer.WordGapMs()));
    else
        _keyer.KeyChar(code, timer);
    if (_keyer.IsPortGone()) {
        _keyer.Release();
        _bSerialPortGone = _bSerialPortLost = true;
        return;
    }
    PausePiece(timing == _timing ? TakeCharGapMs() : timing.CharGapMs());
}

void CWTransmitter::PausePiece(int durationMs)
{
    // A negative duration would otherwise be read as a wait of weeks.
    const int ms = durationMs < 0 ? 0 : durationMs;
    if (_bSerialMode) {
        PreciseTimer timer(_pClock);
        timer.SetIdle(_idleWhileKeying);
        timer.WaitMs(static_cast<uint32_t>(ms));
    } else if (_bSoundCardReady) {
        _soundCard.AppendTone(0, ms);
        _soundCard.PlayBuffer(_wav);
    }
}

void CWTransmitter::StartWavFile()
{
    _wav.StartWavFile(_soundCard.Format());
    if (!_wav.IsWriting() && _onRecordingFailed)
        _onRecordingFailed(_wav.OpenError());
}

void CWTransmitter::CloseWavFile()
{
    _wav.CloseWavFile();
}
