#include "material/ListeningRender.h"

#include "engine/CWTransmitter.h"
#include "engine/IAudioDevice.h"
#include "engine/IMessageBox.h"
#include "engine/ISpeechSynth.h"
#include "engine/MorseTable.h"
#include "engine/OutputFile.h"
#include "engine/TextStreamSender.h"
#include "material/CallsignSender.h"
#include "material/CodePages.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"
#include "material/TextFileSender.h"
#include "material/WordFileSender.h"
#include "training/IPracticeView.h"
#include "training/DefaultsProfileStore.h"
#include "training/HeadlessView.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"
#include "training/SpokenText.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The sound card of a render: every buffer goes to the file at once.
class SinkDevice : public IAudioDevice {
public:
    std::function<bool(const int16_t *, std::size_t)> write;
    int DeviceCount() override { return 1; }
    QString DeviceName(int) override { return QStringLiteral("Listening File"); }
    int Open(int, int rateHz) override { return rateHz > 0 ? Ok : BadFormat; }
    bool Write(const int16_t *values, std::size_t count) override { return write && write(values, count / 2); }
    bool IsDone() override { return true; }
    bool Reset() override { return true; }
    bool Close() override { return true; }
    TimePoint CheckAgainAt() override { return std::chrono::steady_clock::now(); }
};

class SilentMessages : public IMessageBox {
public:
    int Show(const QString &, const QString &, Icon, Buttons buttons) override
    {
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Yes : Ok;
    }
};

std::string BaseName(const std::string &path)
{
    return QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName().toStdString();
}

bool ClosesSentence(int32_t code)
{
    switch (code) {
    case '.': case '?': case '!': case '=':
    case morse::ProsignAR: case morse::ProsignSK: case morse::ProsignKN: case morse::ProsignBK:
        return true;
    default:
        return false;
    }
}

int64_t FileBytes(const std::string &path)
{
    const QFileInfo info(QString::fromLocal8Bit(path.c_str()));
    return info.isFile() ? info.size() : -1;
}

// One render: the engine, its file and the answers queued behind each item.
class Renderer {
public:
    Renderer(const ListeningJob &job, ISpeechSynth *speech, const std::function<void(double)> &progress,
             const std::function<bool()> &cancel)
        : _job(job), _speech(speech), _progress(progress), _cancel(cancel),
          _engine(MakeDevice(), nullptr, &_messages)
    {
        const auto kind = job.source.kind;
        _sentences = kind == ListeningSource::Kind::Stream || kind == ListeningSource::Kind::TextFile ||
                     kind == ListeningSource::Kind::Qso;
        _wholeWords = kind != ListeningSource::Kind::Lesson && kind != ListeningSource::Kind::Calls;
        _baseWpm = job.ladderWpm.empty() ? job.speedWpm : job.ladderWpm.front();
        _baseEffWpm = job.effWpm.value_or(_baseWpm);
        _splitFrames = int64_t(job.splitMinutes) * 60 * job.rateHz;
    }

    ListeningRender::Result Run(std::string &error, QString &sent, std::vector<std::string> &files)
    {
        _engine.SetParameters(_baseWpm, _baseEffWpm, _job.toneHz);
        _engine.SetBandConditions(_job.conditions);
        _engine.IniSoundCard(_job.rateHz, QStringLiteral("Listening File"));
        if (!_engine.IsSoundCardReady()) {
            error = "the sound output could not be opened";
            return ListeningRender::Result::Failed;
        }
        if (_job.answers == AnswerMode::Spoken) {
            _speech->SetWordsPerMinute(_job.speechWpm);
            if (!_job.voice.empty() && !_speech->SetVoice(_job.voice, error))
                return ListeningRender::Result::BadInput;
        }
        if (!OpenPart(error))
            return ListeningRender::Result::BadInput;
        _engine.SetPieceObserver([this](bool pause, int value) { OnPiece(pause, value); });

        RunSource(sent);
        // The last item has no pause behind it: its answer follows now.
        if (!Stopped() && !_item.empty())
            EndItem();
        Report(true);

        if (_failed) {
            _sink.Abort();
            RemoveWritten();
            error = _failure;
            return ListeningRender::Result::Failed;
        }
        if (Cancelled()) {
            _sink.Abort();
            RemoveWritten();
            return ListeningRender::Result::Cancelled;
        }
        if (_keyedChars == 0) {
            _sink.Abort();
            RemoveWritten();
            error = "nothing to render: " + SourceName() + " holds nothing to send";
            return ListeningRender::Result::BadInput;
        }
        if (!_sink.Commit(error)) {
            RemoveWritten();
            return ListeningRender::Result::Failed;
        }
        _files.push_back(CurrentPath());
        files = _files;
        return ListeningRender::Result::Done;
    }

private:
    std::unique_ptr<IAudioDevice> MakeDevice()
    {
        auto device = std::make_unique<SinkDevice>();
        device->write = [this](const int16_t *stereo, std::size_t frames) { return WriteFrames(stereo, frames); };
        return device;
    }

