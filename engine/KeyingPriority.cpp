/*
 * Raises the calling thread to SCHED_FIFO for the life of a Scope and restores its earlier policy
 * in the destructor. The first enabled scope on a thread that is not already real-time runs
 * Decide, which stores the outcome for the whole process; later scopes only apply the stored
 * priority again. One mutex guards that outcome, and Decide relies on its caller holding it.
 */
#include "engine/KeyingPriority.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#if defined(__linux__)
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#endif

namespace {
KeyingPriority::Grant g_grant = KeyingPriority::Grant::Undecided;
int g_priority = 0;
bool g_bMemoryLocked = false;
std::mutex g_decision;

#if defined(__linux__)
#ifndef SCHED_RESET_ON_FORK
#define SCHED_RESET_ON_FORK 0x40000000
#endif
#ifndef MCL_ONFAULT
#define MCL_ONFAULT 4
#endif

// pid 0: the calling thread. A child forked while keying starts at normal
// priority; the flag stays set on the way back, which needs no privilege.
bool SetPolicy(int policy, int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    return ::sched_setscheduler(0, policy | SCHED_RESET_ON_FORK, &param) == 0;
}

// Asks for the priority once; afterwards the answer stands.
void Decide()
{
    rlimit limit{};
    const bool limited = ::getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
    int granted = 0;
    int error = 0;
    if (SetPolicy(SCHED_FIFO, KeyingPriority::kPriority)) {
        granted = KeyingPriority::kPriority;
    } else {
        // Saved at once, because the second attempt below can overwrite errno before the refusal
        // is logged.
        error = errno;
        // Without the privilege the limit is the most there is.
        const int allowed = limited ? static_cast<int>(std::min<rlim_t>(limit.rlim_cur, KeyingPriority::kPriority)) : 0;
        // With a soft limit of 20, allowed is min(20, 50) = 20 and the second request asks for
        // that; a limit of 0, or an unlimited one, skips the retry.
        if (allowed > 0 && SetPolicy(SCHED_FIFO, allowed))
            granted = allowed;
    }
    if (granted == 0) {
        g_grant = KeyingPriority::Grant::Normal;
        qInfo("Serial keying runs at normal priority: SCHED_FIFO refused (%s, RLIMIT_RTPRIO %lld)",
              std::strerror(error), limited ? static_cast<long long>(limit.rlim_cur) : -1LL);
        return;
    }
    g_grant = KeyingPriority::Grant::RealTime;
    g_priority = granted;
    g_bMemoryLocked = ::mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) == 0;
    if (!g_bMemoryLocked)
        qInfo("Serial keying runs at real-time priority %d with unlocked memory: mlockall refused (%s)", granted,
              std::strerror(errno));
}
#endif
}  // namespace

KeyingPriority::Scope::Scope(bool enabled)
{
#if defined(__linux__)
    if (!enabled)
        return;
    _oldPolicy = ::sched_getscheduler(0);
    if (_oldPolicy < 0)
        return;
    // The kernel reports the reset-on-fork flag together with the policy, so it is masked off
    // before the comparison; SetPolicy adds it again on the way back.
    _oldPolicy &= ~SCHED_RESET_ON_FORK;
    if (_oldPolicy == SCHED_FIFO || _oldPolicy == SCHED_RR)
        return;  // the thread is real-time already, by someone else's choice
    sched_param old{};
    ::sched_getparam(0, &old);
    _oldPriority = old.sched_priority;

    std::lock_guard<std::mutex> lock(g_decision);
    if (g_grant == Grant::Undecided) {
        // On success Decide has already switched this thread, so no second SetPolicy is needed
        // here.
        Decide();
        _bRaised = g_grant == Grant::RealTime;
        return;
    }
    // A refusal leaves _bRaised false, and the destructor then leaves the policy alone.
    if (g_grant == Grant::RealTime)
        _bRaised = SetPolicy(SCHED_FIFO, g_priority);
#else
    (void)enabled;
#endif
}

KeyingPriority::Scope::~Scope()
{
#if defined(__linux__)
    if (_bRaised)
        SetPolicy(_oldPolicy, _oldPriority);
#endif
}

void KeyingPriority::Prepare()
{
    // Granted releases the mutex before the scope's constructor takes it, since std::mutex cannot
    // be locked twice by one thread. The scope ends at once, which restores the thread while the
    // decision stays.
    if (Granted() == Grant::Undecided)
        Scope decide;
}

KeyingPriority::Grant KeyingPriority::Granted()
{
    std::lock_guard<std::mutex> lock(g_decision);
    return g_grant;
}

int KeyingPriority::Priority()
{
    std::lock_guard<std::mutex> lock(g_decision);
    return g_priority;
}

bool KeyingPriority::MemoryLocked()
{
    std::lock_guard<std::mutex> lock(g_decision);
    return g_bMemoryLocked;
}
