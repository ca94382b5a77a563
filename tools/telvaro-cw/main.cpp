// telvaro-cw: sends practice text as Morse code from the command line.
//
// 1. The options are parsed and checked (CwOptions); faults end the program
//    with one line on stderr and status 2 before anything is written. Every
//    command keeps one rule: status 2 for what is refused before any work
//    begins, 1 for a failure once it has begun.
// 2. The text source (--text, a file, or standard input) is opened.
// 3. With --wav the engine plays through a device that plays nothing and
//    reports every buffer played at once, while its recorder writes a work
//    file; only when complete is it put in place (OutputFile: renamed over a
//    regular file, copied into a device or FIFO), and it is removed on any
//    failure, so no partial WAV file is ever left. A text with nothing to
//    send leaves no file either (status 2).
// 4. With --serial the engine keys the transceiver line of the given choice
//    instead, in real time; an interrupt ends it between two characters, so
//    the port is always released with both lines cleared. A port that does
//    not open ends the program with status 2 before anything is timed (the
//    choice "No TRX CW" times the text without keying); a port that vanishes
//    mid-text stops the keying at the first failed line change, with status 1.
// 5. --list-ports prints the Tranceiver list's texts, one a line.
// 6. Otherwise the engine plays through the SDL sound card (--device, else the
//    first one), the path the window uses: each character is synthesised,
//    played and waited for in real time; an interrupt ends it between two
//    characters, and at the end the device is drained so the last tone is
//    heard. --list-devices prints the sound devices, one a line. A device
//    lost mid-text ends the run with status 1, and an audio server that stops
//    answering (AudioWatchdog) ends it after a few seconds with status 1.
// 7. --progress, --export-progress and --export-answers print the recorded
//    progress and exit;
//    --score SENT_FILE COPY_FILE scores a copy made elsewhere and exits.
// 8. The text is streamed through TextStreamSender in pieces, so its size
//    does not matter. A read error is not taken as the end of the text: the
//    program fails with status 1 and keeps no partial WAV file. A practice
//    source of the window (--lesson, --words, --qso, --calls) is run by
//    PracticeRun instead; its file failing to read part-way fails the same
//    way. The text is read with read(2) as it comes, a pipe or a terminal
//    piece by piece.
// 9. --out writes a listening file instead (ListeningOutput).
// 10. --pileup-demo writes a scripted minute of a pileup (PileupDemoOutput).

#include "AudioWatchdog.h"
#include "CwOptions.h"
#include "ListeningOutput.h"
#include "PileupDemoOutput.h"
#include "PracticeRun.h"
#include "ProgressCommands.h"
#include "ScoreCommand.h"
#include "engine/OutputFile.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "engine/MorseTable.h"
#include "engine/NullAudioDevice.h"
#include "engine/OutputVolume.h"
#include "engine/QtSerialLine.h"
#include "engine/SdlAudioDevice.h"
#include "engine/SerialPortEnumerator.h"
#include "engine/TextStreamSender.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {
// One rule for every command: 2 for what is refused before any work begins
// (arguments, a device, port or voice that is missing, nothing to send, an
// output that must not be written), 1 for a failure once work has begun.
constexpr int kRefused = 2;
constexpr int kFailed = 1;

class StderrMessageBox : public IMessageBox {
public:
    int Show(const QString &text, const QString &, Icon, Buttons) override
    {
        std::fprintf(stderr, "telvaro-cw: %s\n", text.toLocal8Bit().constData());
        return Ok;
    }
};

int Fail(int status, const std::string &message)
{
    std::fprintf(stderr, "telvaro-cw: %s\n", message.c_str());
    return status;
}