    bool WriteFrames(const int16_t *stereo, std::size_t frames)
    {
        if (_failed)
            return false;
        if (!_sink.Write(stereo, frames)) {
            std::string reason;
            _sink.Commit(reason);  // closes and removes the temporary file, gives the reason
            Fail(reason.empty() ? "writing '" + CurrentPath() + "' failed" : reason);
            return false;
        }
        _totalFrames += int64_t(frames);
        _partFrames += int64_t(frames);
        return true;
    }

    void Fail(const std::string &reason)
    {
        if (!_failed)
            _failure = reason;
        _failed = true;
        if (_session && !_session->_bMustStop)
            _session->OnActionsStopcw();
    }

    std::string SourceName() const
    {
        const ListeningSource &src = _job.source;
        if (src.kind == ListeningSource::Kind::Lesson)
            return "the lesson";
        if (src.kind == ListeningSource::Kind::Stream && src.file.empty())
            return "the text";
        return "'" + src.file + "'";
    }

    bool Cancelled() const { return _cancelled; }
    bool Stopped() const { return _failed || _cancelled; }

    std::string CurrentPath() const
    {
        return _job.splitMinutes > 0 ? ListeningRender::PartPath(_job.outPath, _part) : _job.outPath;
    }

    bool OpenPart(std::string &error)
    {
        ++_part;
        AudioFileSink::Tags tags;
        tags.artist = "Telvaro";
        tags.album = ListeningRender::AlbumFor(_job);
        tags.title = tags.album;
        if (_job.splitMinutes > 0) {
            tags.trackNumber = _part;
            tags.title += " - part " + std::to_string(_part);
        }
        _partFrames = 0;
        return _sink.Open(CurrentPath(), _job.rateHz, _job.quality, tags, error);
    }

    void RemoveWritten()
    {
        // Parts already in place; a device or FIFO written into is left alone.
        for (const std::string &file : _files) {
            struct stat st {};
            if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                ::unlink(file.c_str());
        }
        _files.clear();
    }

    // --- Items and answers ----------------------------------------------
    struct Step {
        enum Kind { Character, Pause, Speech } kind;
        int value = 0;  // code or ms
        int wpm = 0;
        int effWpm = 0;
        std::string text;  // Speech
    };

    void OnPiece(bool pause, int value)
    {
        if (_planRunning) {
            NextStep();
            return;
        }
        if (Stopped())
            return;
        if (!pause) {
            _item.push_back(value);
            ++_charsSent;
            if (_table.Lookup(value))
                ++_keyedChars;
            Report(false);
            return;
        }
        if (_item.empty() || _item.back() == ' ')
            return;
        const bool ends = _job.source.kind == ListeningSource::Kind::WordList
                              ? _atLineEnd
                              : !_sentences || ClosesSentence(_item.back()) ||
                                    std::count(_item.begin(), _item.end(), ' ') + 1 >=
                                        ListeningRender::kMaxSentenceWords;
        if (ends)
            EndItem();
        else
            _item.push_back(' ');
    }

    int WordGapMs(int effWpm) const { return 7 * (1200 / std::max(1, effWpm)); }

    void AppendItemSteps(const std::vector<int32_t> &item, int wpm, int effWpm)
    {
        for (int32_t code : item) {
            if (code == ' ')
                _plan.push_back({Step::Pause, WordGapMs(effWpm), wpm, effWpm, {}});
            else
                _plan.push_back({Step::Character, code, wpm, effWpm, {}});
        }
    }

