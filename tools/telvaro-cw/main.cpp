// telvaro-cw: sends practice text as Morse code from the command line.
//
// 1. The options are parsed and checked (CwOptions); faults end the program
//    with one line on stderr and status 2 before anything is written.
// 2. The text source (--text, a file, or standard input) is opened.
// 3. With --wav the engine plays through a device that plays nothing and
//    reports every buffer played at once, while its recorder writes a file
//    beside the target; the file is renamed into place only when complete and
//    removed on any failure, so no partial WAV file is ever left.
// 4. With --serial the engine keys the transceiver line of the given choice
//    instead, in real time; an interrupt ends it between two characters, so
//    the port is always released with both lines cleared. A port that does
//    not open leaves the text timed without keying, as in the practice window.
// 5. --list-ports prints the Tranceiver list's texts, one a line.
// 6. Otherwise the engine plays through the SDL sound card (--device, else the
//    first one), the path the window uses: each character is synthesised,
//    played and waited for in real time; an interrupt ends it between two
//    characters, and at the end the device is drained so the last tone is
//    heard. --list-devices prints the sound devices, one a line.
// 7. --progress and --export-progress print the recorded progress and exit.
// 8. The text is streamed through TextStreamSender in pieces, so its size
//    does not matter. A practice source of the window (--lesson, --words,
//    --qso, --calls) is run by PracticeRun instead.
// 9. --out writes a listening file instead (ListeningOutput).

#include "CwOptions.h"
#include "ListeningOutput.h"
#include "PracticeRun.h"
#include "ProgressCommands.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "engine/NullAudioDevice.h"
#include "engine/QtSerialLine.h"
#include "engine/SdlAudioDevice.h"
#include "engine/SerialPortEnumerator.h"
#include "engine/TextStreamSender.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <csignal>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {
constexpr int kBadArguments = 2;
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
            _file = stdin;
            return true;
        }
        const std::string &path = *options.inputFile;
        if (QFileInfo(QString::fromLocal8Bit(path.c_str())).isDir()) {
            error = "'" + path + "' is a folder, not a text file";
            return false;
        }
        _file = std::fopen(path.c_str(), "rb");
        if (!_file) {
            error = "cannot read '" + path + "': " + std::strerror(errno);
            return false;
        }
        _owned = true;
        return true;
    }
    ~TextSource()
    {
        if (_owned)
            std::fclose(_file);
    }
    std::size_t Read(char *buffer, std::size_t size)
    {
        if (_text) {
            const std::size_t n = std::min(size, _text->size() - _offset);
            std::memcpy(buffer, _text->data() + _offset, n);
            _offset += n;
            return n;
        }
        return std::fread(buffer, 1, size, _file);
    }

private:
    const std::string *_text = nullptr;
    std::size_t _offset = 0;
    std::FILE *_file = nullptr;
    bool _owned = false;
};

std::string TempPathBeside(const std::string &target)
{
    const QFileInfo info(QString::fromLocal8Bit(target.c_str()));
    long pid = 0;
#ifndef _WIN32
    pid = static_cast<long>(::getpid());
#endif
    const QString temp = info.dir().filePath(QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(pid));
    return temp.toLocal8Bit().toStdString();
}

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
    while (recorder.IsWriting()) {
        const std::size_t n = source.Read(buffer.data(), buffer.size());
        if (n == 0 || !sender.Feed(buffer.data(), n))
            break;
    }
    sender.Finish();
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
    engine.SetParameters(options.speedWpm, options.EffectiveWpm(), options.toneHz);
    engine.SetBandConditions(options.conditions);
    if (!engine.IniSerial(choice) && choice.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(0) != QLatin1String("No"))
        std::fprintf(stderr, "telvaro-cw: the port of '%s' cannot be opened; the text is timed without keying\n",
                     options.serialChoice->c_str());
    if (options.HasPracticeSource()) {
        RunPracticeSource(engine, options, [] { return g_interrupted != 0; });
        return g_interrupted ? 128 + g_interrupted : 0;
    }
    TextStreamSender sender(engine);
    char byte = 0;
    while (!g_interrupted && source.Read(&byte, 1) == 1 && sender.Feed(&byte, 1)) {
    }
    if (!g_interrupted)
        sender.Finish();
    return g_interrupted ? 128 + g_interrupted : 0;
}
int ListDevices()
{
    SdlAudioDevice device;
    for (int i = 0; i < device.DeviceCount(); ++i)
        std::printf("%s\n", device.DeviceName(i).toLocal8Bit().constData());
    return 0;
}

