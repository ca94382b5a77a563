#pragma once
// Listening files: a practice source rendered to a sound file, each item
// followed by its answer.
//
// 1. The source runs through the same PracticeSession and senders as in the
//    window (or TextStreamSender for a text), on an engine whose sound card
//    hands every buffer straight to an AudioFileSink: rendering runs as fast
//    as synthesis and encoding allow, and a lesson's clock is the length of
//    the sound written so far (answers included).
// 2. Items are found in the pieces the engine sends (its piece observer): a
//    group, word or callsign ends at the next pause; a QSO line or text
//    sentence ends at a pause after ". ? ! =" or a closing prosign (AR, SK,
//    KN, BK), or after kMaxSentenceWords words. A word list's item is its
//    line: it ends at the pause of the line's end (blank lines are skipped).
// 3. At the end of an item its answer is queued into the engine, piece by
//    piece, before the sender goes on: with a ladder the item again at each
//    further speed (the effective speed follows each step unless one is
//    given); then the answer delay (a pause, so band noise goes on under
//    it), the answer - the item spoken (Spoken) or sent once more (Repeat) -
//    and a gap as long as the delay. Speech lies over an engine pause as long
//    as itself, so the band goes on under the voice, lowered by 12 dB with
//    50 ms fades.
// 4. With a split length, the file is closed at the first item boundary past
//    that length and the next numbered part ("name-01.mp3", "name-02.mp3"...)
//    begins; parts carry track numbers.
// 5. Levels. With spoken answers or a loudness asked for (loudnessLufs,
//    -16 LUFS unless none), the render is first kept in a nameless file
//    beside the target: the engine's sound and the speech apart, each
//    measured (EBU R128; the Morse over its characters only). The file is
//    then made from it: the speech brought to the Morse's loudness, the
//    whole to the loudness asked for, and peaks held by a look-ahead limiter
//    to -1 dBFS, -2 dBFS in compressed files (their decoders rebuild peaks a
//    little higher). Without either, frames go straight to the file: a WAV
//    or FLAC file holds the engine's samples exactly, a compressed one the
//    Morse 1.5 dB below full scale. Progress gives the first pass 80 %.
// 6. Check finds every fault of the job before anything is written: the
//    format, the rate for it, the target (by the rules of every output,
//    OutputFile), the voice, the source's file, a lesson of no minutes, and a
//    lesson too long for one WAV file. Run returns Done, Cancelled (the
//    cancel function answered true; nothing is left behind), BadInput (the
//    check failed, or the source held nothing to send; nothing left),
//    Failed (a write failed, or a WAV file reached its 4 GiB; nothing left)
//    or ReadFailed (the source's file or stream failed to read part-way;
//    nothing left).

#include "engine/AudioFileSink.h"
#include "engine/BandConditionsSettings.h"
#include "engine/ElementTiming.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ISpeechSynth;

struct ListeningSource {
    // WordList: one item per line (a word or a few), in file order.
    enum class Kind { Stream, TextFile, Lesson, Words, WordList, Qso, Calls };
    Kind kind = Kind::Lesson;
    std::string file;  // TextFile, Words, WordList, Qso, Calls; Stream: its name for the tags, may be empty
    int lesson = 1;    // 1..49
    int charMode = 0;  // 0 KOCH, 1 MFJ
    int minutes = 5;
    int count = 10;  // QSO lines or callsigns
    // Stream: reads up to n bytes of the text into the buffer; 0 at the end.
    std::function<std::size_t(char *, std::size_t)> read;
    // Stream: after read gave 0, why it stopped before the end of the text
    // (a read error); empty at the end. Not given: every 0 is the end.
    std::function<std::string()> readError;
    int64_t streamBytes = -1;  // Stream: its length when known, for the progress
};

enum class AnswerMode { None, Spoken, Repeat };

struct ListeningJob {
    ListeningSource source;
    int speedWpm = 25;
    std::optional<int> effWpm;
    int toneHz = 850;
    int rateHz = 44100;
    ElementTiming::Spacing spacing = ElementTiming::Spacing::Own;
    BandConditionsSettings conditions;
    AnswerMode answers = AnswerMode::None;
    double answerDelayS = 1.5;
    bool phonetic = false;
    std::string voice;  // empty: the synthesiser's default
    int speechWpm = 150;
    std::vector<int> ladderWpm;  // empty: no ladder
    int splitMinutes = 0;        // 0: one file
    std::string outPath;
    int quality = -1;                            // -1: the format's default
    int bitrateKbps = 0;                         // MP3: a constant bit rate; 0: variable, by quality
    std::optional<double> loudnessLufs = -16.0;  // the whole file's loudness; none: as rendered
};

class ListeningRender {
public:
    enum class Result { Done, Cancelled, BadInput, Failed, ReadFailed };
    static constexpr int kMaxSentenceWords = 12;

    explicit ListeningRender(ISpeechSynth *speech) : _speech(speech) {}

    // Called now and then with the part done, 0..1 (negative when unknown).
    void SetProgress(std::function<void(double)> progress) { _progress = std::move(progress); }
    void SetCancel(std::function<bool()> cancel) { _cancel = std::move(cancel); }

    bool Check(const ListeningJob &job, std::string &error) const;
    Result Run(const ListeningJob &job, std::string &error);

    // The album tag: the source, its speed and effective speed.
    static std::string AlbumFor(const ListeningJob &job);
    // The file of part n (1-based) of a split output.
    static std::string PartPath(const std::string &path, int part);

    // After Run: the text the source sent (as the window's upper pane shows it)
    // and the files written.
    const QString &SentText() const { return _sent; }
    const std::vector<std::string> &Files() const { return _files; }

private:
    ISpeechSynth *_speech;
    std::function<void(double)> _progress;
    std::function<bool()> _cancel;
    QString _sent;
    std::vector<std::string> _files;
};
