// A lesson on the real sound device whose audio server is killed (or frozen)
// while it plays: an audio server of this test's own (PulseAudio with a null sink, in
// a runtime folder of its own), started and killed by its process id, so no
// other program's server is touched. The lesson must end within a second of
// the kill with one message and leave no session behind; the next start
// plays again on a server started anew.

#include "engine/CWTransmitter.h"
#include "engine/SdlAudioDevice.h"
#include "support/FakeClock.h"
#include "support/FakePracticeView.h"
#include "support/MemoryProfileStore.h"
#include "support/RecordingMessageBox.h"
#include "support/RecordingSerialLine.h"
#include "support/TestEnvironment.h"
#include "training/AnswerComparison.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// One PulseAudio server in a folder of its own; this process talks only to it.
class OwnAudioServer {
public:
    explicit OwnAudioServer(const QString &folder) : _folder(folder)
    {
        QDir().mkpath(RuntimePath());
        QDir().mkpath(_folder + QStringLiteral("/state"));
        setenv("XDG_RUNTIME_DIR", _folder.toLocal8Bit().constData(), 1);
        setenv("PULSE_RUNTIME_PATH", RuntimePath().toLocal8Bit().constData(), 1);
        setenv("PULSE_STATE_PATH", (_folder + QStringLiteral("/state")).toLocal8Bit().constData(), 1);
        setenv("PULSE_SERVER", (QStringLiteral("unix:") + SocketPath()).toLocal8Bit().constData(), 1);
        setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    }
    ~OwnAudioServer() { Kill(); }

    bool Start()
    {
        Kill();
        QFile::remove(SocketPath());
        const QByteArray log =
            (QStringLiteral("--log-target=file:") + _folder + QStringLiteral("/pulse.log")).toLocal8Bit();
        std::vector<QByteArray> args{"pulseaudio",
                                     "--daemonize=no",
                                     "--exit-idle-time=-1",
                                     "--disallow-exit",
                                     "-n",
                                     log,
                                     "--load=module-native-protocol-unix",
                                     "--load=module-null-sink sink_name=lost_null "
                                     "sink_properties=device.description=Lost_Null_Sink"};
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "pulseaudio", nullptr, nullptr, argv.data(), environ) != 0)
            return false;
        _pid = pid;
        const auto until = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < until) {
            int status = 0;
            if (waitpid(_pid, &status, WNOHANG) == _pid) {
                _pid = 0;
                return false;
            }
            if (QFileInfo::exists(SocketPath())) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));  // modules loaded
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    // SIGSTOP and SIGCONT to the one server this object started: a frozen server.
    void Freeze(bool frozen)
    {
        if (_pid > 0)
            ::kill(_pid, frozen ? SIGSTOP : SIGCONT);
    }
    // SIGKILL to the one server this object started.
    void Kill()
    {
        if (_pid <= 0)
            return;
        ::kill(_pid, SIGKILL);
        ::kill(_pid, SIGCONT);
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = 0;
    }

private:
    QString RuntimePath() const { return _folder + QStringLiteral("/pulse"); }
    QString SocketPath() const { return RuntimePath() + QStringLiteral("/native"); }

    QString _folder;
    pid_t _pid = 0;
};

TEST(PracticeSessionAudioServer, ALessonWhoseServerIsKilledEndsWithinASecondAndIsNotRecorded)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "pulseaudio is not installed";
    testenv::EnterTestMode();
    enum class Fault { Killed, KilledAndRestarted, Frozen };
    const struct {
        const char *name;
        Fault fault;
        double noticedWithinS;  // after the fault
    } kCases[] = {
        {"killed", Fault::Killed, 1.0},
        {"killed and restarted", Fault::KilledAndRestarted, 1.0},
        // A frozen server is told from a slow one by the device's own watch:
        // the sound queued (a character and the lead, 1.1 s at most here)
        // plus a second, and a look at the device at most 250 ms later.
        {"frozen", Fault::Frozen, 3.0},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        OwnAudioServer server(folder.path());
        ASSERT_TRUE(server.Start()) << "the test's own audio server did not start";

        RecordingSerialLine::Log serial;
        FakeClock serialClock;
        RecordingMessageBox messages;
        messages.answer = IMessageBox::Yes;
        CWTransmitter engine(std::make_unique<SdlAudioDevice>(),
                             std::make_unique<RecordingSerialLine>(&serial, &serialClock), &messages);
        LessonCharSets charSets;
        MemoryProfileStore store;
        FakePracticeView view;
        PracticeSession session(engine, charSets, store, view, messages);
        QTemporaryDir docs;
        engine.SetDocFolder(docs.path());
        std::vector<SessionRecord> records;
        session.SetResultSink([&](const SessionRecord &r) { records.push_back(r); });
        session._iLessonLength = 1;
        session._iSpeed = session._iSpeedEff = 20;

        ASSERT_GE(engine.SoundCard().DeviceCount(), 1);
        engine.IniSoundCard(44100, engine.SoundCard().DeviceName(0));
        ASSERT_TRUE(engine.IsSoundCardReady());

        std::atomic<bool> killed{false};
        Clock::time_point killedAt;
        std::thread killer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            killedAt = Clock::now();
            if (c.fault == Fault::Frozen) {
                server.Freeze(true);
            } else {
                server.Kill();
            }
            killed = true;
            if (c.fault == Fault::KilledAndRestarted)
                server.Start();
        });
        const Clock::time_point startedAt = Clock::now();
        session.OnActionsStartcw();
        const Clock::time_point endedAt = Clock::now();
        killer.join();

        ASSERT_TRUE(killed.load());
        EXPECT_LT(Seconds(endedAt - startedAt), 30.0) << "the lesson ran on without its server";
        const double noticed = Seconds(endedAt - killedAt);
        std::printf("%s: the lesson ended %.0f ms after the fault\n", c.name, noticed * 1000.0);
        EXPECT_LT(noticed, c.noticedWithinS) << "the loss was noticed " << noticed << " s after the fault";
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, QString::fromLatin1(PracticeSession::kSoundCardGoneText));
        EXPECT_FALSE(session._bSending);
        EXPECT_EQ(view.Activity(), QStringLiteral("Idle"));
        session.RecordComparison(AnswerComparison::Compare(view.upper, view.upper));
        EXPECT_TRUE(records.empty()) << "the lesson was recorded as a session";

        // The next start opens the device afresh and it plays again.
        if (c.fault == Fault::Killed) {
            ASSERT_TRUE(server.Start());
        }
        if (c.fault == Fault::Frozen)
            server.Freeze(false);  // it answers again
        const Clock::time_point again = Clock::now();
        view.onPump = [&] {
            const bool threeSent = QString(view.upper).remove(QLatin1Char(' ')).size() >= 3;
            if ((threeSent || Clock::now() - again > std::chrono::seconds(8)) && session._bSending)
                session.OnActionsStopcw();
        };
        session.OnActionsStartcw();
        view.onPump = {};
        EXPECT_EQ(messages.shown.size(), 2u) << "only the question about comparing";
        EXPECT_TRUE(engine.IsSoundCardReady());
        EXPECT_FALSE(engine.SoundCardLost()) << "the device was not opened again on the new server";
        auto &device = static_cast<SdlAudioDevice &>(engine.SoundCard().Device());
        EXPECT_FALSE(device.IsLost()) << "the reopened device took no samples";
        EXPECT_GE(QString(view.upper).remove(QLatin1Char(' ')).size(), 3) << "the next lesson did not go on";
        EXPECT_LT(Seconds(Clock::now() - again), 8.0);
        engine.SoundCard().CloseDevice();
    }
}
}  // namespace