// Plays the text on the sound card in real time, until the end or an interrupt.
int PlayLive(const CwOptions &options, TextSource &source)
{
    StderrMessageBox messages;
    // Nobody answers keys here: long device blocks, few wake-ups.
    auto device = std::make_unique<SdlAudioDevice>(SdlAudioDevice::Latency::Relaxed);
    SdlAudioDevice &sound = *device;
    if (sound.DeviceCount() == 0)
        return Fail(kFailed, "no sound device found");
    CWTransmitter engine(std::move(device), nullptr, &messages);
    engine.SetParameters(options.speedWpm, options.EffectiveWpm(), options.toneHz);
    engine.SetBandConditions(options.conditions);
    const QString name = options.device ? QString::fromLocal8Bit(options.device->c_str()) : sound.DeviceName(0);
    engine.IniSoundCard(options.rateHz, name);
    if (!engine.IsSoundCardReady())
        return Fail(kFailed, "the sound device could not be opened");
    const QString chosen = sound.DeviceName(engine.SoundCard().DeviceId());
    if (options.device && !chosen.startsWith(name.left(19)) && !name.startsWith(chosen.left(19)))
        std::fprintf(stderr, "telvaro-cw: no sound device is called '%s'; playing on '%s'\n", options.device->c_str(),
                     chosen.toLocal8Bit().constData());

    for (int s : {SIGINT, SIGTERM})
        std::signal(s, NoteInterrupt);
#ifndef _WIN32
    std::signal(SIGHUP, NoteInterrupt);
#endif
    if (options.HasPracticeSource()) {
        RunPracticeSource(engine, options, [] { return g_interrupted != 0; });
        if (g_interrupted)
            return 128 + g_interrupted;
        sound.Drain();
        return 0;
    }
    TextStreamSender sender(engine);
    char byte = 0;
    while (!g_interrupted && source.Read(&byte, 1) == 1 && sender.Feed(&byte, 1)) {
    }
    if (g_interrupted)
        return 128 + g_interrupted;
    sender.Finish();
    sound.Drain();
    return 0;
}
}  // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const CwParseResult parsed = ParseCwOptions(args);
    if (!parsed.ok())
        return Fail(kBadArguments, parsed.error);
    const CwOptions &options = parsed.options;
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
    if (options.exportProgress)
        return ExportProgress(*options.exportProgress);

    std::string error;
    TextSource source;
    if (options.HasPracticeSource() ? !CheckPracticeSource(options, error) : !source.Open(options, error))
        return Fail(kBadArguments, error);
    if (options.outFile)
        return WriteListeningFile(options, [&source](char *buffer, std::size_t n) { return source.Read(buffer, n); });
    if (options.serialChoice)
        return KeySerial(options, source);
    if (!options.wavFile)
        return PlayLive(options, source);

    StderrMessageBox messages;
    CWTransmitter engine(std::make_unique<NullAudioDevice>(NullAudioDevice::Mode::Instant), nullptr, &messages);
    engine.SetParameters(options.speedWpm, options.EffectiveWpm(), options.toneHz);
    engine.SetBandConditions(options.conditions);
    engine.IniSoundCard(options.rateHz, QString::fromLatin1(NullAudioDevice::kDeviceName));
    if (!engine.IsSoundCardReady())
        return Fail(kFailed, "the sound output could not be opened");

    const std::string &target = *options.wavFile;
    const std::string temp = TempPathBeside(target);
    const QString tempName = QString::fromLocal8Bit(temp.c_str());
    RemoveTempOnInterrupt(temp);
    if (!engine.Recorder().StartWavFileAt(tempName, engine.SoundCard().Format()))
        return Fail(kBadArguments, "cannot write '" + target + "'");

    if (options.HasPracticeSource()) {
        RunPracticeSource(engine, options);
    } else {
        TextStreamSender sender(engine);
        SendAll(source, sender, engine.Recorder());
    }

    const bool recordingWhole = engine.Recorder().IsWriting();
    const bool closed = engine.Recorder().CloseWavFile();
    if (!recordingWhole || !closed) {
        std::remove(temp.c_str());
        return Fail(kFailed, recordingWhole ? "writing '" + target + "' failed"
                                            : "the text is too long for one WAV file");
    }
    if (std::rename(temp.c_str(), target.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temp.c_str());
        return Fail(kBadArguments, "cannot write '" + target + "': " + reason);
    }
    return 0;
}
