#include "ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quellix {

void ThreadPriority::ApplyToCurrentThread(int priority)
{
#if defined(__linux__)
    // Idle work gets the smallest share the scheduler gives, never the idle
    // class: a thread of that class runs only while a processor has nothing
    // else to do, so on a busy machine it may wait without end while it
    // holds a lock (SQLite's write lock, the database lock) that the
    // cashier's own work waits for.
    if (priority < Normal) {
        // On Linux the nice value of a thread id applies to that thread only.
        const pid_t tid = pid_t(syscall(SYS_gettid));
        setpriority(PRIO_PROCESS, id_t(tid), priority <= Idle ? 19 : priority == Lowest ? 10 : 5);
    }
#else
    (void)priority;
#endif
}

} // namespace quellix
