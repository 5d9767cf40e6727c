/*
 * A preloaded layer that makes chosen file writes fail, as a full or broken
 * disk does, so a test can prove that a writer keeps the old file and says
 * so. Without its settings it passes every call through untouched.
 *
 * Settings (environment; read at the first call and again whenever the
 * process calls quellix_failwrite_reload()):
 *   QUELLIX_FAILWRITE_PATH    shell pattern (fnmatch) of the absolute path of
 *                             the files concerned; unset or empty: inactive.
 *                             A rename concerns a file when either name matches.
 *   QUELLIX_FAILWRITE_OPS     comma list of write,fsync,close,rename,create
 *                             (default: the first four). write covers write, pwrite,
 *                             pwrite64, writev, pwritev, ftruncate; fsync
 *                             covers fsync and fdatasync; rename covers rename,
 *                             renameat and renameat2; create covers open,
 *                             open64, openat, openat64 and creat asked to
 *                             make a file that is not there yet, as a disk
 *                             with no file slot (inode) left refuses them
 *                             while it still has space; also mkstemp and
 *                             mkostemp (the name is the template's).
 *   QUELLIX_FAILWRITE_NTH     the Nth concerned call (from 1) fails; 0 or unset:
 *                             nothing fails, calls are only counted.
 *   QUELLIX_FAILWRITE_RANDOM  "seed:permille": each concerned call fails with
 *                             that chance, from a generator with that seed
 *                             (instead of NTH).
 *   QUELLIX_FAILWRITE_ERRNO   ENOSPC (default), EIO, EDQUOT, EROFS or EACCES.
 *   QUELLIX_FAILWRITE_STICKY  1 (default): every concerned call after the
 *                             first failure fails too, as a disk that stays
 *                             full; 0: only that one call fails.
 *   QUELLIX_FAILWRITE_SHORT   1: a failing write first stores half its bytes
 *                             and reports that short count, as a disk that
 *                             fills in the middle of a write does; the next
 *                             concerned call fails with the error.
 *   QUELLIX_FAILWRITE_ARMFILE the layer acts only while this file exists (a
 *                             test arms a process it started, at the moment
 *                             it chooses, by creating the file); calls made
 *                             while it is absent are neither counted nor failed.
 *   QUELLIX_FAILWRITE_TRACE   a file to which every concerned call appends a
 *                             line "<count> <op> <path> <fail|pass>": a first
 *                             run with NTH=0 lists the positions to fail.
 *
 * Writes through stdio inside the C library (fwrite, fflush) do not pass
 * through here; the program's writers use the system calls.
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#define OP_WRITE 1
#define OP_FSYNC 2
#define OP_CLOSE 4
#define OP_RENAME 8
#define OP_CREATE 16

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static int g_loaded;
static char g_pattern[4096];
static int g_ops = OP_WRITE | OP_FSYNC | OP_CLOSE | OP_RENAME;
static long g_nth;
static int g_errno = ENOSPC;
static int g_sticky = 1;
static int g_short;
static int g_random;
static uint64_t g_seed;
static int g_permille;
static char g_trace[4096];
static char g_armfile[4096];
static long g_count;
static int g_failing;     /* sticky failure reached */
static int g_shortDone;   /* the short write was given; next call fails */
static long g_failures;    /* failures given since the settings were read */
static __thread int t_inside; /* our own trace writes are never counted */

#define REAL(name) static __typeof__(name) *real_##name; if (!real_##name) real_##name = (__typeof__(name) *)dlsym(RTLD_NEXT, #name)

static int parseErrno(const char *s)
{
    if (!s || !*s || !strcmp(s, "ENOSPC"))
        return ENOSPC;
    if (!strcmp(s, "EIO"))
        return EIO;
    if (!strcmp(s, "EDQUOT"))
        return EDQUOT;
    if (!strcmp(s, "EROFS"))
        return EROFS;
    if (!strcmp(s, "EACCES"))
        return EACCES;
    return atoi(s) > 0 ? atoi(s) : ENOSPC;
}

