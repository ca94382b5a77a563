#pragma once
// The listening files' speech and encoders (espeak-ng, libsndfile, LAME,
// libebur128, libsamplerate) as a module of their own, loaded when a
// listening file is first made: a window that never makes one never maps
// them.
//
// 1. The module (telvaro-listening.so) is looked for beside the program (a
//    build folder) and then in ../lib/telvaro from the program's folder (an
//    installed tree). It is loaded once and stays loaded.
// 2. It hands over one table of functions (Api) with the version it was
//    built for; a module of another version is refused, as is one that is
//    missing, each with a message naming the file.
// 3. Through the table: the rate a file is written at when none is asked for
//    (AudioFileSink::DefaultRateHz), the speech (EspeakSpeechSynth) and one
//    render (ListeningRender::Run with its cancel and progress functions,
//    giving back the files written).
// 4. telvaro-cw and the tests link the same code directly.

#include "engine/ISpeechSynth.h"
#include "material/ListeningRender.h"

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ListeningModule {
public:
    static constexpr int kVersion = 1;
    static constexpr const char *kEntry = "telvaro_listening_api";

    struct Render {
        std::function<bool()> cancel;
        std::function<void(double)> progress;
        std::string error;               // filled by the render
        std::vector<std::string> files;  // the files written
    };
    struct Api {
        int version = kVersion;
        int (*defaultRateHz)(const std::string &path) = nullptr;
        std::unique_ptr<ISpeechSynth> (*makeSpeech)() = nullptr;
        ListeningRender::Result (*run)(ISpeechSynth *speech, const ListeningJob &job, Render &render) = nullptr;
    };

    // The loaded module's table, or null with the reason in problem.
    static const Api *Get(QString &problem);
    // The file names tried, first to last.
    static QStringList Candidates();
};
