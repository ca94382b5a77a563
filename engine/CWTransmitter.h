#pragma once
// The Morse output engine: one character at a time, to the sound card or to a
// transceiver keyed on a serial line, optionally recorded to a WAV file.
//
// 1. IniSoundCard / IniSerial choose the output, one of two siblings behind
//    IMorseOutput (SoundCardOutput, SerialKeyingOutput); they never run
//    together, and the engine sends every piece to the one chosen.
// 2. SetParameters turns the speeds into one ElementTiming and hands the
//    speed on to the serial keyer and the band conditions, only when a value
//    changed. SendCharacter sends the character at that timing: on the sound card as one buffer
//    (elements, element gaps of one dot, a character gap of 4 dots at the
//    effective speed, or standard spacing's: 11), on the serial keyer by precisely timed keying followed
//    by the same character gap, at real-time priority where the process may
//    (KeyingPriority). With no output nothing is sent and no time passes.
// 3. SendPause is a silence (sound card) or a timed wait (serial).
// 4. The user interface is pumped at the end of every played buffer, and
//    while the buffer plays when a message wait is given (SetWaitMessages),
//    so a handler may ask for a character while one is in progress. Such nested
//    requests (characters and pauses) are queued in their order of arrival;
//    the outermost call sends them one after the other once its own piece is
//    done. Nothing ever waits in place and the nesting is one level deep
//    however many requests arrive. A piece that throws ends the outermost
//    call; what was queued behind it is sent, in order, by the next request.
// 5. Band conditions (SetBandConditions) are off by default: the conditions
//    stage of the sound card then changes no sample. The fist (jitter and
//    weight) changes the elements' timing, on the sound card and on the
//    serial keyer alike.
// 6. Speeds of 0 or less are taken as 1 WPM, so no duration divides by zero.
// 7. ReviveSoundCard, called when a sender starts, opens the sound card
//    again when its device went away (an audio server that was restarted),
//    so sound comes back without a restart of the program.
// 8. While the serial keyer waits between its edges, the function given to
//    SetIdleWhileKeying runs now and then (PreciseTimer::SetIdle), so the
//    window can answer what is not user input during a long character.
// 9. A transceiver port that vanishes while a character is keyed ends the
//    keying at that line change: the port is released, the rest of the
//    character and its gap are not waited for, and TakeSerialPortGone
//    answers true once, for the caller to stop and say so. Later characters
//    are timed without keying, as with no port.
// 10. SoundCardLost says the sound card in use went away or stopped playing
//    (KestSoundCardTX::IsLost), or stalls (a frozen audio server); the
//    pieces after it only keep time, so the caller ends its run and says so.
//    ReviveSoundCard brings a lost one back; a stalled one takes sound again
//    by itself once its server answers.
// 11. A piece observer (SetPieceObserver) hears of each character and pause
//    once it is sent, before the next piece starts; listening files find their
//    items there.
// 11. SetSpacing chooses the gaps between characters and words
//    (ElementTiming::Spacing; the program's own by default) for the sound
//    card and the serial keyer alike. A character gap with a fraction of a
//    millisecond (standard spacing with a lower effective speed) is sent as
//    whole milliseconds, the fraction carried to the next gap, so a long
//    text keeps the exact pace.

#include "engine/BandConditionsSettings.h"
#include "engine/ElementTiming.h"
#include "engine/IAudioDevice.h"
#include "engine/ISerialLine.h"
#include "engine/KestSoundCardTX.h"
#include "engine/KeyingFist.h"
#include "engine/MorseTable.h"
#include "engine/SerialKeyer.h"
#include "engine/SerialKeyingOutput.h"
#include "engine/SoundCardOutput.h"
#include "engine/WavRecorder.h"

#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

class IClock;
class IMessageBox;

class CWTransmitter {
public:
    CWTransmitter(std::unique_ptr<IAudioDevice> audio, std::unique_ptr<ISerialLine> serial, IMessageBox *messages);
    ~CWTransmitter();
    CWTransmitter(const CWTransmitter &) = delete;
    CWTransmitter &operator=(const CWTransmitter &) = delete;

