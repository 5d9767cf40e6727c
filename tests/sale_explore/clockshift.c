/*
 * A preloaded layer that sets a process's clocks off, as a workstation whose
 * clock is wrong (or whose time zone is) has it, or moves them on while the
 * process runs, as half an hour of its running would:
 *   QUELLIX_CLOCKSHIFT_SECONDS (may be negative) is added to every reading
 *     of the real-time clock; the steady clocks are left alone, as they are
 *     on such a machine.
 *   QUELLIX_CLOCKSHIFT_ADVANCE_FILE names a file of eight bytes, a count of
 *     milliseconds the test raises while the process runs: every clock, the
 *     steady ones too, reads that much later. A wait until a moment of one
 *     of those clocks waits for the same real time it would have without it,
 *     so no timed wait of the process stretches by the advance.
 * Without the settings it passes every call through.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

static long shiftSeconds(void)
{
    static int read;
    static long shift;
    if (!read) {
        const char *s = getenv("QUELLIX_CLOCKSHIFT_SECONDS");
        shift = s ? strtol(s, NULL, 10) : 0;
        read = 1;
    }
    return shift;
}

/* The test's advance, read from the shared mapping at every reading. */
static int64_t advanceMSec(void)
{
    static int mapped;
    static volatile const int64_t *advance;
    if (!mapped) {
        const char *path = getenv("QUELLIX_CLOCKSHIFT_ADVANCE_FILE");
        if (path && *path) {
            const int fd = open(path, O_RDONLY | O_CLOEXEC);
            struct stat st;
            /* A file shorter than its count would fault at the reading. */
            if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size >= (off_t)sizeof(int64_t)) {
                void *at = mmap(NULL, sizeof(int64_t), PROT_READ, MAP_SHARED, fd, 0);
                if (at != MAP_FAILED)
                    advance = (volatile const int64_t *)at;
            }
            if (fd >= 0)
                close(fd);
        }
        mapped = 1;
    }
    return advance ? __atomic_load_n(advance, __ATOMIC_RELAXED) : 0;
}

static void addMSec(struct timespec *tp, int64_t msec)
{
    tp->tv_sec += (time_t)(msec / 1000);
    tp->tv_nsec += (long)(msec % 1000) * 1000000L;
    if (tp->tv_nsec >= 1000000000L) {
        tp->tv_nsec -= 1000000000L;
        ++tp->tv_sec;
    } else if (tp->tv_nsec < 0) {
        tp->tv_nsec += 1000000000L;
        --tp->tv_sec;
    }
}

/* A moment of a shifted clock as the kernel's clock has it. */
static const struct timespec *realMoment(const struct timespec *at, struct timespec *out)
{
    const int64_t advance = advanceMSec();
    if (!at || advance == 0)
        return at;
    *out = *at;
    addMSec(out, -advance);
    return out;
}

int clock_gettime(clockid_t id, struct timespec *tp)
{
    static int (*real)(clockid_t, struct timespec *);
    if (!real)
        real = (int (*)(clockid_t, struct timespec *))dlsym(RTLD_NEXT, "clock_gettime");
    const int r = real(id, tp);
    if (r == 0 && tp) {
        if (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE)
            tp->tv_sec += shiftSeconds();
        if (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE || id == CLOCK_MONOTONIC || id == CLOCK_MONOTONIC_COARSE
            || id == CLOCK_MONOTONIC_RAW || id == CLOCK_BOOTTIME)
            addMSec(tp, advanceMSec());
    }
    return r;
}

int gettimeofday(struct timeval *restrict tv, void *restrict tz)
{
    static int (*real)(struct timeval *restrict, void *restrict);
    if (!real)
        real = (int (*)(struct timeval *restrict, void *restrict))dlsym(RTLD_NEXT, "gettimeofday");
    const int r = real(tv, tz);
    if (r == 0 && tv) {
        struct timespec t = {tv->tv_sec + shiftSeconds(), tv->tv_usec * 1000L};
        addMSec(&t, advanceMSec());
        tv->tv_sec = t.tv_sec;
        tv->tv_usec = t.tv_nsec / 1000L;
    }
    return r;
}

