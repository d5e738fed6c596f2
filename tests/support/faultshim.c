/* Preloaded into the program to make the replacement of one file fail as a full or
 * failing disk would. FAULT_NAME names the file (its base name, any case); FAULT_CALLS
 * lists the calls that fail ("write", "fsync", "link", "rename", comma-separated);
 * FAULT_ERRNO is "EIO", "ENOSPC" or a number (EIO by default); FAULT_COUNT, when set,
 * lets only that many calls fail, so that a later try goes through.
 *
 * A replacement is written into an unnamed file of the folder (O_TMPFILE) or a
 * temporary one named after the target, linked to a temporary name and renamed over the
 * target. Unnamed files have no name to match, so their writes count when the data
 * written holds FAULT_MARK (a text the file always holds, such as a section header);
 * without FAULT_MARK every unnamed file counts. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/types.h>
#include <unistd.h>

#define MAX_FDS 4096

static const char* g_name;
static const char* g_mark;
static const char* g_calls = "";
static int g_errno = EIO;
static long g_left = -1;              /* failures still to give; -1 without a limit */
static unsigned char g_kind[MAX_FDS]; /* 1 unnamed, 2 a replacement of the file */

__attribute__((constructor)) static void start(void) {
    g_name = getenv("FAULT_NAME");
    g_mark = getenv("FAULT_MARK");
    const char* calls = getenv("FAULT_CALLS");
    if (calls)
        g_calls = calls;
    const char* e = getenv("FAULT_ERRNO");
    if (e && strcmp(e, "ENOSPC") == 0)
        g_errno = ENOSPC;
    else if (e && e[0] >= '0' && e[0] <= '9')
        g_errno = atoi(e);
    const char* n = getenv("FAULT_COUNT");
    if (n && *n)
        g_left = atol(n);
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int listed(const char* call) {
    const size_t len = strlen(call);
    for (const char* p = g_calls; (p = strstr(p, call)) != NULL; p += len)
        if ((p == g_calls || p[-1] == ',') && (p[len] == '\0' || p[len] == ','))
            return 1;
    return 0;
}

/* Whether the call fails now: it is listed and failures are left. */
static int fail(const char* call) {
    if (g_name == NULL || !listed(call) || g_left == 0)
        return 0;
    if (g_left > 0)
        --g_left;
    errno = g_errno;
    return 1;
}

static const char* base(const char* path) {
    const char* slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

/* The target's own name or a temporary name made from it (".NAME.xxxxxx"). */
static int names_target(const char* path, int exact) {
    if (g_name == NULL || path == NULL)
        return 0;
    const char* b = base(path);
    if (strcasecmp(b, g_name) == 0)
        return 1;
    return !exact && b[0] == '.' && strncasecmp(b + 1, g_name, strlen(g_name)) == 0 &&
           b[1 + strlen(g_name)] == '.';
}

static void opened(int fd, const char* path, int flags) {
    if (fd < 0 || fd >= MAX_FDS)
        return;
    if ((flags & O_TMPFILE) == O_TMPFILE)
        g_kind[fd] = 1;
    else if ((flags & O_CREAT) && names_target(path, 0))
        g_kind[fd] = 2;
    else
        g_kind[fd] = 0;
}

static int open_mode(int flags, va_list ap) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, int) : 0;
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int mode = open_mode(flags, ap);
    va_end(ap);
    const int fd = REAL(open)(path, flags, mode);
    opened(fd, path, flags);
    return fd;
}
int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int mode = open_mode(flags, ap);
    va_end(ap);
    const int fd = REAL(open64)(path, flags, mode);
    opened(fd, path, flags);
    return fd;
}
int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int mode = open_mode(flags, ap);
    va_end(ap);
    const int fd = REAL(openat)(dirfd, path, flags, mode);
    opened(fd, path, flags);
    return fd;
}
int openat64(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const int mode = open_mode(flags, ap);
    va_end(ap);
    const int fd = REAL(openat64)(dirfd, path, flags, mode);
    opened(fd, path, flags);
    return fd;
}

static int holds_mark(const void* buf, size_t n) {
    if (g_mark == NULL || *g_mark == '\0')
        return 1;
    return memmem(buf, n, g_mark, strlen(g_mark)) != NULL;
}

ssize_t write(int fd, const void* buf, size_t n) {
    if (fd >= 0 && fd < MAX_FDS && g_kind[fd] == 1 && holds_mark(buf, n))
        g_kind[fd] = 2;
    if (fd >= 0 && fd < MAX_FDS && g_kind[fd] == 2 && fail("write"))
        return -1;
    return REAL(write)(fd, buf, n);
}

int fsync(int fd) {
    if (fd >= 0 && fd < MAX_FDS && g_kind[fd] == 2 && fail("fsync"))
        return -1;
    return REAL(fsync)(fd);
}
int fdatasync(int fd) {
    if (fd >= 0 && fd < MAX_FDS && g_kind[fd] == 2 && fail("fsync"))
        return -1;
    return REAL(fdatasync)(fd);
}

int close(int fd) {
    if (fd >= 0 && fd < MAX_FDS)
        g_kind[fd] = 0;
    return REAL(close)(fd);
}

int linkat(int fd1, const char* from, int fd2, const char* to, int flags) {
    if (names_target(to, 0) && fail("link"))
        return -1;
    return REAL(linkat)(fd1, from, fd2, to, flags);
}
int link(const char* from, const char* to) {
    if (names_target(to, 0) && fail("link"))
        return -1;
    return REAL(link)(from, to);
}

int rename(const char* from, const char* to) {
    if (names_target(to, 1) && fail("rename"))
        return -1;
    return REAL(rename)(from, to);
}
int renameat(int fd1, const char* from, int fd2, const char* to) {
    if (names_target(to, 1) && fail("rename"))
        return -1;
    return REAL(renameat)(fd1, from, fd2, to);
}
int renameat2(int fd1, const char* from, int fd2, const char* to, unsigned flags) {
    if (names_target(to, 1) && fail("rename"))
        return -1;
    return REAL(renameat2)(fd1, from, fd2, to, flags);
}