    // The view's SPEED, SPEEDEFF and TONEFRQ; read at each character.
    void SetParameters(int speedWpm, int speedEffWpm, int toneHz);
    // The gaps between characters and words (the program's own by default).
    void SetSpacing(ElementTiming::Spacing spacing);
    void SetPumpMessages(std::function<void()> pump);
    // Where a played buffer is waited for (KestSoundCardTX::SetWaitMessages).
    void SetWaitMessages(KestSoundCardTX::WaitMessagesFn wait, std::function<void()> wakeUp);
    void SetDocFolder(const QString &folder);
    // Told why, each time StartWavFile could not start a recording (sending
    // goes on without one).
    void SetRecordingFailed(std::function<void(const QString &why)> told) { _onRecordingFailed = std::move(told); }
    // Noise, fading, interference and static on the sound card and in the
    // recording; the generators restart from the settings' seed.
    void SetBandConditions(const BandConditionsSettings &settings);
    // Called after each character (pause false, its code) or pause (true, ms).
    void SetPieceObserver(std::function<void(bool pause, int value)> observer) { _pieceObserver = std::move(observer); }
    // The clock of the serial waits (nullptr: the steady clock).
    void SetClock(IClock *clock)
    {
        _pClock = clock;
        _serialOutput.SetClock(clock);
    }

    // A null name means no device is stored: the sound card is then not ready.
    void IniSoundCard(int rateHz, const QString &deviceName);
    // "<port> with RTS", "<port> with DTR" or "No TRX CW". A text of fewer
    // than three words selects serial mode with no port, silently.
    bool IniSerial(const QString &choiceText);

    // True when the engine has an output after it (serial, or a sound card
    // that is open or could be opened again).
    bool ReviveSoundCard();
    void SetIdleWhileKeying(std::function<void()> idle) { _serialOutput.SetIdle(std::move(idle)); }
    // A short beep on the sound card; false when there is no sound card open.
    bool Beep(int toneHz, int durationMs);

    void SendCharacter(int code);
    void SendPause(int durationMs);
    // Forgets the nested requests not yet sent; the piece in progress ends as it would.
    void DropHeldRequests() { _pending.clear(); }
    int HeldRequests() const { return static_cast<int>(_pending.size()); }

    void StartWavFile();
    void CloseWavFile();

    KestSoundCardTX &SoundCard() { return _soundCard; }
    SerialKeyer &Keyer() { return _keyer; }
    WavRecorder &Recorder() { return _wav; }

    // True once after the transceiver port vanished while keying.
    bool TakeSerialPortGone() { return _serialOutput.TakePortGone(); }
    // The sound card is the output, and its device is lost.
    bool SoundCardLost() { return _pOutput->IsLost(); }
    // The port vanished since the output was last chosen.
    bool SerialPortLost() const { return _serialOutput.PortLost(); }
    bool IsSerialMode() const { return _pOutput == &_serialOutput; }
    bool IsSoundCardReady() const { return _soundOutput.IsReady(); }
    bool HasOutput() const { return _pOutput->IsReady(); }
    bool IsBusy() const { return _bBusy; }
    int SpeedWpm() const { return _timing.SpeedWpm(); }
    int SpeedEffWpm() const { return _timing.SpeedEffWpm(); }
    const ElementTiming &Timing() const { return _timing; }
    int ToneHz() const { return _iToneFrq; }

private:
    struct Request {
        bool pause;
        int value;  // character code or pause ms
    };
    void Submit(Request request);
    void Perform(Request request);
    void SendOneCharacter(int code);
    void PausePiece(int durationMs);
    // The character gap to send now, in whole ms, the fraction carried.
    int TakeCharGapMs();

    bool _bBusy = false;
    KeyingFist _fist;  // before the keyer, which keeps a pointer to it
    MorseTable _table{MorseTable::Kind::Transmitter};
    KestSoundCardTX _soundCard;
    SerialKeyer _keyer;
    WavRecorder _wav;
    SoundCardOutput _soundOutput{_soundCard, _wav, _table, _fist};
    SerialKeyingOutput _serialOutput{_keyer};
    IMorseOutput *_pOutput = &_soundOutput;  // the output chosen

    ElementTiming _timing{20, 20};  // the speeds given, and the lengths they make
    double _dGapCarryMs = 0;        // the part of a ms not yet sent in a character gap
    int _iToneFrq = 850;            // [Hz]
    IClock *_pClock = nullptr;
    std::deque<Request> _pending;
    std::function<void(const QString &)> _onRecordingFailed;
    std::function<void(bool, int)> _pieceObserver;
};
