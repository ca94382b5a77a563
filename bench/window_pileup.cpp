// What the window costs while a pileup plays, and whether what it records is
// what was made.
//
// 1. The window starts as main.cpp starts it, with settings in a temporary
//    file that choose PulseAudio's null sink as the sound device, and a
//    temporary Documents folder; Save to .wav file is on.
// 2. Pileup is pressed; the learner calls CQ (F1 in the pileup window's call
//    field) every three seconds. After a settling time the process's user +
//    system time and the window thread's time and context switches are taken
//    over a measured stretch, then Stop is pressed.
// 3. Printed: the share of one core (process, window thread), the window
//    thread's wake-ups per second, when the window first saw sound made, how
//    much sound the card took a second, and the run's length against the
//    frames the recording holds (the mix is made on the sound card's thread
//    and recorded on the window's: they must agree to within the fading
//    tail). The exit status is 1 when they do not, or nothing was made.
//
// Usage: bench_window_pileup [measured seconds]   (default 20)
// Needs the private PulseAudio server of scripts/pulse-env.sh (started by the
// program itself when TELVARO_PULSE is not set) and a display: the one in
// DISPLAY, e.g. an Xvfb, else Qt's offscreen platform.

#include "bench/PrivateAudioServer.h"
#include "engine/CWTransmitter.h"
#include "material/pileup/PileupRun.h"
#include "material/pileup/ui/PileupWindow.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PileupCommands.h"
#include "shell/PracticeController.h"
#include "shell/QtMessageBox.h"
#include "shell/ribbon/Ribbon.h"
#include "training/CommandIds.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/QtProfileStore.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