// The text, piece by piece; false at the end.
class TextSource {
public:
    bool Open(const CwOptions &options, std::string &error)
    {
        if (options.text) {
            _text = &*options.text;
            return true;
        }
        if (!options.inputFile || *options.inputFile == "-") {
            _fd = STDIN_FILENO;
            return true;
        }
        const std::string &path = *options.inputFile;
        if (QFileInfo(QString::fromLocal8Bit(path.c_str())).isDir()) {
            error = "'" + path + "' is a folder, not a text file";
            return false;
        }
        do {
            _fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (_fd < 0 && errno == EINTR);
        if (_fd < 0) {
            error = "cannot read '" + path + "': " + std::strerror(errno);
            return false;
        }
        _owned = true;
        _name = path;
        return true;
    }
    ~TextSource()
    {
        if (_owned)
            ::close(_fd);
    }
    std::size_t Read(char *buffer, std::size_t size)
    {
        if (_text) {
            const std::size_t n = std::min(size, _text->size() - _offset);
            std::memcpy(buffer, _text->data() + _offset, n);
            _offset += n;
            return n;
        }
        // As it comes, short reads and all (a pipe, a terminal); 0 only at
        // the end or after an error, which Error then tells.
        if (!_error.empty())
            return 0;
        for (;;) {
            const ssize_t got = ::read(_fd, buffer, size);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            if (errno != EINTR) {
                _error = std::strerror(errno);
                return 0;
            }
        }
    }
    // Why reading stopped before the end of the text; empty at its end.
    const std::string &Error() const { return _error; }
    std::string Name() const { return _owned ? "'" + _name + "'" : std::string("the standard input"); }

private:
    std::string _error;
    std::string _name;
    const std::string *_text = nullptr;
    std::size_t _offset = 0;
    int _fd = -1;
    bool _owned = false;
};

// The file being written, removed when the program is interrupted.
char g_tempPath[4096];

extern "C" void RemoveTempAndExit(int signal)
{
#ifndef _WIN32
    ::unlink(g_tempPath);
    _exit(128 + signal);
#else
    std::remove(g_tempPath);
    std::_Exit(128 + signal);
#endif
}

void RemoveTempOnInterrupt(const std::string &path)
{
    if (path.size() >= sizeof g_tempPath)
        return;
    std::memcpy(g_tempPath, path.c_str(), path.size() + 1);
    for (int s : {SIGINT, SIGTERM})
        std::signal(s, RemoveTempAndExit);
#ifndef _WIN32
    std::signal(SIGHUP, RemoveTempAndExit);
    std::signal(SIGPIPE, RemoveTempAndExit);
#endif
}

void SendAll(TextSource &source, TextStreamSender &sender, const WavRecorder &recorder)
{
    std::vector<char> buffer(64 * 1024);
    while (recorder.IsWriting() && !recorder.HadWriteError()) {
        const std::size_t n = source.Read(buffer.data(), buffer.size());
        if (n > 0 && !sender.Feed(buffer.data(), n))
            break;
        if (n == 0 || !source.Error().empty())
            break;
    }
    if (source.Error().empty())
        sender.Finish();
}

// A read error is not the end of the text: the program fails.
int ReadFault(const TextSource &source)
{
    if (source.Error().empty())
        return 0;
    return Fail(kFailed, "reading " + source.Name() + " failed: " + source.Error());
}

// Counts the characters the engine keys (those with a Morse code) while it
// lives: with none, there was nothing to send.
class KeyedCount {
public:
    explicit KeyedCount(CWTransmitter &engine) : _engine(engine)
    {
        _engine.SetPieceObserver([this](bool pause, int code) { _keyed += !pause && _table.Lookup(code); });
    }
    ~KeyedCount() { _engine.SetPieceObserver({}); }
    KeyedCount(const KeyedCount &) = delete;
    KeyedCount &operator=(const KeyedCount &) = delete;
    bool None() const { return _keyed == 0; }

private:
    CWTransmitter &_engine;
    const MorseTable _table{MorseTable::Kind::Transmitter};
    uint64_t _keyed = 0;
};

int NothingToSend(const CwOptions &options)
{
    return Fail(kRefused, options.HasPracticeSource()
                              ? "nothing to send: the practice source gave no character"
                              : "nothing to send: the text holds no character with a Morse code");
}

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void NoteInterrupt(int signal)
{
    g_interrupted = signal;
    std::signal(signal, SIG_DFL);  // a second interrupt ends the program at once
}

int ListPorts()
{
    QList<SerialPortInfo> ports;
    EnumerateSerialPorts(ports);
    for (const QString &choice : TransceiverChoices(SerialPortNames(ports)))
        std::printf("%s\n", choice.toLocal8Bit().constData());
    return 0;
}

// Keys the text on the chosen line, a character at a time, until the end or
// an interrupt; the engine's destruction releases the port.
int KeySerial(const CwOptions &options, TextSource &source)
{
    for (int s : {SIGINT, SIGTERM})
        std::signal(s, NoteInterrupt);
#ifndef _WIN32
    std::signal(SIGHUP, NoteInterrupt);
#endif
    const QString choice = QString::fromLocal8Bit(options.serialChoice->c_str());
    CWTransmitter engine(std::make_unique<NullAudioDevice>(), std::make_unique<QtSerialLine>(), nullptr);
    engine.SetSpacing(options.standardSpacing ? ElementTiming::Spacing::Standard : ElementTiming::Spacing::Own);
    engine.SetParameters(options.speedWpm, options.EffectiveWpm(), options.toneHz);
    engine.SetBandConditions(options.conditions);
    // Keying was asked for: a port that does not open ends the program
    // before anything is timed. "No TRX CW" asks for none.
    if (!engine.IniSerial(choice) && choice.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0) != QLatin1String("No"))
        return Fail(kRefused, "the port of '" + *options.serialChoice + "' cannot be opened");
    const auto gone = [] {
        return Fail(kFailed, "the transceiver's serial port is gone; keying stopped before the end of the text");
    };
    const KeyedCount keyed(engine);
    if (options.HasPracticeSource()) {
        const bool whole = RunPracticeSource(engine, options, [] { return g_interrupted != 0; });
        if (g_interrupted)
            return 128 + g_interrupted;
        if (engine.SerialPortLost())
            return gone();
        if (!whole)
            return kFailed;
        return keyed.None() ? NothingToSend(options) : 0;
    }
    TextStreamSender sender(engine);
    char byte = 0;
    while (!g_interrupted && !engine.SerialPortLost()) {
        const std::size_t n = source.Read(&byte, 1);
        if (n != 1 || !sender.Feed(&byte, 1))
            break;
    }
    if (g_interrupted)
        return 128 + g_interrupted;
    if (!engine.SerialPortLost())
        sender.Finish();
    if (engine.SerialPortLost())
        return gone();
    if (const int fault = ReadFault(source))
        return fault;
    return keyed.None() ? NothingToSend(options) : 0;
}
// The audio server answers within this, or it is taken as hung.
constexpr std::chrono::seconds kAudioAnswerLimit{5};
constexpr const char *kAudioHungText = "the audio server does not answer; giving up";
constexpr const char *kSoundLostText = "the sound device was lost; playing stopped before the end of the text";