    void EndItem()
    {
        std::vector<int32_t> item;
        item.swap(_item);
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        ++_items;
        _plan.clear();
        for (std::size_t i = 1; i < _job.ladderWpm.size(); ++i) {
            const int wpm = _job.ladderWpm[i];
            const int eff = _job.effWpm.value_or(wpm);
            _plan.push_back({Step::Pause, WordGapMs(eff), wpm, eff, {}});
            AppendItemSteps(item, wpm, eff);
        }
        const int delayMs = static_cast<int>(std::lround(_job.answerDelayS * 1000));
        if (_job.answers == AnswerMode::Spoken) {
            _plan.push_back({Step::Pause, delayMs, _baseWpm, _baseEffWpm, {}});
            _plan.push_back({Step::Speech, 0, 0, 0, spokentext::ForItem(item, _job.phonetic, _wholeWords)});
            _plan.push_back({Step::Pause, delayMs, _baseWpm, _baseEffWpm, {}});
        } else if (_job.answers == AnswerMode::Repeat) {
            _plan.push_back({Step::Pause, delayMs, _baseWpm, _baseEffWpm, {}});
            AppendItemSteps(item, _baseWpm, _baseEffWpm);
            _plan.push_back({Step::Pause, delayMs, _baseWpm, _baseEffWpm, {}});
        }
        _planRunning = true;
        NextStep();
    }

    // Queues the plan's next engine piece (the engine is busy: it sends it
    // right after the piece it is ending); speech is written in between.
    void NextStep()
    {
        while (!_plan.empty() && !Stopped()) {
            Step step = std::move(_plan.front());
            _plan.pop_front();
            if (step.kind == Step::Speech) {
                Speak(step.text);
                continue;
            }
            _engine.SetParameters(step.wpm, step.effWpm, _job.toneHz);
            if (step.kind == Step::Character)
                _engine.SendCharacter(step.value);
            else
                _engine.SendPause(step.value);
            return;
        }
        _plan.clear();
        _planRunning = false;
        _engine.SetParameters(_baseWpm, _baseEffWpm, _job.toneHz);
        Report(false);
        MaybeSplit();
    }

    void Speak(const std::string &text)
    {
        if (text.empty())
            return;
        _speechBuffer.clear();
        std::string error;
        if (!_speech->Speak(text, _job.rateHz, _speechBuffer, error)) {
            Fail(error);
            return;
        }
        constexpr std::size_t kChunk = 8192;
        std::vector<int16_t> stereo;
        for (std::size_t at = 0; at < _speechBuffer.size() && !_failed; at += kChunk) {
            const std::size_t n = std::min(kChunk, _speechBuffer.size() - at);
            stereo.resize(2 * n);
            for (std::size_t i = 0; i < n; ++i)
                stereo[2 * i] = stereo[2 * i + 1] = _speechBuffer[at + i];
            WriteFrames(stereo.data(), n);
        }
    }

    void MaybeSplit()
    {
        if (_splitFrames <= 0 || _partFrames < _splitFrames || Stopped())
            return;
        std::string error;
        if (!_sink.Commit(error)) {
            Fail(error);
            return;
        }
        _files.push_back(CurrentPath());
        if (!OpenPart(error))
            Fail(error);
    }