static void loadLocked(void)
{
    const char *p = getenv("QUELLIX_FAILWRITE_PATH");
    snprintf(g_pattern, sizeof g_pattern, "%s", p ? p : "");
    const char *ops = getenv("QUELLIX_FAILWRITE_OPS");
    if (ops && *ops) {
        g_ops = 0;
        if (strstr(ops, "write"))
            g_ops |= OP_WRITE;
        if (strstr(ops, "fsync"))
            g_ops |= OP_FSYNC;
        if (strstr(ops, "close"))
            g_ops |= OP_CLOSE;
        if (strstr(ops, "rename"))
            g_ops |= OP_RENAME;
        if (strstr(ops, "create"))
            g_ops |= OP_CREATE;
    } else {
        g_ops = OP_WRITE | OP_FSYNC | OP_CLOSE | OP_RENAME;
    }
    const char *n = getenv("QUELLIX_FAILWRITE_NTH");
    g_nth = n ? atol(n) : 0;
    const char *r = getenv("QUELLIX_FAILWRITE_RANDOM");
    g_random = 0;
    if (r && *r) {
        unsigned long long seed = 0;
        int permille = 0;
        if (sscanf(r, "%llu:%d", &seed, &permille) == 2) {
            g_random = 1;
            g_seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            g_permille = permille;
        }
    }
    g_errno = parseErrno(getenv("QUELLIX_FAILWRITE_ERRNO"));
    const char *s = getenv("QUELLIX_FAILWRITE_STICKY");
    g_sticky = s && *s ? atoi(s) != 0 : 1;
    const char *sh = getenv("QUELLIX_FAILWRITE_SHORT");
    g_short = sh && *sh ? atoi(sh) != 0 : 0;
    const char *a = getenv("QUELLIX_FAILWRITE_ARMFILE");
    snprintf(g_armfile, sizeof g_armfile, "%s", a ? a : "");
    const char *t = getenv("QUELLIX_FAILWRITE_TRACE");
    snprintf(g_trace, sizeof g_trace, "%s", t ? t : "");
    g_count = 0;
    g_failing = 0;
    g_shortDone = 0;
    g_failures = 0;
    g_loaded = 1;
}

/* Reads the settings again and starts counting from zero. */
void quellix_failwrite_reload(void)
{
    pthread_mutex_lock(&g_lock);
    loadLocked();
    pthread_mutex_unlock(&g_lock);
}

/* How many concerned calls were seen since the settings were read. */
long quellix_failwrite_count(void)
{
    pthread_mutex_lock(&g_lock);
    long c = g_count;
    pthread_mutex_unlock(&g_lock);
    return c;
}

/* Whether a failure has been given since the settings were read. */
int quellix_failwrite_failed(void)
{
    pthread_mutex_lock(&g_lock);
    int f = g_failures > 0;
    pthread_mutex_unlock(&g_lock);
    return f;
}

static int pathOfFd(int fd, char *out, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t len = readlink(link, out, size - 1);
    if (len <= 0)
        return 0;
    out[len] = 0;
    return out[0] == '/';
}

static const char *opName(int op)
{
    switch (op) {
    case OP_WRITE: return "write";
    case OP_FSYNC: return "fsync";
    case OP_CLOSE: return "close";
    case OP_CREATE: return "create";
    default: return "rename";
    }
}

static void traceLocked(const char *op, const char *path, int fail)
{
    if (!g_trace[0])
        return;
    REAL(open);
    REAL(write);
    REAL(close);
    t_inside = 1;
    int fd = real_open(g_trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        char line[4300];
        int len = snprintf(line, sizeof line, "%ld %s %s %s\n", g_count, op, path, fail ? "fail" : "pass");
        if (len > (int)sizeof line - 1)
            len = (int)sizeof line - 1;
        ssize_t ignored = real_write(fd, line, (size_t)len);
        (void)ignored;
        real_close(fd);
    }
    t_inside = 0;
}