int ListDevices()
{
    AudioWatchdog watchdog(kAudioHungText, kFailed);  // outlives the device: its closing is watched too
    watchdog.Arm(kAudioAnswerLimit);
    SdlAudioDevice device;
    for (int i = 0; i < device.DeviceCount(); ++i)
        std::printf("%s\n", device.DeviceName(i).toLocal8Bit().constData());
    return 0;
}

// Plays the text on the sound card in real time, until the end or an interrupt.
int PlayLive(const CwOptions &options, TextSource &source)
{
    AudioWatchdog watchdog(kAudioHungText, kFailed);  // outlives the engine: closing the device is watched too
    watchdog.Arm(kAudioAnswerLimit);
    StderrMessageBox messages;
    // Nobody answers keys here: long device blocks, few wake-ups.
    auto device = std::make_unique<SdlAudioDevice>(SdlAudioDevice::Latency::Relaxed);
    SdlAudioDevice &sound = *device;
    if (sound.DeviceCount() == 0)
        return Fail(kRefused, "no sound device found");
    CWTransmitter engine(std::move(device), nullptr, &messages);
    engine.SetSpacing(options.standardSpacing ? ElementTiming::Spacing::Standard : ElementTiming::Spacing::Own);
    engine.SetParameters(options.speedWpm, options.EffectiveWpm(), options.toneHz);
    engine.SetBandConditions(options.conditions);
    const QString name = options.device ? QString::fromLocal8Bit(options.device->c_str()) : sound.DeviceName(0);
    engine.IniSoundCard(options.rateHz, name);
    if (!engine.IsSoundCardReady())
        return Fail(kRefused, "the sound device could not be opened");
    // From here the limit starts anew at the end of every piece played; the
    // longest piece (a long character and a word pause at the slowest speed)
    // fits in it many times over.
    const int slowestWpm = std::max(1, std::min(options.speedWpm, options.EffectiveWpm()));
    watchdog.Arm(kAudioAnswerLimit + std::chrono::milliseconds(40 * (1200 / slowestWpm)));
    engine.SetPumpMessages([&watchdog] { watchdog.Pet(); });
    const QString chosen = sound.DeviceName(engine.SoundCard().DeviceId());
    if (options.device && !chosen.startsWith(name.left(19)) && !name.startsWith(chosen.left(19)))
        std::fprintf(stderr, "telvaro-cw: no sound device is called '%s'; playing on '%s'\n", options.device->c_str(),
                     chosen.toLocal8Bit().constData());

    for (int s : {SIGINT, SIGTERM})
        std::signal(s, NoteInterrupt);
#ifndef _WIN32
    std::signal(SIGHUP, NoteInterrupt);
#endif
    // A device that vanishes or stops taking sound (the server killed, its
    // sink removed) ends the run at the next piece: the text was not heard.
    const KeyedCount keyed(engine);
    if (options.HasPracticeSource()) {
        const bool whole = RunPracticeSource(engine, options, [&] {
            watchdog.Pet();
            return g_interrupted != 0 || sound.IsLost();
        });
        if (g_interrupted)
            return 128 + g_interrupted;
        if (sound.IsLost())
            return Fail(kFailed, kSoundLostText);
        sound.Drain();
        if (!whole)
            return kFailed;
        return keyed.None() ? NothingToSend(options) : 0;
    }
    TextStreamSender sender(engine);
    char byte = 0;
    while (!g_interrupted && !sound.IsLost() && source.Read(&byte, 1) == 1 && sender.Feed(&byte, 1)) {
    }
    if (g_interrupted)
        return 128 + g_interrupted;
    if (!sound.IsLost() && source.Error().empty())
        sender.Finish();
    if (sound.IsLost())
        return Fail(kFailed, kSoundLostText);
    sound.Drain();
    if (const int fault = ReadFault(source))
        return fault;
    return keyed.None() ? NothingToSend(options) : 0;
}
}  // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--score") != args.end()) {
        if (args.size() != 3 || args[0] != "--score")
            return Fail(kRefused, "--score takes two files and nothing else: --score SENT_FILE COPY_FILE");
        return PrintScore(args[1], args[2]);
    }
    const CwParseResult parsed = ParseCwOptions(args);
    if (!parsed.ok())
        return Fail(kRefused, parsed.error);
    const CwOptions &options = parsed.options;
    outputvolume::SetDb(options.volumeDb);
    if (options.help) {
        std::fputs(CwUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("telvaro-cw %s\n", TELVARO_VERSION);
        return 0;
    }
    if (options.listPorts)
        return ListPorts();
    if (options.listDevices)
        return ListDevices();
    if (options.progress)
        return PrintProgress();
    if (options.exportProgress || options.exportAnswers)
        return ExportProgress(options.exportProgress, options.exportAnswers);

    if (options.pileupDemo)
        return WritePileupDemo(options);

    std::string error;
    TextSource source;
    if (options.HasPracticeSource() ? !CheckPracticeSource(options, error) : !source.Open(options, error))
        return Fail(kRefused, error);
    if (options.outFile)
        return WriteListeningFile(
            options, [&source](char *buffer, std::size_t n) { return source.Read(buffer, n); },
            [&source] {
                return source.Error().empty() ? std::string()
                                              : "reading " + source.Name() + " failed: " + source.Error();
            });
    if (options.serialChoice)
        return KeySerial(options, source);
    if (!options.wavFile)
        return PlayLive(options, source);

    StderrMessageBox messages;
    CWTransmitter engine(std::make_unique<NullAudioDevice>(NullAudioDevice::Mode::Instant), nullptr, &messages);
    engine.SetSpacing(options.standardSpacing ? ElementTiming::Spacing::Standard : ElementTiming::Spacing::Own);
    engine.SetParameters(options.speedWpm, options.EffectiveWpm(), options.toneHz);
    engine.SetBandConditions(options.conditions);
    engine.IniSoundCard(options.rateHz, QString::fromLatin1(NullAudioDevice::kDeviceName));
    if (!engine.IsSoundCardReady())
        return Fail(kRefused, "the sound output could not be opened");

    const std::string &target = *options.wavFile;
    OutputFile output;
    if (!output.Resolve(target, error))
        return Fail(kRefused, error);
    output.RemoveStaleParts();
    const QString tempName = output.WorkPath();
    const std::string temp = tempName.toLocal8Bit().toStdString();
    RemoveTempOnInterrupt(temp);
    if (!engine.Recorder().StartWavFileAt(tempName, engine.SoundCard().Format()))
        return Fail(kRefused, "cannot write '" + target + "'");

    std::optional<KeyedCount> keyed(engine);
    bool sourceWhole = true;
    if (options.HasPracticeSource()) {
        // The lesson's clock is the length recorded: a recording that failed
        // (a full disk) would never reach the end.
        sourceWhole = RunPracticeSource(
            engine, options, [&engine] { return !engine.Recorder().IsWriting() || engine.Recorder().HadWriteError(); });
    } else {
        TextStreamSender sender(engine);
        SendAll(source, sender, engine.Recorder());
    }
    const bool nothingSent = keyed->None();
    keyed.reset();

    const bool writeFailed = engine.Recorder().HadWriteError();
    const bool recordingWhole = engine.Recorder().IsWriting() || writeFailed;  // else the size limit closed it
    const bool closed = engine.Recorder().CloseWavFile() && !writeFailed;
    if (!source.Error().empty()) {
        output.Discard();  // no partial recording is left
        return ReadFault(source);
    }
    if (!sourceWhole) {
        output.Discard();  // the session has said why on stderr
        return kFailed;
    }
    if (!recordingWhole || !closed) {
        output.Discard();
        return Fail(kFailed,
                    recordingWhole ? "writing '" + target + "' failed" : "the text is too long for one WAV file");
    }
    if (nothingSent) {
        output.Discard();
        return NothingToSend(options);
    }
    if (!output.Commit(error))
        return Fail(kFailed, error);
    return 0;
}
