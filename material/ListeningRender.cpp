/*
 * Renders one practice source into audio files by running the Morse engine against a device that
 * passes its buffers straight on. Characters sent come back through the engine's piece observer,
 * which gathers them into items; when an item ends, a plan of repeats at other speeds and an
 * answer runs before the source goes on. Frames go to the file at once, unless speech or a
 * loudness is asked for: then they are staged, measured and mixed into the output afterwards.
 * Failure and cancellation are flags the loops test, turned into a result at the end. The renderer
 * relies on the job having been checked first.
 */
#include "material/ListeningRender.h"

#include "engine/CWTransmitter.h"
#include "engine/IAudioDevice.h"
#include "engine/IMessageBox.h"
#include "engine/ISpeechSynth.h"
#include "engine/LoudnessMeter.h"
#include "engine/MorseTable.h"
#include "engine/OutputFile.h"
#include "engine/OutputVolume.h"
#include "engine/PeakLimiter.h"
#include "engine/TextStreamSender.h"
#include "engine/WholeWrite.h"
#include "material/CallsignSender.h"
#include "material/CodePages.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"
#include "material/TextFileSender.h"
#include "material/WordFileSender.h"
#include "training/DefaultsProfileStore.h"
#include "training/HeadlessView.h"
#include "training/IPracticeView.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"
#include "training/SpokenText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <fcntl.h>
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
    // count is in 16-bit values, two to a frame, so 4096 values are 2048 frames. False goes back
    // to the engine once the render has failed, and also while no write function is set.
    bool Write(const int16_t *values, std::size_t count) override { return write && write(values, count / 2); }
    // A buffer counts as played the moment it is written, and the next check is due now, so there
    // is no real time to wait for and the render can run faster than it would sound.
    bool IsDone() override { return true; }
    bool Reset() override { return true; }
    bool Close() override { return true; }
    TimePoint CheckAgainAt() override { return std::chrono::steady_clock::now(); }
};

class SilentMessages : public IMessageBox {
public:
    // Answers for a user who is not there: questions with a Yes button get Yes, the others Ok, so
    // no message can hold up a render.
    int Show(const QString &, const QString &, Icon, Buttons buttons) override
    {
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Yes : Ok;
    }
};

std::string BaseName(const std::string &path)
{
    // The path is in the local 8-bit encoding; the name comes back as UTF-8.
    return QFileInfo(QString::fromLocal8Bit(path.c_str())).fileName().toStdString();
}

bool ClosesSentence(int32_t code)
{
    // Compared with the last code of an item when a pause comes, so a full stop inside 3.5 ends
    // nothing: the last code there is the 5.
    switch (code) {
    case '.':
    case '?':
    case '!':
    case '=':
    case morse::ProsignAR:
    case morse::ProsignSK:
    case morse::ProsignKN:
    case morse::ProsignBK: return true;
    default: return false;
    }
}

int64_t FileBytes(const std::string &path)
{
    // -1 stands for a size that is not known, as with a FIFO or a missing file; Report then has no
    // total to divide by.
    const QFileInfo info(QString::fromLocal8Bit(path.c_str()));
    return info.isFile() ? info.size() : -1;
}

// The whole render, kept before the file is made when its level is known
// only at the end: frames of two 16-bit values, the engine's sound (Morse,
// band, pauses) and the speech laid over it. The file has no name, so
// nothing is left behind whatever ends the process.
class StagedFrames {
public:
    explicit StagedFrames(const std::string &folder)
    {
#ifdef O_TMPFILE
        _fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
        // Where O_TMPFILE is missing or refused, a named file is made and unlinked at once; the
        // open descriptor keeps its data alive until the destructor closes it.
        if (_fd < 0) {
            std::string name = folder + "/.telvaro-render-XXXXXX";
            _fd = ::mkostemp(name.data(), O_CLOEXEC);
            if (_fd >= 0)
                ::unlink(name.c_str());
        }
        if (_fd < 0)
            _error = std::strerror(errno);
    }
    ~StagedFrames()
    {
        if (_fd >= 0)
            ::close(_fd);
    }
    StagedFrames(const StagedFrames &) = delete;
    StagedFrames &operator=(const StagedFrames &) = delete;

