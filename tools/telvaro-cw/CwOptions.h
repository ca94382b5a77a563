#pragma once
// The command line of telvaro-cw.
//
// 1. Each option is one row of a table: its name, whether it takes a value,
//    its help line and the function that stores the value; adding an option is
//    adding a row (and a field to CwOptions).
// 2. ParseCwOptions walks the arguments ("--name value", "--name=value", one
//    file argument or "-" for standard input) and checks every value; the
//    first fault is returned as a one-line message. Numbers are decimal.

#include "engine/BandConditionsSettings.h"

#include <optional>
#include <string>
#include <vector>

struct CwOptions {
    int speedWpm = 25;
    std::optional<int> speedEffWpm;  // default: speedWpm
    int toneHz = 850;
    int rateHz = 44100;
    bool rateGiven = false;                   // --rate was given
    bool standardSpacing = false;             // --standard-spacing: PARIS gaps (3 and 7 dots)
    std::optional<std::string> text;          // --text
    std::optional<std::string> inputFile;     // file argument; "-" is standard input
    std::optional<std::string> wavFile;       // --wav
    std::optional<std::string> serialChoice;  // --serial: a Tranceiver list text
    bool listPorts = false;                   // --list-ports
    std::optional<std::string> device;        // --device; default: the first sound device
    bool listDevices = false;                 // --list-devices
    bool help = false;
    bool version = false;  // --version

    // The learner's recorded progress (the window's Compare Text results).
    bool progress = false;                      // --progress
    std::optional<std::string> exportProgress;  // --export-progress FILE, "-" for standard output
    std::optional<std::string> exportAnswers;   // --export-answers FILE, "-" for standard output

    // The window's other practice sources (at most one source in all).
    std::optional<int> lesson;                // --lesson N, 1..49
    std::optional<int> charMode;              // --order: 0 KOCH, 1 MFJ (default KOCH)
    std::optional<int> minutes;               // --minutes (default 5)
    std::optional<std::string> wordsFile;     // --words
    std::optional<std::string> wordListFile;  // --word-list (--out only): one item per line
    std::optional<std::string> qsoFile;       // --qso
    std::optional<std::string> callsFile;     // --calls
    std::optional<int> count;                 // --count (default 10)

    // Listening files (--out): format by extension, answers, ladder, parts.
    std::optional<std::string> outFile;  // --out
    std::optional<int> quality;          // --quality 0..10
    std::optional<int> bitrateKbps;      // --bitrate
    std::optional<std::string> answers;  // --answers none|spoken|repeat
    std::optional<double> answerDelayS;  // --answer-delay
    std::optional<double> loudnessLufs;  // --loudness LUFS
    bool loudnessOff = false;            // --loudness off
    bool phonetic = false;               // --phonetic
    std::optional<std::string> voice;    // --voice
    std::optional<int> speechWpm;        // --speech-wpm
    std::vector<int> ladderWpm;          // --ladder
    std::optional<int> splitMinutes;     // --split-minutes
    bool quiet = false;                  // --quiet

    // A scripted minute of a pileup (--pileup-demo FILE.wav), its callers'
    // number (--activity) and the learner's call (--my-call); --calls gives
    // the callers' callsigns, --seed the run.
    std::optional<std::string> pileupDemo;
    std::optional<int> activity;
    std::optional<std::string> myCall;

    // Band conditions: --snr, --qsb, --qrm, --qrn, --jitter, --weight, --seed.
    BandConditionsSettings conditions;
    double volumeDb = 0;  // --volume DB, -40 to 0: of everything played or written

    int EffectiveWpm() const { return speedEffWpm.value_or(speedWpm); }
    bool HasPracticeSource() const { return !pileupDemo && (lesson || wordsFile || qsoFile || callsFile); }
};

struct CwParseResult {
    CwOptions options;
    std::string error;  // empty when the command line is valid
    bool ok() const { return error.empty(); }
};

CwParseResult ParseCwOptions(const std::vector<std::string> &args);
// The --help text.
std::string CwUsage();