/* 0: pass; 1: fail with g_errno; 2: give a short write. */
static int decide(int op, const char *path, const char *path2)
{
    if (t_inside)
        return 0;
    pthread_mutex_lock(&g_lock);
    if (!g_loaded)
        loadLocked();
    int verdict = 0;
    const int concerned = g_pattern[0] && (g_ops & op) && (!g_armfile[0] || access(g_armfile, F_OK) == 0)
                          && ((path && fnmatch(g_pattern, path, 0) == 0) || (path2 && fnmatch(g_pattern, path2, 0) == 0))
                          && !(g_trace[0] && path && !strcmp(path, g_trace));
    if (concerned) {
        ++g_count;
        if (g_failing) {
            verdict = 1;
        } else if (g_shortDone) {
            verdict = 1;
            g_shortDone = 0;
            g_failing = g_sticky;
        } else {
            int hit = 0;
            if (g_random) {
                g_seed = g_seed * 6364136223846793005ULL + 1442695040888963407ULL;
                hit = (int)((g_seed >> 33) % 1000) < g_permille;
            } else {
                hit = g_nth > 0 && g_count == g_nth;
            }
            if (hit && g_short && op == OP_WRITE) {
                verdict = 2;
                g_shortDone = 1;
            } else if (hit) {
                verdict = 1;
                g_failing = g_sticky;
            }
        }
        if (verdict)
            ++g_failures;
        traceLocked(opName(op), path ? path : path2, verdict != 0);
    }
    pthread_mutex_unlock(&g_lock);
    return verdict;
}

static int decideFd(int op, int fd)
{
    if (t_inside)
        return 0;
    /* Cheap way out while inactive: no path lookup. */
    pthread_mutex_lock(&g_lock);
    if (!g_loaded)
        loadLocked();
    const int active = g_pattern[0] && (g_ops & op);
    pthread_mutex_unlock(&g_lock);
    if (!active)
        return 0;
    char path[4096];
    if (!pathOfFd(fd, path, sizeof path))
        return 0;
    return decide(op, path, NULL);
}

static char *absolute(const char *path, int dirfd, char *out, size_t size)
{
    if (!path)
        return NULL;
    if (path[0] == '/') {
        snprintf(out, size, "%s", path);
        return out;
    }
    char dir[4096];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(dir, sizeof dir))
            return NULL;
    } else if (!pathOfFd(dirfd, dir, sizeof dir)) {
        return NULL;
    }
    snprintf(out, size, "%s/%s", dir, path);
    return out;
}

