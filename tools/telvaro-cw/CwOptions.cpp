/*
 * Turns the command line of telvaro-cw into a CwOptions or one error message, and builds the help
 * text. Both work from a single table, in which each option has its name, its help and a function
 * that checks the value and stores it. Parsing takes two steps: the arguments are read from left
 * to right, each option checked by itself, and then the options are checked against each other.
 * The first error ends the reading, and the options stored up to then stay in the result, so the
 * caller must look at the error before using them. Nothing is opened, played or written here.
 */
#include "CwOptions.h"

#include "engine/OutputVolume.h"
#include "material/QuotedLine.h"
#include "material/pileup/CallList.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {
// One row of the option table. The parser uses the name, whether there is a value name, and apply;
// the help text uses the first three fields, so a new row is both accepted and documented.
struct OptionSpec {
    const char *name;       // without the leading "--"
    const char *valueName;  // nullptr: a flag
    const char *help;
    // Called once for each time the option is given. A flag receives an empty string, which it
    // ignores. On an error the functions in the table leave their setting as it was.
    std::function<std::string(CwOptions &, const std::string &)> apply;  // returns an error or ""
};

// Accepts only a text that is a whole number from its first character to its last. "12x" stops at
// the x and is refused, "+5" and " 5" do not start with a digit or minus, and a number too large
// for int comes back as an error from from_chars. "-5" is accepted, so the range is left to the
// caller.
std::optional<int> ParseInt(const std::string &text)
{
    int value = 0;
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars reports success as soon as a number starts the text, so the end pointer must be
    // compared too.
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

// A decimal number, such as 1.5 or -3: no hexadecimal, no exponent, no
// leading blank or plus sign.
std::optional<double> ParseDouble(const std::string &text)
{
    double value = 0;
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    // from_chars also reads "inf" and "nan". A NaN has to be stopped here: it is neither below a
    // low limit nor above a high one, so the range checks of the callers would let it through. In
    // "1e3" the fixed format stops at the e, and the end pointer then refuses it.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A number of a band condition, from low to high; on success it is stored and
// its condition switched on.
std::function<std::string(CwOptions &, const std::string &)>
ConditionIn(const char *what, double low, double high,
            const std::function<void(BandConditionsSettings &, double)> &store)
{
    // The closure outlives this call, so it copies what it uses: store is copied as a whole
    // although it came by reference, but of what only the pointer is copied. The caller must
    // therefore pass a string literal or other text that lasts as long as the table.
    return [=](CwOptions &o, const std::string &v) -> std::string {
        const auto x = ParseDouble(v);
        if (!x || *x < low || *x > high) {
            char range[64];
            // %g writes the limits without trailing zeros, "0.1 to 6000", where std::to_string
            // would give 0.100000 and 6000.000000.
            std::snprintf(range, sizeof range, "%g to %g", low, high);
            return std::string(what) + " must be a number from " + range + ", not '" + v + "'";
        }
        store(o.conditions, *x);
        return {};
    };
}

// Makes the apply function of a whole-number option whose field is an optional. An empty field
// means that the option was not given, which the checks at the end of ParseCwOptions rely on:
// "--minutes 0" stores 0 and still counts as given. Both limits are allowed values.
std::function<std::string(CwOptions &, const std::string &)> OptionalIntIn(std::optional<int> CwOptions::*field,
                                                                           const char *what, int low, int high)
{
    return [=](CwOptions &o, const std::string &v) -> std::string {
        const auto n = ParseInt(v);
        if (!n || *n < low || *n > high)
            return std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not '" + v + "'";
        o.*field = *n;
        return {};
    };
}

// Makes the apply function of an option that names a file. Only an empty name is refused, as
// "--out=" would give; whether the file exists or can be written is not looked at here. "-" passes
// as a name like any other.
std::function<std::string(CwOptions &, const std::string &)> FileName(std::optional<std::string> CwOptions::*field,
                                                                      const char *what)
{
    return [=](CwOptions &o, const std::string &v) -> std::string {
        if (v.empty())
            return std::string(what) + " needs a file name";
        o.*field = v;
        return {};
    };
}

// Like OptionalIntIn but for a plain int that already holds its default. Afterwards nothing shows
// whether the option was given, so an option that needs to know this has to record it separately,
// as --rate does.
std::function<std::string(CwOptions &, const std::string &)> IntIn(int CwOptions::*field, const char *what, int low,
                                                                   int high)
{
    return [=](CwOptions &o, const std::string &v) -> std::string {
        const auto n = ParseInt(v);
        if (!n || *n < low || *n > high)
            return std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high) + ", not '" + v + "'";
        o.*field = *n;
        return {};
    };
}

// The table is built on the first call and kept until the program ends, so pointers to its rows
// stay valid. The order of the rows is the order of the help. Limits and defaults in the help
// strings are plain text: a change to a check must be made there as well.
const std::vector<OptionSpec> &Specs()
{
    static const std::vector<OptionSpec> specs = {
        {"text", "TEXT", "send TEXT instead of a file or standard input",
         [](CwOptions &o, const std::string &v) -> std::string {
             // An empty text is accepted: "--text=" stores an empty string, which still counts as
             // a source in the checks at the end of ParseCwOptions.
             o.text = v;
             return {};
         }},
        {"wpm", "N", "character speed in words per minute, 1 to 200 (default 25)",
         IntIn(&CwOptions::speedWpm, "--wpm", 1, 200)},
        {"eff", "N", "effective speed in words per minute, 1 to 200 (default: the --wpm value)",
         [](CwOptions &o, const std::string &v) -> std::string {
             // Only the range is checked, not the relation to --wpm: the options are applied in
             // the order given, so --wpm may still follow.
             const auto n = ParseInt(v);
             if (!n || *n < 1 || *n > 200)
                 return "--eff must be a whole number from 1 to 200, not '" + v + "'";
             o.speedEffWpm = *n;
             return {};
         }},
        {"standard-spacing", nullptr,
         "gaps of 3 dots between characters and 7 between words (PARIS), stretched as Farnsworth timing does "
         "when --eff is lower; default: 5 and 12 dots at equal speeds",
         [](CwOptions &o, const std::string &) -> std::string {
             o.standardSpacing = true;
             return {};
         }},
        {"tone", "HZ", "tone frequency in hertz, 1 to 10000 (default 850)",
         IntIn(&CwOptions::toneHz, "--tone", 1, 10000)},
        {"rate", "HZ",
         "sample rate in hertz, 8000 to 192000 (default 44100; for --out the format's own: "
         "48000 for Opus)",
         [](CwOptions &o, const std::string &v) -> std::string {
             // The check of IntIn is built and called on the spot, since rateHz has a default and
             // cannot show by itself that a rate was asked for. rateGiven keeps that apart, so a
             // given 44100 differs from the default 44100.
             std::string error = IntIn(&CwOptions::rateHz, "--rate", 8000, 192000)(o, v);
             o.rateGiven = error.empty();
             return error;
         }},
        {"wav", "FILE", "write the Morse audio to the WAV file FILE instead of playing it",
         [](CwOptions &o, const std::string &v) -> std::string {
             if (v.empty())
                 return "--wav needs a file name";
             o.wavFile = v;
             return {};
         }},
        {"out", "FILE",
         "write a listening file FILE whose format the name gives: .wav, .flac, .ogg (Vorbis), .opus or .mp3",
         FileName(&CwOptions::outFile, "--out")},
        {"pileup-demo", "FILE",
         "write a scripted minute of a pileup (CQ, callers, one contact worked) to the WAV file FILE",
         FileName(&CwOptions::pileupDemo, "--pileup-demo")},
        {"activity", "N", "stations answering a CQ in --pileup-demo, 1 to 10 (default 3)",
         OptionalIntIn(&CwOptions::activity, "--activity", 1, 10)},
        {"my-call", "CALL", "the learner's callsign in --pileup-demo (default TEST)",
         [](CwOptions &o, const std::string &v) -> std::string {
             // The check sees a copy in upper case, so a callsign in small letters passes, but it
             // is stored below as typed.
             if (!calllist::IsUsableMyCall(QString::fromStdString(v).toUpper()))
                 return "--my-call must be 1 to 12 letters, digits or '/' (each '/' between two parts), not '" +
                        quotedline::Readable(QString::fromLocal8Bit(v.c_str())).toStdString() + "'";
             o.myCall = v;
             return {};
         }},
        {"quality", "0..10", "encoder quality of --out, 10 best (default: the format's own)",
         OptionalIntIn(&CwOptions::quality, "--quality", 0, 10)},
        {"bitrate", "KBPS",
         "a constant bit rate for an MP3 --out, 8 to 320 kbps, instead of a variable one by --quality",
         OptionalIntIn(&CwOptions::bitrateKbps, "--bitrate", 8, 320)},
        {"answers", "none|spoken|repeat",
         "after each item of --out: nothing (default), the item spoken, or the item sent again",
         [](CwOptions &o, const std::string &v) -> std::string {
             if (v != "none" && v != "spoken" && v != "repeat")
                 return "--answers must be none, spoken or repeat, not '" + v + "'";
             o.answers = v;
             return {};
         }},
        {"answer-delay", "SECONDS", "pause before each answer and after it, 0 to 60 (default 1.5)",
         [](CwOptions &o, const std::string &v) -> std::string {
             const auto x = ParseDouble(v);
             if (!x || *x < 0 || *x > 60)
                 return "--answer-delay must be a number of seconds from 0 to 60, not '" + v + "'";
             o.answerDelayS = *x;
             return {};
         }},
        {"loudness", "LUFS|off",
         "loudness of the whole --out file, -40 to -5 LUFS (default -16), or off: the Morse at "
         "full scale (less 1 dB in compressed files)",
         [](CwOptions &o, const std::string &v) -> std::string {
             // "off" leaves a number given earlier in loudnessLufs, so loudnessOff has to be
             // looked at first. A number given after "off" clears the flag again, which makes the
             // later of the two options count.
             if (v == "off") {
                 o.loudnessOff = true;
                 return {};
             }
             const auto x = ParseDouble(v);
             if (!x || *x < -40 || *x > -5)
                 return "--loudness must be a number of LUFS from -40 to -5, or off, not '" + v + "'";
             o.loudnessLufs = *x;
             o.loudnessOff = false;
             return {};
         }},
        {"phonetic", nullptr, "speak letters by the phonetic alphabet (Kilo, Mike)",
         [](CwOptions &o, const std::string &) -> std::string {
             o.phonetic = true;
             return {};
         }},
        {"voice", "NAME", "espeak-ng voice of the spoken answers (default en)",
         [](CwOptions &o, const std::string &v) -> std::string {
             if (v.empty())
                 return "--voice needs a voice name";
             o.voice = v;
             return {};
         }},
        {"speech-wpm", "N", "speaking speed of the answers in words per minute, 80 to 450 (default 150)",
         OptionalIntIn(&CwOptions::speechWpm, "--speech-wpm", 80, 450)},
        {"ladder", "N,N,...",
         "send each item at each of these speeds in turn (1 to 200 WPM; instead of --wpm), then its answer",
         [](CwOptions &o, const std::string &v) -> std::string {
             std::vector<int> steps;
             std::size_t at = 0;
             for (;;) {
                 const std::size_t comma = v.find(',', at);
                 // Takes the piece from at up to the next comma, or to the end. In "20,25,30" the
                 // commas at 2 and 5 give 20 and 25, and the last piece gives 30. An empty piece
                 // is no number, so "20,,30" and "20," are both refused; for the latter at equals
                 // the length, where substr still gives an empty string.
                 const auto n = ParseInt(v.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
                 if (!n || *n < 1 || *n > 200)
                     return "--ladder must be speeds from 1 to 200 separated by commas, such as 20,25,30, not '" + v +
                            "'";
                 steps.push_back(*n);
                 if (comma == std::string::npos)
                     break;
                 at = comma + 1;
             }
             if (steps.size() > 20)
                 return "--ladder takes at most 20 speeds";
             // Stored only when every speed has passed, so a refused list changes nothing. A
             // second --ladder replaces the first and does not add to it.
             o.ladderWpm = steps;
             return {};
         }},
        {"split-minutes", "N", "cut --out into numbered files of about N minutes, 1 to 600, at item boundaries",
         OptionalIntIn(&CwOptions::splitMinutes, "--split-minutes", 1, 600)},
        {"quiet", nullptr, "show no progress bar while writing --out",
         [](CwOptions &o, const std::string &) -> std::string {
             o.quiet = true;
             return {};
         }},
        {"lesson", "N", "send lesson N of random characters: 1 to 39 regular, 40 to 49 special",
         OptionalIntIn(&CwOptions::lesson, "--lesson", 1, 49)},
        {"order", "koch|mfj", "character order of the regular lessons (default koch)",
         [](CwOptions &o, const std::string &v) -> std::string {
             if (v != "koch" && v != "mfj")
                 return "--order must be koch or mfj, not '" + v + "'";
             o.charMode = v == "mfj" ? 1 : 0;
             return {};
         }},
        {"minutes", "M", "length of the lesson in minutes, 0 to 600 (default 5)",
         OptionalIntIn(&CwOptions::minutes, "--minutes", 0, 600)},
        {"words", "FILE", "send the word file FILE once, as Send Words does",
         FileName(&CwOptions::wordsFile, "--words")},
        {"word-list", "FILE",
         "for --out: the list FILE, one item (a word or a few) per line, in file order; "
         "blank lines are skipped",
         FileName(&CwOptions::wordListFile, "--word-list")},
        {"qso", "FILE", "send --count random lines of the QSO file FILE", FileName(&CwOptions::qsoFile, "--qso")},
        {"calls", "FILE",
         "send --count random callsigns from FILE (lines CALL,DATE,TIME); with --pileup-demo, the callers "
         "from a call list (one call a line, # comments)",
         FileName(&CwOptions::callsFile, "--calls")},
        {"count", "N", "QSO lines or callsigns to send, 1 to 100000 (default 10)",
         OptionalIntIn(&CwOptions::count, "--count", 1, 100000)},
        {"serial", "CHOICE",
         "key a transceiver instead of playing: CHOICE is a text of --list-ports, such as \"ttyUSB0 with RTS\"",
         [](CwOptions &o, const std::string &v) -> std::string {
             // Stored without a look at the machine's ports: a choice that matches none of them is
             // not noticed during parsing.
             o.serialChoice = v;
             return {};
         }},
        {"list-ports", nullptr, "list the transceiver choices of this machine's serial ports and exit",
         [](CwOptions &o, const std::string &) -> std::string {
             o.listPorts = true;
             return {};
         }},
        {"device", "NAME", "play through the sound device NAME (default: the first one)",
         [](CwOptions &o, const std::string &v) -> std::string {
             // As with --serial, the name is taken as it is and not compared with the devices
             // present.
             o.device = v;
             return {};
         }},
        {"list-devices", nullptr, "print the sound devices, one a line, and exit",
         [](CwOptions &o, const std::string &) -> std::string {
             o.listDevices = true;
             return {};
         }},
        {"progress", nullptr,
         "print the recorded progress: per lesson or source the sessions, last and best accuracy, "
         "and per character its accuracy and commonest confusion; then exit",
         [](CwOptions &o, const std::string &) -> std::string {
             o.progress = true;
             return {};
         }},
        {"export-progress", "FILE",
         "write every recorded session as CSV to FILE (\"-\" for standard output), one row per session in "
         "time order; then exit",
         FileName(&CwOptions::exportProgress, "--export-progress")},
        {"export-answers", "FILE",
         "write every recorded Instant Recognition answer as CSV to FILE (\"-\" for standard output), one row per "
         "answer in time order: answered_at,source,lesson,item,typed,correct,response_ms; then exit",
         FileName(&CwOptions::exportAnswers, "--export-answers")},
        {"volume", "DB",
         "the volume of everything played or written, DB decibels of full scale, -40 to 0 (default 0: as ever)",
         [](CwOptions &o, const std::string &v) -> std::string {
             // The limits are constants of outputvolume, while the message and the help spell out
             // -40 and 0. If a constant changes, both texts must follow.
             const auto x = ParseDouble(v);
             if (!x || *x < outputvolume::kMinDb || *x > outputvolume::kMaxDb)
                 return "--volume must be a number from -40 to 0, not '" + v + "'";
             o.volumeDb = *x;
             return {};
         }},
        {"snr", "DB",
         "band noise at a signal-to-noise ratio of DB decibels, -20 to 60 (tone power while keyed over "
         "the noise in the 500 Hz around it)",
         ConditionIn("--snr", -20, 60,
                     [](BandConditionsSettings &c, double x) {
                         // The noise needs a switch of its own because no ratio can mean "off": 0
                         // dB and negative values are valid requests.
                         c.noise = true;
                         c.snrDb = x;
                     })},
        {"qsb", "DEPTH_DB[:PERIOD_S]",
         "fading of the signal by up to DEPTH_DB decibels (0.5 to 60), one fade about every "
         "PERIOD_S seconds (1 to 600, default 10)",
         [](CwOptions &o, const std::string &v) -> std::string {
             // Without a colon, find gives npos, substr then takes the whole value as the depth,
             // and the period is 10. "20:5" is a depth of 20 and a period of 5. "20:" and ":5" are
             // refused for their empty half, and "20:5:1" because "5:1" is not a number.
             const std::size_t colon = v.find(':');
             const auto depth = ParseDouble(v.substr(0, colon));
             const auto period =
                 colon == std::string::npos ? std::optional<double>(10.0) : ParseDouble(v.substr(colon + 1));
             if (!depth || *depth < 0.5 || *depth > 60 || !period || *period < 1 || *period > 600)
                 return "--qsb must be DEPTH_DB (0.5 to 60) or DEPTH_DB:PERIOD_S (period 1 to 600), not '" + v + "'";
             // Both numbers have been checked by now, so a good depth with a bad period leaves the
             // fading untouched.
             o.conditions.qsbDepthDb = *depth;
             o.conditions.qsbPeriodS = *period;
             return {};
         }},
        {"qrm", nullptr, "a weaker station a few hundred hertz away, sending calls and words at its own speed",
         [](CwOptions &o, const std::string &) -> std::string {
             o.conditions.qrm = true;
             return {};
         }},
        {"qrn", "PER_MINUTE", "static crashes, PER_MINUTE of them on average (0.1 to 6000)",
         ConditionIn("--qrn", 0.1, 6000, [](BandConditionsSettings &c, double x) { c.qrnPerMinute = x; })},
        {"jitter", "PERCENT", "an uneven hand: every element and gap spread by PERCENT of a dot (0 to 50)",
         ConditionIn("--jitter", 0, 50, [](BandConditionsSettings &c, double x) { c.jitterPercent = x; })},
        {"weight", "RATIO", "dashes of RATIO dots (2 to 5; standard 3)",
         ConditionIn("--weight", 2, 5, [](BandConditionsSettings &c, double x) { c.weight = x; })},
        {"seed", "N", "start the band conditions and the hand from seed N, so the same options give the same audio",
         [](CwOptions &o, const std::string &v) -> std::string {
             // Read apart from ParseInt because a seed may use all 64 bits, far beyond an int. For
             // an unsigned type from_chars takes no minus sign, so "-1" is refused and does not
             // wrap round to a huge number.
             uint64_t n = 0;
             const auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
             if (v.empty() || ec != std::errc() || ptr != v.data() + v.size())
                 return "--seed must be a whole number from 0 to 18446744073709551615, not '" + v + "'";
             o.conditions.seed = n;
             return {};
         }},
        {"help", nullptr, "show this help and exit",
         [](CwOptions &o, const std::string &) -> std::string {
             // Only notes the request. Reading goes on, so a bad option after --help still sets an
             // error, and the caller decides which of the two to act on.
             o.help = true;
             return {};
         }},
        {"version", nullptr, "print the version and exit",
         [](CwOptions &o, const std::string &) -> std::string {
             o.version = true;
             return {};
         }},
    };
    return specs;
}

// Compares whole names, so a shortened option such as --vol is unknown. The result points into the
// lasting table of Specs and is nullptr when no row has the name.
const OptionSpec *Find(const std::string &name)
{
    for (const OptionSpec &s : Specs())
        if (name == s.name)
            return &s;
    return nullptr;
}
}  // namespace

// Expects the arguments without the program's name, as the first element is read like the rest. An
// option given twice is applied twice, so for a plain value the later one counts. The result can
// hold both options and an error.
CwParseResult ParseCwOptions(const std::vector<std::string> &args)
{
    CwParseResult result;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // After a lone "--" the rest are file names even if they start with a dash, so "--
        // -cq.txt" reads the file -cq.txt.
        if (!onlyFiles && arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (!onlyFiles && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::string name = arg.substr(2);
            std::optional<std::string> value;
            // Only the first equals sign separates, so "--text=A=B" sends A=B. "--wav=" gives a
            // value that is present but empty, which differs from no value: it does not take the
            // next argument but goes to apply to be judged.
            if (const auto eq = name.find('='); eq != std::string::npos) {
                // The value must be copied out before the name is cut short, as both come from the
                // same string.
                value = name.substr(eq + 1);
                name.resize(eq);
            }
            const OptionSpec *optionDef = Find(name);
            if (!optionDef) {
                result.error = "unknown option --" + name + " (see --help)";
                return result;
            }
            if (optionDef->valueName && !value) {
                if (i + 1 >= args.size()) {
                    result.error = "--" + name + " needs a value " + optionDef->valueName;
                    return result;
                }
                // The next argument is taken whatever it looks like, and the index moves past it.
                // This is what lets "--snr -5" work; it also means that "--text --wpm" sends the
                // text "--wpm".
                value = args[++i];
            } else if (!optionDef->valueName && value) {
                result.error = "--" + name + " takes no value";
                return result;
            }
            result.error = optionDef->apply(result.options, value.value_or(std::string()));
            if (!result.ok())
                return result;
            continue;
        }
        // A single dash falls through and is stored as the input file, the usual sign for standard
        // input. Any other argument with one leading dash is refused as an option, so a negative
        // number can only stand as the value of one.
        if (!onlyFiles && arg.size() > 1 && arg[0] == '-' && arg != "-") {
            result.error = "unknown option " + arg + " (see --help)";
            return result;
        }
        if (result.options.inputFile) {
            result.error = "only one text file can be given";
            return result;
        }
        result.options.inputFile = arg;
    }
    // From here on the options are checked against each other. This waits until all are read, so
    // that their order on the command line makes no difference: --minutes may come before
    // --lesson.
    const CwOptions &o = result.options;
    // Each !! turns "was given" into 0 or 1, so the sum counts the sources. What a source holds
    // plays no part.
    const int sources =
        !!o.text + !!o.inputFile + !!o.lesson + !!o.wordsFile + !!o.wordListFile + !!o.qsoFile + !!o.callsFile;
    // The first rule that applies sets the message, so the order matters: --text with a file gets
    // its own message before the general one about several sources. --calls is missing from this
    // condition because the demo can take its callers from a call list, while --count stays
    // forbidden even then.
    if (o.pileupDemo && (o.text || o.inputFile || o.lesson || o.wordsFile || o.wordListFile || o.qsoFile || o.wavFile ||
                         o.outFile || o.serialChoice || o.device || o.count))
        result.error = "--pileup-demo writes its own file; besides it give only --calls, --activity, --my-call, "
                       "--wpm, --tone, --rate and the band conditions";
    else if ((o.activity || o.myCall) && !o.pileupDemo)
        result.error = "--activity and --my-call belong to --pileup-demo";
    else if (o.text && o.inputFile)
        result.error = "give either --text or a file, not both";
    else if (sources > 1)
        result.error = "give one source: --text, a file, --lesson, --words, --word-list, --qso or --calls";
    else if (o.wordListFile && !o.outFile)
        result.error = "--word-list belongs to --out";
    else if ((o.charMode || o.minutes) && !o.lesson)
        result.error = "--order and --minutes belong to --lesson";
    else if (o.count && !o.qsoFile && !o.callsFile)
        result.error = "--count belongs to --qso and --calls";
    else if ((o.progress || o.exportProgress || o.exportAnswers) && (sources > 0 || o.wavFile || o.serialChoice))
        result.error = "--progress, --export-progress and --export-answers send nothing; give them without a source, "
                       "--wav or --serial";
    else if (o.exportProgress && o.exportAnswers && *o.exportProgress == "-" && *o.exportAnswers == "-")
        result.error = "--export-progress and --export-answers cannot both write to standard output";
    else if (result.options.serialChoice && result.options.wavFile)
        result.error = "give either --serial or --wav, not both";
    else if (o.outFile && (o.wavFile || o.serialChoice || o.device))
        result.error = "--out writes a file; it goes with neither --wav, --serial nor --device";
    else if (!o.outFile &&
             (o.quality || o.bitrateKbps || o.answers || o.answerDelayS || o.loudnessLufs || o.loudnessOff ||
              o.phonetic || o.voice || o.speechWpm || !o.ladderWpm.empty() || o.splitMinutes || o.quiet))
        result.error =
            "--quality, --bitrate, --answers, --answer-delay, --loudness, --phonetic, --voice, --speech-wpm, --ladder, "
            "--split-minutes and --quiet belong to --out";
    else if (result.options.device && (result.options.wavFile || result.options.serialChoice))
        result.error = "--device plays on the sound card; it goes with neither --wav nor --serial";
    // With no rule broken the error is still empty, which is what marks success.
    return result;
}

// The list of options comes from the table, but the paragraphs before and after it are written by
// hand and must be kept in step with what the program does.
std::string CwUsage()
{
    std::string usage = "Usage: telvaro-cw [options] [FILE]\n"
                        "Sends practice text as Morse code. The text comes from --text, from FILE,\n"
                        "or from standard input (FILE omitted or \"-\"). Every character is sent as it\n"
                        "stands (letters in either case); a space and every line end are word pauses;\n"
                        "an empty line ends the text. Characters without a Morse code are skipped.\n"
                        "Instead of a text, --lesson, --words, --qso or --calls sends the practice\n"
                        "material of the window the way the window sends it, and prints the sent text.\n"
                        "\nOptions:\n";
    for (const OptionSpec &s : Specs()) {
        std::string left = std::string("  --") + s.name;
        if (s.valueName)
            left += std::string(" ") + s.valueName;
        // Pads the left column to 18 characters, or to two blanks after a longer entry. "  --wpm
        // N" has 9 characters and grows to 18; "  --standard-spacing" has 20 and becomes 22, so
        // its help starts further right but never touches the name.
        left.resize(std::max<std::size_t>(left.size() + 2, 18), ' ');
        usage += left + s.help + "\n";
    }
    // --score is described only in this closing text. It has no row in the table, so
    // ParseCwOptions would refuse it as an unknown option; it has to be dealt with before the
    // arguments get there.
    usage += "\nWithout --wav or --serial the text is played on the sound card in real time.\n"
             "With --wav the file holds exactly the samples of the Morse audio (16-bit\n"
             "stereo PCM); it is rendered faster than real time and written only when\n"
             "complete; a device or FIFO is written into, never replaced, and a read-only\n"
             "file is refused. Every file telvaro-cw writes (--wav, --out, --pileup-demo,\n"
             "the exports) follows these rules, and a work file left by a killed run is\n"
             "removed by the next run writing into the same folder.\n"
             "\nExit status: 0 when done; 2 when the command is refused before any work\n"
             "begins (bad arguments, a missing voice, a --serial port that cannot be\n"
             "opened, nothing to send, an output or data file that cannot be used); 1 for\n"
             "a failure once work has begun (a read error in the text, a full disk, a file\n"
             "too long for its format, the sound device or the serial port lost, an audio\n"
             "server that stops answering). No partial output file is left either way.\n"
             "\nWith --out the practice becomes a listening file of the format its name gives.\n"
             "Each item (a group, word or callsign; a QSO line or a sentence) can be\n"
             "followed, after --answer-delay, by its answer: spoken by espeak-ng\n"
             "(--answers spoken) or sent again (--answers repeat). The file is written\n"
             "under a temporary name and renamed when complete; on a terminal a progress\n"
             "bar shows the part done and the time left.\n"
             "\nBand conditions are off unless asked for; each of --snr, --qsb, --qrm, --qrn,\n"
             "--jitter and --weight switches on its own condition only. Noise, fading,\n"
             "interference and static are heard on the sound card and recorded with --wav\n"
             "alike; jitter and weight change the timing and so apply to --serial too.\n"
             "\n  telvaro-cw --score SENT_FILE COPY_FILE\n"
             "scores a copy made elsewhere against the sent text (both UTF-8, a trailing\n"
             "line break ignored): the positional score of Compare Text, the aligned score,\n"
             "then one line per sent character or extra typed character. Each file may\n"
             "hold up to 1,000,000 characters.\n";
    return usage;
}
