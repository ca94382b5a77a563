/*
 * Turns requests for characters and pauses into calls on the chosen output, and keeps the speed,
 * spacing and tone those calls use. Both kinds of request pass through one queue that the
 * outermost call drains, so a request made from inside a running piece returns at once. Timing and
 * tone are read when a character is sent, not when it was queued, so a change in between also
 * reaches queued characters. Choosing one output first lets go of the other's device.
 */
#include "engine/CWTransmitter.h"

#include "engine/KeyingPriority.h"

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
    // The sound card was given the address of _wav, which as the later member is destroyed first,
    // so the device closes while the recorder still exists.
    _soundCard.CloseDevice();
    _wav.CloseWavFile();
    _keyer.Release();
}

void CWTransmitter::SetParameters(int speedWpm, int speedEffWpm, int toneHz)
{
    const ElementTiming timing(speedWpm, speedEffWpm, _timing.GapSpacing());
    // Speeds are compared after clamping, so 0 WPM equals a current 1 WPM and counts as no change.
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

// Rounds the exact gap plus the carry and keeps the difference. Standard spacing at 20/10 WPM
// wants 593.68 ms: it sends 594, carries -0.32, then sends 593 and carries 0.37.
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
    // Seed() is read after Configure, so the fist's seed follows from the one now in use but
    // differs from it.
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
    _pOutput = &_soundOutput;
    _serialOutput.Restart();
    _keyer.Release();
    _soundOutput.SetReady(!deviceName.isNull() && _soundCard.OpenDevice(rateHz, deviceName));
}

bool CWTransmitter::IniSerial(const QString &choiceText)
{
    _pOutput = &_serialOutput;
    _serialOutput.Restart();
    _soundCard.CloseDevice();
    if (_pClock == nullptr)
        KeyingPriority::Prepare();
    const QStringList tokens = choiceText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // "No TRX CW" also has three words, so it goes on to OpenPort as "No" and "CW".
    if (tokens.size() < 3) {
        _keyer.Release();
        return false;
    }
    return _keyer.OpenPort(tokens[0], tokens[2]);
}

bool CWTransmitter::ReviveSoundCard()
{
    // A handler running inside a piece must not reopen the device that piece is using.
    if (!_bBusy)
        _pOutput->Revive();
    return HasOutput();
}

bool CWTransmitter::Beep(int toneHz, int durationMs)
{
    return _pOutput->Beep(toneHz, durationMs);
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
        // Removed before it is sent, so DropHeldRequests called during the piece cannot touch it.
        _pending.pop_front();
        Perform(next);
        if (_pieceObserver)
            _pieceObserver(next.pause, next.value);
    }
}

void CWTransmitter::Perform(Request request)
{
    // An output that times its own edges on the real clock (serial keying)
    // runs at real-time priority where it may.
    const KeyingPriority::Scope realTime(_pOutput->KeysInRealTime());
    if (request.pause)
        PausePiece(request.value);
    else
        SendOneCharacter(request.value);
}

void CWTransmitter::SendOneCharacter(int code)
{
    // The gap is passed as a function, so the carry advances only when the output asks for a gap.
    _pOutput->SendCharacter(code, _timing, _iToneFrq, [this] { return TakeCharGapMs(); });
}

void CWTransmitter::PausePiece(int durationMs)
{
    // A negative duration would otherwise be read as a wait of weeks.
    _pOutput->SendPause(durationMs < 0 ? 0 : durationMs);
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
