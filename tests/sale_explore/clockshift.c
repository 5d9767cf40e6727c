/*
 * A preloaded layer that sets a process's wall clock off by a number of
 * seconds, as a workstation whose clock is wrong (or whose time zone is) has
 * it: QUELLIX_CLOCKSHIFT_SECONDS (may be negative) is added to every reading
 * of the real-time clock. The steady clocks are left alone, as they are on
 * such a machine. Without the setting it passes every call through.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <sys/time.h>
#include <time.h>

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

int clock_gettime(clockid_t id, struct timespec *tp)
{
    static int (*real)(clockid_t, struct timespec *);
    if (!real)
        real = (int (*)(clockid_t, struct timespec *))dlsym(RTLD_NEXT, "clock_gettime");
    const int r = real(id, tp);
    if (r == 0 && tp && (id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE))
        tp->tv_sec += shiftSeconds();
    return r;
}

int gettimeofday(struct timeval *restrict tv, void *restrict tz)
{
    static int (*real)(struct timeval *restrict, void *restrict);
    if (!real)
        real = (int (*)(struct timeval *restrict, void *restrict))dlsym(RTLD_NEXT, "gettimeofday");
    const int r = real(tv, tz);
    if (r == 0 && tv)
        tv->tv_sec += shiftSeconds();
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