ssize_t write(int fd, const void *buf, size_t count)
{
    REAL(write);
    const int v = decideFd(OP_WRITE, fd);
    if (v == 1) {
        errno = g_errno;
        return -1;
    }
    if (v == 2 && count > 1)
        return real_write(fd, buf, count / 2);
    return real_write(fd, buf, count);
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    REAL(pwrite);
    const int v = decideFd(OP_WRITE, fd);
    if (v == 1) {
        errno = g_errno;
        return -1;
    }
    if (v == 2 && count > 1)
        return real_pwrite(fd, buf, count / 2, offset);
    return real_pwrite(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off64_t offset)
{
    REAL(pwrite64);
    const int v = decideFd(OP_WRITE, fd);
    if (v == 1) {
        errno = g_errno;
        return -1;
    }
    if (v == 2 && count > 1)
        return real_pwrite64(fd, buf, count / 2, offset);
    return real_pwrite64(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec *iov, int iovcnt)
{
    REAL(writev);
    REAL(write);
    const int v = decideFd(OP_WRITE, fd);
    if (v == 1) {
        errno = g_errno;
        return -1;
    }
    if (v == 2 && iovcnt > 0 && iov[0].iov_len > 1)
        return real_write(fd, iov[0].iov_base, iov[0].iov_len / 2);
    return real_writev(fd, iov, iovcnt);
}

ssize_t pwritev(int fd, const struct iovec *iov, int iovcnt, off_t offset)
{
    REAL(pwritev);
    REAL(pwrite);
    const int v = decideFd(OP_WRITE, fd);
    if (v == 1) {
        errno = g_errno;
        return -1;
    }
    if (v == 2 && iovcnt > 0 && iov[0].iov_len > 1)
        return real_pwrite(fd, iov[0].iov_base, iov[0].iov_len / 2, offset);
    return real_pwritev(fd, iov, iovcnt, offset);
}

int ftruncate(int fd, off_t length)
{
    REAL(ftruncate);
    if (decideFd(OP_WRITE, fd)) {
        errno = g_errno;
        return -1;
    }
    return real_ftruncate(fd, length);
}

int fsync(int fd)
{
    REAL(fsync);
    if (decideFd(OP_FSYNC, fd)) {
        errno = g_errno;
        return -1;
    }
    return real_fsync(fd);
}

int fdatasync(int fd)
{
    REAL(fdatasync);
    if (decideFd(OP_FSYNC, fd)) {
        errno = g_errno;
        return -1;
    }
    return real_fdatasync(fd);
}

int close(int fd)
{
    REAL(close);
    if (decideFd(OP_CLOSE, fd)) {
        /* As on a file system that reports a failed write-back at close:
           the descriptor is gone all the same. */
        real_close(fd);
        errno = g_errno;
        return -1;
    }
    return real_close(fd);
}

static int decideRename(int olddirfd, const char *oldpath, int newdirfd, const char *newpath)
{
    if (t_inside)
        return 0;
    pthread_mutex_lock(&g_lock);
    if (!g_loaded)
        loadLocked();
    const int active = g_pattern[0] && (g_ops & OP_RENAME);
    pthread_mutex_unlock(&g_lock);
    if (!active)
        return 0;
    char a[4096], b[4096];
    return decide(OP_RENAME, absolute(oldpath, olddirfd, a, sizeof a), absolute(newpath, newdirfd, b, sizeof b));
}

int rename(const char *oldpath, const char *newpath)
{
    REAL(rename);
    if (decideRename(AT_FDCWD, oldpath, AT_FDCWD, newpath)) {
        errno = g_errno;
        return -1;
    }
    return real_rename(oldpath, newpath);
}

int renameat(int olddirfd, const char *oldpath, int newdirfd, const char *newpath)
{
    REAL(renameat);
    if (decideRename(olddirfd, oldpath, newdirfd, newpath)) {
        errno = g_errno;
        return -1;
    }
    return real_renameat(olddirfd, oldpath, newdirfd, newpath);
}

int renameat2(int olddirfd, const char *oldpath, int newdirfd, const char *newpath, unsigned int flags)
{
    REAL(renameat2);
    if (decideRename(olddirfd, oldpath, newdirfd, newpath)) {
        errno = g_errno;
        return -1;
    }
    return real_renameat2(olddirfd, oldpath, newdirfd, newpath, flags);
}

/* A creation of a file that is not there yet, by its absolute name. */
static int decideCreate(int dirfd, const char *path, int flags)
{
    if (t_inside || !(flags & O_CREAT))
        return 0;
    pthread_mutex_lock(&g_lock);
    if (!g_loaded)
        loadLocked();
    const int active = g_pattern[0] && (g_ops & OP_CREATE);
    pthread_mutex_unlock(&g_lock);
    if (!active)
        return 0;
    char a[4096];
    const char *full = absolute(path, dirfd, a, sizeof a);
    if (!full || access(full, F_OK) == 0)
        return 0;
    return decide(OP_CREATE, full, NULL);
}

static mode_t modeOf(int flags, va_list ap)
{
    return ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE) ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char *path, int flags, ...)
{
    REAL(open);
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    if (decideCreate(AT_FDCWD, path, flags)) {
        errno = g_errno;
        return -1;
    }
    return real_open(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    REAL(open64);
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    if (decideCreate(AT_FDCWD, path, flags)) {
        errno = g_errno;
        return -1;
    }
    return real_open64(path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    REAL(openat);
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    if (decideCreate(dirfd, path, flags)) {
        errno = g_errno;
        return -1;
    }
    return real_openat(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    REAL(openat64);
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = modeOf(flags, ap);
    va_end(ap);
    if (decideCreate(dirfd, path, flags)) {
        errno = g_errno;
        return -1;
    }
    return real_openat64(dirfd, path, flags, mode);
}

int creat(const char *path, mode_t mode)
{
    REAL(creat);
    if (decideCreate(AT_FDCWD, path, O_CREAT)) {
        errno = g_errno;
        return -1;
    }
    return real_creat(path, mode);
}

/* A temporary file: always a new one, named by its template. */
static int decideTemporary(const char *templ)
{
    return decideCreate(AT_FDCWD, templ, O_CREAT);
}

int mkostemp(char *templ, int flags)
{
    REAL(mkostemp);
    if (decideTemporary(templ)) {
        errno = g_errno;
        return -1;
    }
    return real_mkostemp(templ, flags);
}

int mkstemp(char *templ)
{
    REAL(mkstemp);
    if (decideTemporary(templ)) {
        errno = g_errno;
        return -1;
    }
    return real_mkstemp(templ);
}