time_t time(time_t *out)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (out)
        *out = now.tv_sec;
    return now.tv_sec;
}

/* The waits until a moment: the moment was read from a shifted clock. */

int pthread_cond_timedwait(pthread_cond_t *restrict cond, pthread_mutex_t *restrict mutex, const struct timespec *restrict at)
{
    static int (*real)(pthread_cond_t *, pthread_mutex_t *, const struct timespec *);
    if (!real)
        real = (int (*)(pthread_cond_t *, pthread_mutex_t *, const struct timespec *))dlvsym(RTLD_NEXT, "pthread_cond_timedwait",
                                                                                             "GLIBC_2.3.2");
    if (!real)
        real = (int (*)(pthread_cond_t *, pthread_mutex_t *, const struct timespec *))dlsym(RTLD_NEXT, "pthread_cond_timedwait");
    struct timespec moved;
    return real(cond, mutex, realMoment(at, &moved));
}

int pthread_cond_clockwait(pthread_cond_t *restrict cond, pthread_mutex_t *restrict mutex, clockid_t id,
                           const struct timespec *restrict at)
{
    static int (*real)(pthread_cond_t *, pthread_mutex_t *, clockid_t, const struct timespec *);
    if (!real)
        real = (int (*)(pthread_cond_t *, pthread_mutex_t *, clockid_t, const struct timespec *))dlsym(RTLD_NEXT,
                                                                                                        "pthread_cond_clockwait");
    struct timespec moved;
    return real(cond, mutex, id, realMoment(at, &moved));
}

int sem_timedwait(sem_t *restrict sem, const struct timespec *restrict at)
{
    static int (*real)(sem_t *, const struct timespec *);
    if (!real)
        real = (int (*)(sem_t *, const struct timespec *))dlsym(RTLD_NEXT, "sem_timedwait");
    struct timespec moved;
    return real(sem, realMoment(at, &moved));
}

int sem_clockwait(sem_t *restrict sem, clockid_t id, const struct timespec *restrict at)
{
    static int (*real)(sem_t *, clockid_t, const struct timespec *);
    if (!real)
        real = (int (*)(sem_t *, clockid_t, const struct timespec *))dlsym(RTLD_NEXT, "sem_clockwait");
    struct timespec moved;
    return real(sem, id, realMoment(at, &moved));
}

int pthread_mutex_timedlock(pthread_mutex_t *restrict mutex, const struct timespec *restrict at)
{
    static int (*real)(pthread_mutex_t *, const struct timespec *);
    if (!real)
        real = (int (*)(pthread_mutex_t *, const struct timespec *))dlsym(RTLD_NEXT, "pthread_mutex_timedlock");
    struct timespec moved;
    return real(mutex, realMoment(at, &moved));
}

int pthread_mutex_clocklock(pthread_mutex_t *restrict mutex, clockid_t id, const struct timespec *restrict at)
{
    static int (*real)(pthread_mutex_t *, clockid_t, const struct timespec *);
    if (!real)
        real = (int (*)(pthread_mutex_t *, clockid_t, const struct timespec *))dlsym(RTLD_NEXT, "pthread_mutex_clocklock");
    struct timespec moved;
    return real(mutex, id, realMoment(at, &moved));
}

int clock_nanosleep(clockid_t id, int flags, const struct timespec *at, struct timespec *left)
{
    static int (*real)(clockid_t, int, const struct timespec *, struct timespec *);
    if (!real)
        real = (int (*)(clockid_t, int, const struct timespec *, struct timespec *))dlsym(RTLD_NEXT, "clock_nanosleep");
    struct timespec moved;
    return real(id, flags, (flags & TIMER_ABSTIME) ? realMoment(at, &moved) : at, left);
}