namespace {
using benchsupport::kSinkDescription;
constexpr int kSettleMs = 3000;
constexpr int kRateHz = 44100;

double Seconds(const rusage &u)
{
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
rusage Usage(int who)
{
    rusage u{};
    getrusage(who, &u);
    return u;
}
}  // namespace

int main(int argc, char **argv)
{
    const char *pulse = std::getenv("TELVARO_PULSE");
    if (!pulse || std::strcmp(pulse, "1") != 0)
        return benchsupport::RunInsidePrivateServer(argc > 1 ? argv[1] : "20");
    if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const int measuredMs = 1000 * std::max(5, argc > 1 ? std::atoi(argv[1]) : 20);

    QApplication qapp(argc, argv);
    QTemporaryDir home;
    const QString settingsFile = home.filePath(QStringLiteral("telvaro.ini"));
    {
        QtProfileStore store(settingsFile);
        store.WriteProfileString(settingskeys::Settings, settingskeys::SoundCard,
                                 QString::fromLatin1(kSinkDescription));
        store.WriteProfileInt(settingskeys::SoundCardSection, settingskeys::SampleRate, kRateHz);
    }
    QtMessageBox messages;
    AppPlatform platform;
    platform.messages = &messages;
    platform.settingsFile = settingsFile;
    const QString documents = home.filePath(QStringLiteral("Documents"));
    QDir().mkpath(documents);
    platform.documentsLocation = [documents] { return documents; };
    CTelvaroApp app(std::move(platform));
    if (!app.InitInstance()) {
        std::fprintf(stderr, "the window did not start\n");
        return 1;
    }
    Ribbon &ribbon = app.MainFrame()->GetRibbon();
    PracticeController &practice = app.MainFrame()->Practice();
    PileupCommands &pileup = practice.Pileup();
    practice.Session()._bSave2File = true;

    std::printf("window_pileup: a pileup through PulseAudio's null sink on the %s platform\n",
                qPrintable(QGuiApplication::platformName()));
    double cpu0 = 0, thread0 = 0;
    long switches0 = 0;
    auto wall0 = std::chrono::steady_clock::now();
    int64_t runMs = 0;
    QTimer cq;
    cq.setInterval(3000);
    QObject::connect(&cq, &QTimer::timeout, [&] {
        if (PileupWindow *w = pileup.Window()) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
            QCoreApplication::sendEvent(w->CallField(), &press);
        }
    });
    // When the card first asked for the mix, and how much it had made when the measuring began.
    const auto pressedAt = std::chrono::steady_clock::now();
    double firstSoundMs = -1;
    int64_t runMs0 = 0;
    const auto madeMs = [&pileup] {
        const auto lock = pileup.LockRun();
        const PileupRun *run = pileup.CurrentRun();
        return run ? run->NowMs() : int64_t(0);
    };
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (firstSoundMs < 0 && madeMs() > 0) {
            firstSoundMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressedAt).count();
            poll.stop();
        }
    });
    poll.start();
    QTimer::singleShot(kSettleMs, [&] {
        runMs0 = madeMs();
        cpu0 = Seconds(Usage(RUSAGE_SELF));
        const rusage t = Usage(RUSAGE_THREAD);
        thread0 = Seconds(t);
        switches0 = t.ru_nvcsw + t.ru_nivcsw;
        wall0 = std::chrono::steady_clock::now();
    });
    QTimer::singleShot(kSettleMs + measuredMs, [&] {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const rusage t = Usage(RUSAGE_THREAD);
        std::printf("measured %.1f s of the run: process %.2f %% of a core, window thread %.2f %%, %.1f context "
                    "switches per second on the window thread\n",
                    wall, 100 * (Seconds(Usage(RUSAGE_SELF)) - cpu0) / wall, 100 * (Seconds(t) - thread0) / wall,
                    double(t.ru_nvcsw + t.ru_nivcsw - switches0) / wall);
        runMs = madeMs();
        std::printf("the card %s the mix\n",
                    practice.Session().Engine().SoundCard().Device().IsPulling() ? "pulls" : "is written");
        std::printf("the window saw the card's first block %.0f ms after Pileup was pressed (it is held while the "
                    "card opens again with its quick blocks and starts asking); over the measured stretch the card "
                    "took %.3f s of sound a second\n",
                    firstSoundMs, double(runMs - runMs0) / 1000.0 / wall);
        ribbon.SendCommand(cmd::ID_BT_PILEUP);  // pressed again: Stop
    });
    QTimer::singleShot(0, [&] {
        cq.start();
        ribbon.SendCommand(cmd::ID_BT_PILEUP);  // returns when the run has ended
        cq.stop();
        QCoreApplication::quit();
    });
    QApplication::exec();

    int result = 1;
    QStringList wavs;
    for (QDirIterator it(documents, {QStringLiteral("*.wav")}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        wavs << it.next();
    if (wavs.size() == 1) {
        QFile file(wavs.front());
        file.open(QIODevice::ReadOnly);
        const QByteArray all = file.readAll();
        const int64_t frames = (all.size() - (all.indexOf("data") + 8)) / 4;
        int64_t sounding = 0;
        const auto *values = reinterpret_cast<const int16_t *>(all.constData() + all.indexOf("data") + 8);
        for (int64_t i = 0; i < frames; ++i)
            sounding += values[2 * i] != 0 ? 1 : 0;
        std::printf("the run had made %lld ms when Stop was pressed; the recording holds %lld ms, %lld ms of it "
                    "not silent\n",
                    static_cast<long long>(runMs), static_cast<long long>(frames * 1000 / kRateHz),
                    static_cast<long long>(sounding * 1000 / kRateHz));
        result = frames * 1000 / kRateHz >= runMs && sounding > 0 ? 0 : 1;
    } else {
        std::printf("no recording was made (%lld files)\n", static_cast<long long>(wavs.size()));
        result = 1;
    }
    std::printf("last log: %zu contacts; summary: %s\n", pileup.LastLog().size(), pileup.Window() ? "shown" : "none");
    app.ExitInstance(0);
    return runMs > 0 ? result : 1;
}