    // --- The source -------------------------------------------------------
    void RunSource(QString &sent)
    {
        const ListeningSource &src = _job.source;
        if (src.kind == ListeningSource::Kind::Stream) {
            _totalChars = src.streamBytes;
            TextStreamSender sender(_engine);
            std::vector<char> buffer(4096);
            while (!Stopped()) {
                PollCancel();
                const std::size_t n = src.read ? src.read(buffer.data(), buffer.size()) : 0;
                if (n == 0 || !sender.Feed(buffer.data(), n))
                    break;
            }
            if (!Stopped())
                sender.Finish();
            return;
        }
        if (src.kind == ListeningSource::Kind::WordList) {
            SendWordList(sent);
            return;
        }

        const LessonCharSets charSets;
        DefaultsProfileStore store;
        HeadlessView view;
        PracticeSession session(_engine, charSets, store, view, _messages);
        _session = &session;
        session._iSpeed = _baseWpm;
        session._iSpeedEff = _baseEffWpm;
        session._iToneFrq = _job.toneHz;
        session.ApplyParameters();
        view.onPump = [this] { PollCancel(); };
        const int rateHz = _job.rateHz;
        session.SetWallClock([this, rateHz] { return _totalFrames / rateHz; });

        const QString path = QString::fromLocal8Bit(src.file.c_str());
        PracticeFileLists noLists;
        switch (src.kind) {
        case ListeningSource::Kind::Lesson:
            _totalSeconds = int64_t(src.minutes) * 60;
            session._iLesson = src.lesson - 1;
            session._iCharMode = src.charMode;
            session._iLessonLength = src.minutes;
            session.OnActionsStartcw();
            break;
        case ListeningSource::Kind::Words:
            _totalChars = FileBytes(src.file);
            WordFileSender(session, noLists).SendWordsFile(path);
            break;
        case ListeningSource::Kind::TextFile:
            _totalChars = FileBytes(src.file);
            TextFileSender(session, [path] { return std::optional<QString>(path); }).OnActionsSendtextfile();
            break;
        case ListeningSource::Kind::Qso: {
            QsoFileSender sender(session, noLists);
            sender.SetLineLimit(src.count);
            _totalChars = QsoCharsEstimate(src.file, src.count);
            sender.SendQsoFile(path);
            break;
        }
        case ListeningSource::Kind::Calls: {
            CallsignSender sender(session);
            sender.SetCallsignFile(path);
            sender.SetCallsignLimit(src.count);
            _totalItems = src.count;
            sender.OnBtSendCalls();
            break;
        }
        case ListeningSource::Kind::Stream:
        case ListeningSource::Kind::WordList:
            break;
        }
        _session = nullptr;
        sent = view.UpperText();
        sent.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    // Each line that holds more than blanks is one item; its line end is
    // the pause that ends it.
    void SendWordList(QString &sent)
    {
        const ListeningSource &src = _job.source;
        _totalChars = FileBytes(src.file);
        QFile file(QString::fromLocal8Bit(src.file.c_str()));
        if (!file.open(QIODevice::ReadOnly)) {
            Fail("cannot read '" + src.file + "': " + file.errorString().toStdString());
            return;
        }
        TextStreamSender sender(_engine);
        QStringList items;
        while (!Stopped()) {
            PollCancel();
            QByteArray line = file.readLine();
            if (line.isEmpty()) {
                if (file.error() != QFileDevice::NoError || !file.atEnd())
                    Fail("reading '" + src.file + "' failed: " + file.errorString().toStdString());
                break;
            }
            line = line.trimmed();
            if (line.isEmpty())
                continue;
            if (!sender.Feed(line.constData(), std::size_t(line.size())))
                break;
            _atLineEnd = true;
            sender.Feed("\n", 1);
            _atLineEnd = false;
            items << codepages::DecodeAnsi(line.constData(), std::size_t(line.size())).toUpper();
        }
        sent = items.join(QLatin1Char('\n'));
    }

    static int64_t QsoCharsEstimate(const std::string &file, int count)
    {
        const int64_t bytes = FileBytes(file);
        std::FILE *f = std::fopen(file.c_str(), "rb");
        if (!f || bytes <= 0) {
            if (f)
                std::fclose(f);
            return -1;
        }
        int64_t lines = 0;
        for (int c; (c = std::fgetc(f)) != EOF;)
            lines += c == '\n';
        std::fclose(f);
        return int64_t(double(bytes) / double(std::max<int64_t>(1, lines)) * count);
    }

    void PollCancel()
    {
        if (!_cancelled && _cancel && _cancel()) {
            _cancelled = true;
            if (_session && !_session->_bMustStop)
                _session->OnActionsStopcw();
        }
    }

    void Report(bool done)
    {
        if (!_progress)
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!done && now - _lastReport < std::chrono::milliseconds(100))
            return;
        _lastReport = now;
        double fraction = -1;
        if (done)
            fraction = 1;
        else if (_totalSeconds > 0)
            fraction = double(_totalFrames) / double(_job.rateHz) / double(_totalSeconds);
        else if (_totalItems > 0)
            fraction = double(_items) / double(_totalItems);
        else if (_totalChars > 0)
            fraction = double(_charsSent) / double(_totalChars);
        if (fraction > 1)
            fraction = done ? 1 : 0.99;
        _progress(fraction);
    }

    const ListeningJob &_job;
    ISpeechSynth *_speech;
    const std::function<void(double)> &_progress;
    const std::function<bool()> &_cancel;
    SilentMessages _messages;
    AudioFileSink _sink;
    CWTransmitter _engine;
    PracticeSession *_session = nullptr;

    bool _sentences = false;
    bool _wholeWords = false;
    int _baseWpm = 25;
    int _baseEffWpm = 25;
    int64_t _splitFrames = 0;
    int _part = 0;
    int64_t _partFrames = 0;
    int64_t _totalFrames = 0;
    std::vector<std::string> _files;

    std::vector<int32_t> _item;
    bool _atLineEnd = false;  // a word list's line has been sent: its pause ends the item
    std::deque<Step> _plan;
    bool _planRunning = false;
    std::vector<int16_t> _speechBuffer;

    bool _failed = false;
    bool _cancelled = false;
    std::string _failure;

    int64_t _totalSeconds = 0;
    int64_t _totalItems = 0;
    int64_t _totalChars = -1;
    int64_t _items = 0;
    int64_t _charsSent = 0;
    int64_t _keyedChars = 0;  // those with a Morse code: without any, there is nothing to render
    const MorseTable _table{MorseTable::Kind::Transmitter};
    std::chrono::steady_clock::time_point _lastReport{};
};
}  // namespace