    // Values gather until 32768 of them (16384 frames, 64 KiB) are there and then go to the disk
    // in one piece. False can therefore mean that frames appended much earlier could not be
    // written.
    bool Append(int16_t sound, int16_t speech)
    {
        _buffer.push_back(sound);
        _buffer.push_back(speech);
        return _buffer.size() < kBufferValues || Flush();
    }
    bool Flush()
    {
        if (_fd < 0)
            return false;
        if (const int failed = WriteWhole(_fd, _buffer.data(), _buffer.size() * sizeof(int16_t))) {
            _error = std::strerror(failed);
            return false;
        }
        _buffer.clear();
        return true;
    }
    // Must come before each pass of reading: it writes out the frames still in memory, which a
    // read would otherwise miss, and returns to the start, so that the render can be read more
    // than once.
    bool Rewind()
    {
        return Flush() && ::lseek(_fd, 0, SEEK_SET) == 0;
    }
    // Up to n frames into values (2 a frame); the frames read, 0 at the end or on an error.
    std::size_t Read(int16_t *values, std::size_t frames)
    {
        std::size_t got = 0;
        const std::size_t want = frames * 2 * sizeof(int16_t);
        char *bytes = reinterpret_cast<char *>(values);
        // read may give fewer bytes than asked for, so the loop goes on until the block is full,
        // the file ends or an error comes; a signal only repeats the call. The division at the end
        // drops an incomplete frame: 10 bytes count as 2 frames of 4 bytes.
        while (got < want) {
            const ssize_t n = ::read(_fd, bytes + got, want - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                if (n < 0)
                    _error = std::strerror(errno);
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        return got / (2 * sizeof(int16_t));
    }
    bool IsOpen() const
    {
        return _fd >= 0;
    }
    const std::string &Error() const
    {
        return _error;
    }

private:
    static constexpr std::size_t kBufferValues = 2 * 16384;
    int _fd = -1;
    std::vector<int16_t> _buffer;
    std::string _error;
};

// One render: the engine, its file and the answers queued behind each item.
class Renderer {
public:
    // The device's function captures only this, because the members declared after _engine do not
    // exist yet while the engine is being built. The job and both functions are kept by reference
    // and must outlive the renderer.
    Renderer(const ListeningJob &job, ISpeechSynth *speech, const std::function<void(double)> &progress,
             const std::function<bool()> &cancel)
        : _job(job), _speech(speech), _progress(progress), _cancel(cancel), _engine(MakeDevice(), nullptr, &_messages)
    {
        const auto kind = job.source.kind;
        // Running text is gathered into sentences before it is repeated or answered. The other
        // kinds end an item at each pause, a word list at its line end.
        _sentences = kind == ListeningSource::Kind::Stream || kind == ListeningSource::Kind::TextFile ||
                     kind == ListeningSource::Kind::Qso;
        _wholeWords = kind != ListeningSource::Kind::Lesson && kind != ListeningSource::Kind::Calls;
        _baseWpm = job.ladderWpm.empty() ? job.speedWpm : job.ladderWpm.front();
        _baseEffWpm = job.effWpm.value_or(_baseWpm);
        // Widened before multiplying: 15 minutes at 48000 Hz are 43,200,000 frames, but 746
        // minutes would no longer fit in 32 bits. 0 means that the render is not split.
        _splitFrames = int64_t(job.splitMinutes) * 60 * job.rateHz;
        const auto format = AudioFileSink::FormatForPath(job.outPath);
        _format = format.value_or(AudioFileSink::Format::Wav);
        _lossy = _format != AudioFileSink::Format::Wav && _format != AudioFileSink::Format::Flac;
        // The gain of the speech and of the whole can be worked out only once everything has been
        // measured, so these jobs are staged first and written by MakeFile.
        _staged = job.answers == AnswerMode::Spoken || job.loudnessLufs.has_value();
    }

    ListeningRender::Result Run(std::string &error, QString &sent, std::vector<std::string> &files)
    {
        _engine.SetSpacing(_job.spacing);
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
        // The output is opened before anything is sent, so a path that cannot be opened ends the
        // run at once. A staged job opens it here too, although its first frames arrive only in
        // MakeFile.
        if (!OpenPart(error))
            return ListeningRender::Result::BadInput;
        if (_staged) {
            // Beside the target, where its space is; where the target is a
            // device or FIFO, in the temporary folder.
            const QFileInfo target(QString::fromLocal8Bit(_job.outPath.c_str()));
            _stage = std::make_unique<StagedFrames>(target.absolutePath().toStdString());
            if (!_stage->IsOpen())
                _stage = std::make_unique<StagedFrames>(QDir::tempPath().toStdString());
            if (!_stage->IsOpen()) {
                _sink.Abort();
                error = "cannot write beside '" + _job.outPath + "': " + _stage->Error();
                return ListeningRender::Result::Failed;
            }
            _soundMeter = std::make_unique<LoudnessMeter>(_job.rateHz);
            _speechMeter = std::make_unique<LoudnessMeter>(_job.rateHz);
        }
        // Set after the stage and the meters exist, since OnPiece uses the sound meter of a staged
        // job without testing it, and before the source runs, or its first characters would go
        // unseen.
        _engine.SetPieceObserver([this](bool pause, int value) { OnPiece(pause, value); });

        RunSource(sent);
        // The last item has no pause behind it: its answer follows now.
        if (!Stopped() && !_item.empty())
            EndItem();
        // Up to here a staged job has put no frame into the output. Without one keyed character
        // there is no Morse to measure the speech against, and the run ends below as bad input.
        if (_staged && !Stopped() && _keyedChars > 0)
            MakeFile();
        Report(true);

        // Failure is tested before cancellation, so a render that met both reports the failure.
        // Either way the open part is dropped first and then the parts already committed, so that
        // no incomplete set of files is left.
        if (_failed) {
            _sink.Abort();
            RemoveWritten();
            error = _failure;
            return _readFailed ? ListeningRender::Result::ReadFailed : ListeningRender::Result::Failed;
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
        // The last part joins _files only after its commit; on a failure RemoveWritten has just
        // the earlier parts to delete. The caller's list is filled nowhere else, so it stays as it
        // came unless the result is Done.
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
        // After a failure WriteToSink has already closed the sink, so later buffers must not reach
        // it.
        if (_failed)
            return false;
        if (_staged)
            return StageFrames(stereo, frames);
        if (_lossy) {
            // A decoder of a compressed file rebuilds peaks a little above the
            // samples: the Morse keeps its headroom below full scale.
            static const double headroom = outputvolume::FactorOfDb(kLossyHeadroomDb);
            // The engine's buffer is const, so the lowered values go into a copy that is reused
            // from call to call. At -1.5 dB, a factor of about 0.84, a value of 10000 becomes
            // roughly 8400.
            _scaled.resize(2 * frames);
            for (std::size_t i = 0; i < 2 * frames; ++i)
                _scaled[i] = outputvolume::Scale(stereo[i], headroom);
            stereo = _scaled.data();
        }
        if (!WriteToSink(stereo, frames))
            return false;
        _totalFrames += int64_t(frames);
        _partFrames += int64_t(frames);
        return true;
    }

    bool WriteToSink(const int16_t *stereo, std::size_t frames)
    {
        if (!_sink.Write(stereo, frames)) {
            std::string reason;
            _sink.Commit(reason);  // closes and removes the temporary file, gives the reason
            Fail(reason.empty() ? "writing '" + CurrentPath() + "' failed" : reason);
            return false;
        }
        return true;
    }

    // --- Levels -------------------------------------------------------------
    // The engine's frames, with the speech that lies over them, are kept and
    // measured; the noise is lowered under the speech, fading down and up.
    bool StageFrames(const int16_t *stereo, std::size_t frames)
    {
        _speechLevels.clear();
        for (std::size_t i = 0; i < frames; ++i) {
            // Only the first value of each engine frame is taken; the second place of a staged
            // frame belongs to the speech. Keeping the two apart lets MakeFile choose the speech's
            // gain after the whole render has been measured.
            int16_t sound = stereo[2 * i];
            int16_t speech = 0;
            // _overlayAt runs on across calls, because one spoken answer can span many engine
            // buffers. Frames under speech do not enter _pieceLevels, so the lowered band has no
            // part in the Morse's loudness.
            if (_overlayAt < _overlay.size()) {
                sound = static_cast<int16_t>(std::lround(sound * DuckAt(_overlayAt)));
                speech = _overlay[_overlayAt++];
                _speechLevels.push_back(speech);
            } else {
                _pieceLevels.push_back(sound);
            }
            if (!_stage->Append(sound, speech)) {
                Fail("writing beside '" + CurrentPath() + "' failed: " + _stage->Error());
                return false;
            }
        }
        _speechMeter->Add(_speechLevels.data(), _speechLevels.size());
        _totalFrames += int64_t(frames);
        _partFrames += int64_t(frames);
        return true;
    }

    double DuckAt(std::size_t at) const
    {
        // A raised cosine over the distance to the nearer end of the speech. At 48000 Hz the ramp
        // is 2400 frames: frame 0 keeps the factor 1, frame 1200 gets about 0.63, and from frame
        // 2400 the band stays at about 0.25 (-12 dB) until the same ramp leads back up. Speech
        // shorter than two ramps never reaches the full depth.
        const double rampFrames = kDuckRampS * _job.rateHz;
        const double edge = double(std::min(at, _overlay.size() - at));
        const double t = std::min(1.0, edge / rampFrames);
        static const double depth = 1.0 - outputvolume::FactorOfDb(kDuckDb);
        return 1.0 - depth * (0.5 - 0.5 * std::cos(M_PI * t));
    }

    // The file from the kept frames: the speech brought to the Morse's
    // loudness, the whole to the loudness asked for, and no peak above the
    // ceiling; split where the render split.
    void MakeFile()
    {
        double speechDb = 0;
        const auto soundLufs = _soundMeter->IntegratedLufs();
        const auto speechLufs = _speechMeter->IntegratedLufs();
        // Morse at -20 LUFS and speech at -26 give the speech +6 dB. When either has no measurable
        // loudness, the speech keeps its own level.
        if (soundLufs && speechLufs)
            speechDb = *soundLufs - *speechLufs;
        // With no loudness asked for, the speech is raised only as far as its own peak allows: a
        // peak at -3 dB under a ceiling of -1 dB permits +2 dB at most. With a loudness asked for,
        // the limiter below deals with the peaks instead.
        if (!_job.loudnessLufs)
            speechDb = std::min(speechDb, (_lossy ? kLossyCeilingDb : kPeakCeilingDb) - _speechMeter->PeakDb());
        const double speechGain = outputvolume::FactorOfDb(speechDb);

        double totalDb = 0;
        // A first pass over the kept frames only measures the mix, with the speech's gain already
        // in it. A lossless file without a loudness target needs no such pass and keeps a total
        // gain of 1. When the pass returns false, the failure or cancellation is already recorded.
        if (_job.loudnessLufs || _lossy) {
            LoudnessMeter mix(_job.rateHz, true);
            if (!ForEachMixed(1.0, speechGain, [&mix](const float *values, std::size_t n) {
                    mix.Add(values, n);
                    return true;
                }))
                return;
            if (_job.loudnessLufs) {
                if (const auto mixLufs = mix.IntegratedLufs())
                    totalDb =
                        *_job.loudnessLufs - LoudnessMeter::ForChannels(*mixLufs, AudioFileSink::ChannelsOf(_format));
            }
            // Starting from 0 dB, this can only lower the mix: a peak at -0.5 dB gives -1.5 dB, a
            // peak at -6 dB changes nothing.
            if (!_job.loudnessLufs)
                totalDb = std::min(totalDb, kLossyCeilingDb - mix.PeakDb());
        }
        const double totalGain = outputvolume::FactorOfDb(totalDb);

        // As rendered into a lossless file, nothing is above full scale and
        // nothing is changed; otherwise the peaks of speech are held down.
        const bool limit = _job.loudnessLufs || _lossy;
        PeakLimiter limiter(_job.rateHz, _lossy ? kLossyCeilingDb : kPeakCeilingDb);
        std::vector<float> limited;
        _made = 0;
        _nextSplit = 0;
        // The second pass makes the file. _made counts the frames written and not those read,
        // because the limiter may give back a different number of values than it was just handed.
        const bool read = ForEachMixed(totalGain, speechGain, [&](const float *values, std::size_t n) {
            limited.clear();
            if (limit)
                limiter.Process(values, n, limited);
            else
                limited.assign(values, values + n);
            if (!WriteMade(limited))
                return false;
            if (_progress && _totalFrames > 0)
                Report(false, double(_made) / double(_totalFrames));
            return !Cancelled();
        });
        // Flush gives out what the limiter may still hold, or the end of the file would be lost.
        // After a failed or cancelled pass the output is thrown away, so nothing is flushed.
        if (read && limit) {
            limited.clear();
            limiter.Flush(limited);
            WriteMade(limited);
        }
    }

    // Writes the made values, beginning the next part where the render split.
    bool WriteMade(const std::vector<float> &values)
    {
        std::size_t at = 0;
        while (at < values.size()) {
            // The test for equality works because take below never passes the next split. With a
            // split at 10000, 8192 frames made and 8192 values at hand, 1808 values fill the old
            // part and the other 6384 open the next one. A part is begun only when a value is
            // there for it, so a split at the very end makes no empty file.
            if (_nextSplit < _splitAt.size() && _made == _splitAt[_nextSplit]) {
                ++_nextSplit;
                std::string error;
                if (!_sink.Commit(error)) {
                    Fail(error);
                    return false;
                }
                // CurrentPath depends on _part, which OpenPart raises, so the finished part must
                // be listed before the next is opened.
                _files.push_back(CurrentPath());
                if (!OpenPart(error)) {
                    Fail(error);
                    return false;
                }
            }
            std::size_t take = values.size() - at;
            if (_nextSplit < _splitAt.size())
                take = std::min<std::size_t>(take, std::size_t(_splitAt[_nextSplit] - _made));
            _stereo.resize(2 * take);
            for (std::size_t i = 0; i < take; ++i) {
                // A value of 1.0 would become 32768, one more than 16 bits can hold, so it is
                // clamped to 32767 before the conversion; -1.0 fits as -32768. Both channels get
                // the same value.
                const float v = std::clamp(values[at + i] * 32768.0f, -32768.0f, 32767.0f);
                _stereo[2 * i] = _stereo[2 * i + 1] = static_cast<int16_t>(std::lround(v));
            }
            if (!WriteToSink(_stereo.data(), take))
                return false;
            at += take;
            _made += int64_t(take);
        }
        return true;
    }

    // Reads the kept frames once, handing the mix (full scale 1) on in pieces;
    // false when reading failed or the handler stopped it.
    template <typename Handler>
    bool ForEachMixed(double totalGain, double speechGain, Handler handle)
    {
        if (!_stage->Rewind()) {
            Fail("writing beside '" + CurrentPath() + "' failed: " + _stage->Error());
            return false;
        }
        constexpr std::size_t kFrames = 8192;
        std::vector<int16_t> frames(2 * kFrames);
        std::vector<float> mixed(kFrames);
        // The step from 16-bit values to full scale 1 is folded into the two gains: a sound value
        // of 16384 at a total gain of 1 becomes 0.5. The total gain applies to the speech as well,
        // which keeps its balance with the Morse.
        const float sound = static_cast<float>(totalGain / 32768.0);
        const float speech = static_cast<float>(totalGain * speechGain / 32768.0);
        int64_t done = 0;
        while (done < _totalFrames) {
            // No engine runs during these passes, so the cancel function has to be asked here,
            // once for each block of up to 8192 frames.
            PollCancel();
            if (Stopped())
                return false;
            const std::size_t n = _stage->Read(frames.data(), kFrames);
            // The loop runs only while frames are still owed, so reading none is an error even
            // when the stage reports no reason.
            if (n == 0) {
                Fail("reading back the render of '" + CurrentPath() +
                     "' failed: " + (_stage->Error().empty() ? std::string("it ended early") : _stage->Error()));
                return false;
            }
            for (std::size_t i = 0; i < n; ++i)
                mixed[i] = frames[2 * i] * sound + frames[2 * i + 1] * speech;
            if (!handle(mixed.data(), n))
                return false;
            done += int64_t(n);
        }
        return true;
    }

    void Fail(const std::string &reason)
    {
        // The first reason is kept, as later failures are often only its consequences. The running
        // session is told to stop unless it is stopping already; this can happen from inside the
        // engine's own write, with the sender unwinding afterwards.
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
        // _part starts at 0, so the first part is number 1. While a staged job renders it stays at
        // 1, and MakeFile raises it as it reaches each split.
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
        _sink.SetConstantBitrate(_job.bitrateKbps);
        return _sink.Open(CurrentPath(), _job.rateHz, _job.quality, tags, error);
    }

    void RemoveWritten()
    {
        // Parts already in place; a device or FIFO written into is left alone.
        for (const std::string &file : _files) {
            // lstat looks at the name itself, so a symbolic link is also left in place and its
            // target is not touched.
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
        // The Morse's loudness is that of its characters, not of the band
        // alone in the pauses between them.
        if (_staged) {
            // A character's frames are complete when its piece ends, so they are measured here and
            // then cleared; those of a pause are cleared unmeasured. Repeats from a plan are
            // measured too, since this comes before the test for a running plan.
            if (!pause)
                _soundMeter->Add(_pieceLevels.data(), _pieceLevels.size());
            _pieceLevels.clear();
        }
        // Pieces of the plan must not reach _item, or a repeated item would be gathered and
        // answered again. They only call for the next step.
        if (_planRunning) {
            NextStep();
            return;
        }
        if (Stopped())
            return;
        if (!pause) {
            _item.push_back(value);
            ++_charsSent;
            // Codes without a Morse pattern still count as progress through the source, but not as
            // something to render.
            if (_table.Lookup(value))
                ++_keyedChars;
            Report(false);
            return;
        }
        // Leading pauses are ignored, and several in a row leave one blank. The word count below
        // depends on this.
        if (_item.empty() || _item.back() == ' ')
            return;
        // Words are counted as blanks plus one: CQ DE K1 holds two blanks and so three words. The
        // limit in words keeps text without closing signs from growing into one endless item. A
        // word list ignores all of this and waits for its line end, so a line of several words
        // stays one item.
        const bool ends =
            _job.source.kind == ListeningSource::Kind::WordList
                ? _atLineEnd
                : !_sentences || ClosesSentence(_item.back()) ||
                      std::count(_item.begin(), _item.end(), ' ') + 1 >= ListeningRender::kMaxSentenceWords;
        if (ends)
            EndItem();
        else
            _item.push_back(' ');
    }

    int WordGapMs(int wpm, int effWpm) const { return ElementTiming(wpm, effWpm, _job.spacing).WordPauseMs(); }

    void AppendItemSteps(const std::vector<int32_t> &item, int wpm, int effWpm)
    {
        for (int32_t code : item) {
            if (code == ' ')
                _plan.push_back({Step::Pause, WordGapMs(wpm, effWpm), wpm, effWpm, {}});
            else
                _plan.push_back({Step::Character, code, wpm, effWpm, {}});
        }
    }

    void EndItem()
    {
        // _item is emptied before anything else is queued, so the next characters of the source
        // start a fresh item. The blanks stripped here would otherwise add a word gap after each
        // repeat.
        std::vector<int32_t> item;
        item.swap(_item);
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        ++_items;
        _plan.clear();
        // Begins at 1 because the source itself has sent the item at the first speed. A ladder of
        // 20, 25 and 30 adds a word gap and the item at 25, then the same at 30, each gap timed
        // for the speed that follows it.
        for (std::size_t i = 1; i < _job.ladderWpm.size(); ++i) {
            const int wpm = _job.ladderWpm[i];
            const int eff = _job.effWpm.value_or(wpm);
            _plan.push_back({Step::Pause, WordGapMs(wpm, eff), wpm, eff, {}});
            AppendItemSteps(item, wpm, eff);
        }
        // The delay is put before the answer and again behind it: 1.5 seconds become two pauses of
        // 1500 ms.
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
        // Set before the first step, so that the end of that step's piece comes back to NextStep.
        // With no ladder and no answers the plan is empty, and NextStep goes straight on to the
        // possible split.
        _planRunning = true;
        NextStep();
    }

    // Queues the plan's next engine piece (the engine is busy: it sends it
    // right after the piece it is ending); speech is written in between.
    void NextStep()
    {
        // Queues one engine piece at most and returns; the end of that piece calls it again
        // through OnPiece. The speed is set just before each piece, since neighbouring steps can
        // differ in it.
        while (!_plan.empty() && !Stopped()) {
            Step step = std::move(_plan.front());
            _plan.pop_front();
            if (step.kind == Step::Speech) {
                // False means that no pause was queued: either there was nothing to say and the
                // next step follows, or the speech failed and the loop's test for Stopped ends it.
                if (Speak(step.text))
                    return;
                continue;
            }
            _engine.SetParameters(step.wpm, step.effWpm, _job.toneHz);
            if (step.kind == Step::Character)
                _engine.SendCharacter(step.value);
            else
                _engine.SendPause(step.value);
            return;
        }
        // Reached when the plan is done or the render has stopped. The speed goes back to the base
        // values, because the source continues from here and knows nothing of the ladder.
        _plan.clear();
        _planRunning = false;
        _engine.SetParameters(_baseWpm, _baseEffWpm, _job.toneHz);
        Report(false);
        MaybeSplit();
    }

    // The answer spoken: its samples lie over a pause of the engine as long
    // as they are, so the band goes on under the voice. True when the pause
    // was queued.
    bool Speak(const std::string &text)
    {
        if (text.empty())
            return false;
        // Both are reset together, since an index left from the last answer would begin this one
        // in the middle. From here on, StageFrames lays the samples over whatever the engine
        // writes.
        _overlay.clear();
        _overlayAt = 0;
        std::string error;
        if (!_speech->Speak(text, _job.rateHz, _overlay, error)) {
            Fail(error);
            return false;
        }
        outputvolume::Apply(_overlay.data(), _overlay.size());  // as the Morse under it
        if (_overlay.empty())
            return false;
        // Rounded up, so that the pause is never shorter than the speech: 1001 samples at 8000 Hz
        // last 125.125 ms and get 126 ms, which is 1008 frames. Rounded down, the last sample
        // would fall on the next piece. The product is taken in 64 bits, as a minute at 48000 Hz
        // already exceeds 32.
        const int64_t ms = (int64_t(_overlay.size()) * 1000 + _job.rateHz - 1) / _job.rateHz;
        _engine.SetParameters(_baseWpm, _baseEffWpm, _job.toneHz);
        _engine.SendPause(static_cast<int>(ms));
        return true;
    }

    // Called only when an item's plan has finished, so an item is never parted from its repeats
    // and answer. Parts run a little over for this: with 10 minutes asked for and an item ending
    // at 10:07, the next part begins at 10:07.
    void MaybeSplit()
    {
        if (_splitFrames <= 0 || _partFrames < _splitFrames || Stopped())
            return;
        if (_staged) {
            // Only the position is noted. The gains of the finished file are not known yet, so
            // WriteMade carries out the split later.
            _splitAt.push_back(_totalFrames);
            _partFrames = 0;
            return;
        }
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
                // A missing read function counts as an empty stream. 0 stands for the end as well
                // as for an error, which is why readError is asked after the loop.
                const std::size_t n = src.read ? src.read(buffer.data(), buffer.size()) : 0;
                if (n == 0 || !sender.Feed(buffer.data(), n))
                    break;
            }
            const std::string readError = src.readError ? src.readError() : std::string();
            if (!readError.empty()) {
                // Has to be set before Fail, which raises _failed; the other order would always
                // give false.
                _readFailed = !_failed;  // the first failure is the one told
                Fail(readError);
                return;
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
        // The session is local to this method. The pointer lets Fail and PollCancel stop it while
        // it sends, and is cleared again below before the session goes away.
        _session = &session;
        session._iSpeed = _baseWpm;
        session._iSpeedEff = _baseEffWpm;
        session._iToneFrq = _job.toneHz;
        session._bStandardSpacing = _job.spacing == ElementTiming::Spacing::Standard;
        session.ApplyParameters();
        // A session's sender does not return to this method until it is done, so cancelling
        // depends on the view's pump.
        view.onPump = [this] { PollCancel(); };
        const int rateHz = _job.rateHz;
        // Time is counted in whole seconds of sound rendered: 4,320,000 frames at 48000 Hz are 90
        // seconds, however quickly they were made. A lesson timed by the real clock would come out
        // far too long.
        session.SetWallClock([this, rateHz] { return _totalFrames / rateHz; });

        const QString path = QString::fromLocal8Bit(src.file.c_str());
        PracticeFileLists noLists;
        switch (src.kind) {
        case ListeningSource::Kind::Lesson:
            _totalSeconds = int64_t(src.minutes) * 60;
            // The job counts lessons from 1, the session from 0.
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
            // The function takes the place of asking for a file name and gives the job's path each
            // time.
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
            // The number of callsigns is given, so progress goes by finished items and not by
            // characters.
            _totalItems = src.count;
            sender.OnBtSendCalls();
            break;
        }
        case ListeningSource::Kind::Stream:
        case ListeningSource::Kind::WordList: break;
        }
        _session = nullptr;
        // The session reports a file fault here and not through a return value. The pointer has
        // been cleared first, so Fail does not try to stop a session that has ended.
        switch (session.LastFileFault()) {
        case PracticeSession::FileFault::None: break;
        case PracticeSession::FileFault::Unopened:
            _readFailed = !_failed;
            Fail("cannot read '" + src.file + "'");
            break;
        case PracticeSession::FileFault::CutShort:
            _readFailed = !_failed;
            Fail("'" + src.file + "' could not be read to its end");
            break;
        }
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
            // A blank line still holds its line end, so an empty result means the end of the file
            // or an error. The two are told apart here, or a list cut short by a read error would
            // pass as complete.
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
            // True only while the line end is fed: OnPiece sees the pause that it causes and ends
            // the item. Pauses between the words of the line come earlier, while it is false, and
            // become blanks.
            _atLineEnd = true;
            sender.Feed("\n", 1);
            _atLineEnd = false;
            items << codepages::DecodeAnsi(line.constData(), std::size_t(line.size())).toUpper();
        }
        sent = items.join(QLatin1Char('\n'));
    }

    static int64_t QsoCharsEstimate(const std::string &file, int count)
    {
        // Average line length times the number of lines wanted: 6000 bytes in 100 lines and a
        // count of 10 give 600. A file without a line feed counts as one line, which avoids
        // dividing by zero. The result is used for progress alone.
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
        // Once true, the flag stays and the function is not asked again, so the session is told to
        // stop only once from here.
        if (!_cancelled && _cancel && _cancel()) {
            _cancelled = true;
            if (_session && !_session->_bMustStop)
                _session->OnActionsStopcw();
        }
    }

    // A kept render reports its first pass as the first kRenderShare of the
    // work and the making of the file (made: 0..1) as the rest.
    void Report(bool done, std::optional<double> made = std::nullopt)
    {
        if (!_progress)
            return;
        const auto now = std::chrono::steady_clock::now();
        // At most ten reports a second; the last one is exempt, so that the end is always told.
        if (!done && now - _lastReport < std::chrono::milliseconds(100))
            return;
        _lastReport = now;
        if (made) {
            // The first pass ends at 0.8, so half of the file made is reported as 0.9. The cap
            // keeps 1 for the final report.
            _progress(std::min(0.99, kRenderShare + (1 - kRenderShare) * *made));
            return;
        }
        // -1 goes to the caller when no total is known. Rendered seconds, items or characters are
        // used, in that order, whichever has a total.
        double fraction = -1;
        if (done)
            fraction = 1;
        else if (_totalSeconds > 0)
            fraction = double(_totalFrames) / double(_job.rateHz) / double(_totalSeconds);
        else if (_totalItems > 0)
            fraction = double(_items) / double(_totalItems);
        else if (_totalChars > 0)
            fraction = double(_charsSent) / double(_totalChars);
        // The totals are estimates and can be passed; 0.99 is held until the render is really
        // over.
        if (fraction > 1)
            fraction = done ? 1 : 0.99;
        if (_staged && !done && fraction > 0)
            fraction *= kRenderShare;
        _progress(fraction);
    }

    static constexpr double kLossyHeadroomDb = -1.5;  // the Morse at full scale, in a compressed file
    static constexpr double kPeakCeilingDb = -1.0;    // a made file's highest sample
    static constexpr double kLossyCeilingDb = -2.0;   // ... in a compressed one, whose decoder adds a little
    static constexpr double kDuckDb = -12;            // the band under the speech
    static constexpr double kDuckRampS = 0.05;
    static constexpr double kRenderShare = 0.8;

    const ListeningJob &_job;
    ISpeechSynth *_speech;
    const std::function<void(double)> &_progress;
    const std::function<bool()> &_cancel;
    // Declared before _engine, which is given its address, so it exists when the engine is built
    // and is destroyed after it.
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
    AudioFileSink::Format _format = AudioFileSink::Format::Wav;
    bool _lossy = false;
    bool _staged = false;
    std::unique_ptr<StagedFrames> _stage;
    std::unique_ptr<LoudnessMeter> _soundMeter;
    std::unique_ptr<LoudnessMeter> _speechMeter;
    std::vector<int16_t> _pieceLevels;  // the engine's piece being sent, outside speech
    std::vector<int16_t> _speechLevels, _scaled;
    std::vector<int16_t> _overlay;  // the speech over the pause being sent
    // Equal to the size of _overlay when no speech is left to lay over the sound.
    std::size_t _overlayAt = 0;
    std::vector<int64_t> _splitAt;  // kept render: the frames where each further part begins
    std::size_t _nextSplit = 0;
    int64_t _made = 0;  // frames of the file made so far
    std::vector<int16_t> _stereo;

    bool _failed = false;
    bool _readFailed = false;  // the failure told is the source's read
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
    // A ladder lists its speeds and adds the effective speed only when one is set: 20,25,30/10. A
    // single speed always shows both numbers, repeating itself when no effective speed is set:
    // 25/25.
    if (job.ladderWpm.size() > 1) {
        for (std::size_t i = 0; i < job.ladderWpm.size(); ++i) {
            if (i)
                speed += ',';
            speed += std::to_string(job.ladderWpm[i]);
        }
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
    // A dot before the last slash belongs to a folder and not to an extension. Part 3 of
    // out/cw.mp3 is out/cw-03.mp3, while my.dir/cw becomes my.dir/cw-03. From part 100 on the
    // number simply takes three digits.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

bool ListeningRender::Check(const ListeningJob &job, std::string &error) const
{
    // Comes first because the tests of the sampling rate and of the bit rate depend on the format.
    const std::optional<AudioFileSink::Format> format = AudioFileSink::FormatForPath(job.outPath);
    if (!format) {
        error =
            "cannot tell the format of '" + job.outPath + "': the name must end in .wav, .flac, .ogg, .opus or .mp3";
        return false;
    }
    if (!AudioFileSink::RateSupported(*format, job.rateHz, error))
        return false;
    if (job.bitrateKbps != 0 && *format != AudioFileSink::Format::Mp3) {
        error = "a constant bit rate is for MP3 files only";
        return false;
    }
    // The rules of every output: links, read-only files, devices, folders.
    OutputFile target;
    // A split render never writes to the plain path, so the name of its first part is the one
    // tested.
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
        // A split lesson needs only one part to fit. A frame is 4 bytes, so 60 minutes at 48000 Hz
        // take 691,200,000 bytes; the product is in 64 bits so that a very long lesson cannot wrap
        // round and seem to fit.
        const int minutes = job.splitMinutes > 0 ? std::min(job.splitMinutes, s.minutes) : s.minutes;
        if (uint64_t(minutes) * 60 * uint64_t(job.rateHz) * 4 > AudioFileSink::kMaxWavDataBytes) {
            error = "a lesson of " + std::to_string(minutes) + " minutes at " + std::to_string(job.rateHz) + " Hz is " +
                    AudioFileSink::kWavTooLongText +
                    "; give --split-minutes, a lower --rate or "
                    "a compressed format";
            return false;
        }
    }
    // A stream is read through its own function and its file is no more than a label, so neither
    // it nor a lesson has a path to test.
    if (s.kind != ListeningSource::Kind::Lesson && s.kind != ListeningSource::Kind::Stream) {
        const QFileInfo file(QString::fromLocal8Bit(s.file.c_str()));
        if (!file.isFile() || !file.isReadable()) {
            error = "cannot read '" + s.file + "'";
            return false;
        }
    }
    if (job.answers == AnswerMode::Spoken) {
        // The renderer uses the synthesiser of a spoken job without testing the pointer, so this
        // test must stay ahead of it. The voice is tried here as well, before any output file is
        // opened.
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
    // Cleared before the check, so that a refused job does not leave the text and files of an
    // earlier run behind.
    _sent.clear();
    _files.clear();
    if (!Check(job, error))
        return Result::BadInput;
    // A new renderer for each run: its counters, flags and item start afresh, and the stage is
    // closed when it goes out of scope.
    Renderer renderer(job, _speech, _progress, _cancel);
    return renderer.Run(error, _sent, _files);
}
