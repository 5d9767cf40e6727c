#include "ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quellix {

void ThreadPriority::ApplyToCurrentThread(int priority)
{
#if defined(__linux__)
    if (priority <= Idle) {
        sched_param param{};
        param.sched_priority = 0;
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &param);
    } else if (priority < Normal) {
        // On Linux the nice value of a thread id applies to that thread only.
        const pid_t tid = pid_t(syscall(SYS_gettid));
        setpriority(PRIO_PROCESS, id_t(tid), priority == Lowest ? 10 : 5);
    }
#else
    (void)priority;
#endif
}

} // namespace quellix