std::string ListeningRender::AlbumFor(const ListeningJob &job)
{
    const ListeningSource &s = job.source;
    std::string source;
    switch (s.kind) {
    case ListeningSource::Kind::Lesson:
        source = "Lesson " + std::to_string(s.lesson) + (s.charMode == 1 ? " (MFJ)" : " (KOCH)");
        break;
    case ListeningSource::Kind::Words: source = "Words " + BaseName(s.file); break;
    case ListeningSource::Kind::WordList: source = "Words " + BaseName(s.file); break;
    case ListeningSource::Kind::Qso: source = "QSOs " + BaseName(s.file); break;
    case ListeningSource::Kind::Calls: source = "Callsigns " + BaseName(s.file); break;
    case ListeningSource::Kind::TextFile: source = "Text " + BaseName(s.file); break;
    case ListeningSource::Kind::Stream: source = s.file.empty() ? "Text" : "Text " + BaseName(s.file); break;
    }
    std::string speed;
    if (job.ladderWpm.size() > 1) {
        for (std::size_t i = 0; i < job.ladderWpm.size(); ++i)
            speed += (i ? "," : "") + std::to_string(job.ladderWpm[i]);
        if (job.effWpm)
            speed += "/" + std::to_string(*job.effWpm);
    } else {
        const int wpm = job.ladderWpm.empty() ? job.speedWpm : job.ladderWpm.front();
        speed = std::to_string(wpm) + "/" + std::to_string(job.effWpm.value_or(wpm));
    }
    return source + " " + speed + " WPM";
}

std::string ListeningRender::PartPath(const std::string &path, int part)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of('/');
    char number[16];
    std::snprintf(number, sizeof number, "-%02d", part);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

bool ListeningRender::Check(const ListeningJob &job, std::string &error) const
{
    const std::optional<AudioFileSink::Format> format = AudioFileSink::FormatForPath(job.outPath);
    if (!format) {
        error = "cannot tell the format of '" + job.outPath +
                "': the name must end in .wav, .flac, .ogg, .opus or .mp3";
        return false;
    }
    if (!AudioFileSink::RateSupported(*format, job.rateHz, error))
        return false;
    // The rules of every output: links, read-only files, devices, folders.
    OutputFile target;
    const std::string firstPath = job.splitMinutes > 0 ? PartPath(job.outPath, 1) : job.outPath;
    if (!target.Resolve(firstPath, error))
        return false;
    const ListeningSource &s = job.source;
    if (s.kind == ListeningSource::Kind::Lesson && s.minutes <= 0) {
        error = "nothing to render: a lesson of " + std::to_string(s.minutes) + " minutes";
        return false;
    }
    // A lesson's length is known: one that cannot fit in a WAV file is
    // refused before it is rendered (a text is stopped at the limit).
    if (*format == AudioFileSink::Format::Wav && s.kind == ListeningSource::Kind::Lesson) {
        const int minutes = job.splitMinutes > 0 ? std::min(job.splitMinutes, s.minutes) : s.minutes;
        if (uint64_t(minutes) * 60 * uint64_t(job.rateHz) * 4 > AudioFileSink::kMaxWavDataBytes) {
            error = "a lesson of " + std::to_string(minutes) + " minutes at " + std::to_string(job.rateHz) +
                    " Hz is " + AudioFileSink::kWavTooLongText + "; give --split-minutes, a lower --rate or "
                    "a compressed format";
            return false;
        }
    }
    if (s.kind != ListeningSource::Kind::Lesson && s.kind != ListeningSource::Kind::Stream) {
        const QFileInfo file(QString::fromLocal8Bit(s.file.c_str()));
        if (!file.isFile() || !file.isReadable()) {
            error = "cannot read '" + s.file + "'";
            return false;
        }
    }
    if (job.answers == AnswerMode::Spoken) {
        if (!_speech) {
            error = "no speech synthesiser";
            return false;
        }
        if (!job.voice.empty() && !_speech->SetVoice(job.voice, error))
            return false;
    }
    if (job.answerDelayS < 0 || job.answerDelayS > 60) {
        error = "the answer delay must be 0 to 60 seconds";
        return false;
    }
    return true;
}

ListeningRender::Result ListeningRender::Run(const ListeningJob &job, std::string &error)
{
    _sent.clear();
    _files.clear();
    if (!Check(job, error))
        return Result::BadInput;
    Renderer renderer(job, _speech, _progress, _cancel);
    return renderer.Run(error, _sent, _files);
}
