// Real-time priority around serial keying: granted where the process may,
// given back after every character, and refused cleanly (one log line, normal
// priority, keying unchanged) where it may not. The refusals run in child
// processes that give up their privileges first.

#include "engine/KeyingPriority.h"
#include "engine/PreciseTimer.h"

#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
int Policy()
{
    return ::sched_getscheduler(0) & ~0x40000000;  // without SCHED_RESET_ON_FORK
}

int g_logLines = 0;
void CountLines(QtMsgType, const QMessageLogContext &, const QString &message)
{
    ++g_logLines;
    std::fprintf(stderr, "log: %s\n", qPrintable(message));
}

// Gives up root's privilege to exceed RLIMIT_RTPRIO, then allows rtprio.
bool LimitRealTime(rlim_t rtprio)
{
    const rlimit limit{rtprio, rtprio};
    if (::setrlimit(RLIMIT_RTPRIO, &limit) != 0) {
        std::perror("setrlimit");
        return false;
    }
    if (::geteuid() == 0 && ::setuid(65534) != 0) {
        std::perror("setuid");
        return false;
    }
    return true;
}

// Two characters' worth of scopes in a child; the exit status says what went wrong.
void KeyTwiceAndReport(int expectedPriority)
{
    qInstallMessageHandler(CountLines);
    int failures = 0;
    for (int i = 0; i < 2; ++i) {
        KeyingPriority::Scope scope;
        const bool expectRealTime = expectedPriority > 0;
        failures += scope.RealTime() != expectRealTime;
        failures += (Policy() == SCHED_FIFO) != expectRealTime;
        PreciseTimer timer;
        timer.WaitMs(2);  // the keying itself goes on either way
    }
    failures += Policy() != SCHED_OTHER;
    failures += KeyingPriority::Priority() != expectedPriority;
    failures += KeyingPriority::Granted() !=
                (expectedPriority > 0 ? KeyingPriority::Grant::RealTime : KeyingPriority::Grant::Normal);
    std::fprintf(stderr, "log lines %d, failures %d\n", g_logLines, failures);
    std::fflush(stderr);
    std::_Exit(failures);
}
}  // namespace

TEST(KeyingPriority, ScopeRaisesTheThreadForOneCharacterAndGivesItBack)
{
    ASSERT_EQ(Policy(), SCHED_OTHER);
    {
        KeyingPriority::Scope disabled(false);
        EXPECT_FALSE(disabled.RealTime());
        EXPECT_EQ(Policy(), SCHED_OTHER);
    }
    {
        KeyingPriority::Scope scope;
        EXPECT_NE(KeyingPriority::Granted(), KeyingPriority::Grant::Undecided);
        // Whatever this machine allows, the thread runs as the scope says.
        EXPECT_EQ(Policy() == SCHED_FIFO, scope.RealTime());
        if (scope.RealTime()) {
            sched_param param{};
            ::sched_getparam(0, &param);
            EXPECT_EQ(param.sched_priority, KeyingPriority::Priority());
            EXPECT_GT(KeyingPriority::Priority(), 0);
            EXPECT_LE(KeyingPriority::Priority(), KeyingPriority::kPriority);
        }
    }
    EXPECT_EQ(Policy(), SCHED_OTHER);
    // The next character is raised the same way, without asking again.
    const bool granted = KeyingPriority::Granted() == KeyingPriority::Grant::RealTime;
    {
        KeyingPriority::Scope again;
        EXPECT_EQ(again.RealTime(), granted);
    }
    EXPECT_EQ(Policy(), SCHED_OTHER);
}

TEST(KeyingPriorityDeathTest, WithoutPrivilegeAndNoRealTimeLimitKeyingRunsNormallyAndSaysSoOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!LimitRealTime(0))
                std::_Exit(100);
            KeyTwiceAndReport(0);
        },
        ::testing::ExitedWithCode(0), "log: Serial keying runs at normal priority[^\n]*\nlog lines 1, failures 0");
}

TEST(KeyingPriorityDeathTest, WithoutPrivilegeTheRealTimeLimitIsThePriority)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Where even a privileged process gets no real-time budget, the limit
    // cannot be granted either; that case is the one above.
    {
        KeyingPriority::Scope probe;
        if (!probe.RealTime())
            GTEST_SKIP() << "this machine grants no real-time priority at all";
    }
    // The child lowers its limit to 10, so the hard limit must reach that far.
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_RTPRIO, &limit), 0);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 10) {
        limit.rlim_max = 10;
        if (::setrlimit(RLIMIT_RTPRIO, &limit) != 0)
            GTEST_SKIP() << "the hard RLIMIT_RTPRIO is below 10 and this process may not raise it";
    }
    EXPECT_EXIT(
        {
            if (!LimitRealTime(10))
                std::_Exit(100);
            KeyTwiceAndReport(10);
        },
        ::testing::ExitedWithCode(0), "log lines 0, failures 0");
}
