#include "CwOptions.h"

#include <charconv>
#include <functional>

namespace {
struct OptionSpec {
    const char *name;     // without the leading "--"
    const char *valueName;  // nullptr: a flag
    const char *help;
    std::function<std::string(CwOptions &, const std::string &)> apply;  // returns an error or ""
};

std::optional<int> ParseInt(const std::string &text)
{
    int value = 0;
    const char *end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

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

const std::vector<OptionSpec> &Specs()
{
    static const std::vector<OptionSpec> specs = {
        {"text", "TEXT", "send TEXT instead of a file or standard input",
         [](CwOptions &o, const std::string &v) -> std::string {
             o.text = v;
             return {};
         }},
        {"wpm", "N", "character speed in words per minute, 1 to 200 (default 25)",
         IntIn(&CwOptions::speedWpm, "--wpm", 1, 200)},
        {"eff", "N", "effective speed in words per minute, 1 to 200 (default: the --wpm value)",
         [](CwOptions &o, const std::string &v) -> std::string {
             const auto n = ParseInt(v);
             if (!n || *n < 1 || *n > 200)
                 return "--eff must be a whole number from 1 to 200, not '" + v + "'";
             o.speedEffWpm = *n;
             return {};
         }},
        {"tone", "HZ", "tone frequency in hertz, 1 to 10000 (default 850)",
         IntIn(&CwOptions::toneHz, "--tone", 1, 10000)},
        {"rate", "HZ", "sample rate in hertz, 8000 to 192000 (default 44100)",
         IntIn(&CwOptions::rateHz, "--rate", 8000, 192000)},
        {"wav", "FILE", "write the Morse audio to the WAV file FILE instead of playing it",
         [](CwOptions &o, const std::string &v) -> std::string {
             if (v.empty())
                 return "--wav needs a file name";
             o.wavFile = v;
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
        {"words", "FILE", "send the word file FILE once, as Send Words does", FileName(&CwOptions::wordsFile, "--words")},
        {"qso", "FILE", "send --count random lines of the QSO file FILE", FileName(&CwOptions::qsoFile, "--qso")},
        {"calls", "FILE", "send --count random callsigns from FILE (lines CALL,DATE,TIME)",
         FileName(&CwOptions::callsFile, "--calls")},
        {"count", "N", "QSO lines or callsigns to send, 1 to 100000 (default 10)",
         OptionalIntIn(&CwOptions::count, "--count", 1, 100000)},
        {"serial", "CHOICE", "key a transceiver instead of playing: CHOICE is a text of --list-ports, such as \"ttyUSB0 with RTS\"",
         [](CwOptions &o, const std::string &v) -> std::string {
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
             o.device = v;
             return {};
         }},
        {"list-devices", nullptr, "print the sound devices, one a line, and exit",
         [](CwOptions &o, const std::string &) -> std::string {
             o.listDevices = true;
             return {};
         }},
        {"help", nullptr, "show this help and exit",
         [](CwOptions &o, const std::string &) -> std::string {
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

const OptionSpec *Find(const std::string &name)
{
    for (const OptionSpec &s : Specs())
        if (name == s.name)
            return &s;
    return nullptr;
}
}  // namespace

CwParseResult ParseCwOptions(const std::vector<std::string> &args)
{
    CwParseResult result;
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (!onlyFiles && arg == "--") {
            onlyFiles = true;
            continue;
        }
        if (!onlyFiles && arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::string name = arg.substr(2);
            std::optional<std::string> value;
            if (const auto eq = name.find('='); eq != std::string::npos) {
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
    const CwOptions &o = result.options;
    const int sources = !!o.text + !!o.inputFile + !!o.lesson + !!o.wordsFile + !!o.qsoFile + !!o.callsFile;
    if (o.text && o.inputFile)
        result.error = "give either --text or a file, not both";
    else if (sources > 1)
        result.error = "give one source: --text, a file, --lesson, --words, --qso or --calls";
    else if ((o.charMode || o.minutes) && !o.lesson)
        result.error = "--order and --minutes belong to --lesson";
    else if (o.count && !o.qsoFile && !o.callsFile)
        result.error = "--count belongs to --qso and --calls";
    else if (result.options.serialChoice && result.options.wavFile)
        result.error = "give either --serial or --wav, not both";
    else if (result.options.device && (result.options.wavFile || result.options.serialChoice))
        result.error = "--device plays on the sound card; it goes with neither --wav nor --serial";
    return result;
}

std::string CwUsage()
{
    std::string usage =
        "Usage: telvaro-cw [options] [FILE]\n"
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
        left.resize(std::max<std::size_t>(left.size() + 2, 18), ' ');
        usage += left + s.help + "\n";
    }
    usage +=
        "\nWithout --wav or --serial the text is played on the sound card in real time.\n"
        "With --wav the file holds exactly the samples of the Morse audio (16-bit\n"
        "stereo PCM); it is rendered faster than real time and written only when\n"
        "complete. Bad arguments exit with status 2.\n";
    return usage;
}
