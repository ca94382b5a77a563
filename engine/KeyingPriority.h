#pragma once
// Real-time priority for the serial keyer, where the process may have it.
//
// 1. A Scope around one keyed character (its elements and its gap) switches
//    the calling thread to SCHED_FIFO and puts the thread's own policy back
//    when it ends, so the user-interface thread runs at normal priority
//    between characters and never spins at real-time priority for longer than
//    the keyer's last stretch before an edge.
// 2. The first scope of the process decides: it asks for kPriority, or the
//    most that RLIMIT_RTPRIO allows when that is less and the process has no
//    privilege to exceed it. Once real-time priority was granted the memory
//    is locked (mlockall, pages locked as they are first touched), so a wait
//    never ends in a page fault.
// 3. Where the system refuses (no privilege and RLIMIT_RTPRIO 0, or no
//    real-time budget for the process's group), keying runs at normal
//    priority; one line in the log says so, once per process. The same for
//    memory that cannot be locked. Nothing else changes.
// 4. Prepare makes that first decision ahead of keying (when the serial line
//    is chosen), so that the first character does not pay for it.
// 5. Elsewhere than Linux a scope does nothing.

class KeyingPriority {
public:
    static constexpr int kPriority = 50;

    enum class Grant { Undecided, RealTime, Normal };

    class Scope {
    public:
        // enabled false: the scope does nothing (keying on a test clock).
        explicit Scope(bool enabled = true);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        // The thread runs at real-time priority inside this scope.
        bool RealTime() const { return _bRaised; }

    private:
        bool _bRaised = false;
        int _oldPolicy = 0;
        int _oldPriority = 0;
    };

    // Makes the decision of 2. now (locking the memory takes a while) and
    // leaves the calling thread as it was; later calls do nothing.
    static void Prepare();

    // What the first scope decided for this process.
    static Grant Granted();
    // The SCHED_FIFO priority granted; 0 at normal priority.
    static int Priority();
    // The memory was locked.
    static bool MemoryLocked();
};
