/* Preloaded into the program by soak.py: logs the file calls whose path holds
 * SOAK_WATCH (creating, linking, renaming, removing), one line "MICROSECONDS CALL PATH"
 * appended to SOAK_LOG, the time counted from the program's start; and when SOAK_KILL_US
 * is set, a thread sends the program SIGKILL, as kill -9 from outside would, that many
 * microseconds after the call numbered SOAK_KILL_CALL (from 0) of those watched calls. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

/* Settings are read once, by start, as the library loads. The functions below take the place of
   the C library's own: each hands its path to note and passes the call on to the real function
   through REAL. note does the filtering, counting, logging and arming of the kill under g_mutex,
   so log order and call numbers agree across threads. The killer thread then works alone from a
   deadline on the same clock as the log. */
static struct timespec g_start;
static const char* g_watch;
static int g_log = -1;
/* Negative means no kill is wanted; 0 is a real setting and kills as soon as the thread runs. */
static long long g_kill_us = -1;
static int g_kill_call = 0;
static int g_calls = 0;
static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;

static long long elapsed_us(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    /* The nanosecond part may be negative and still adds up: from 5.9 s to 7.1 s it is 2000000 -
       800000 = 1200000. */
    return (now.tv_sec - g_start.tv_sec) * 1000000LL + (now.tv_nsec - g_start.tv_nsec) / 1000;
}

static void* killer(void* arg);

static void note(const char* call, const char* path) {
    if (path == NULL || g_watch == NULL || strstr(path, g_watch) == NULL)
        return;
    pthread_mutex_lock(&g_mutex);
    const long long now = elapsed_us();
    /* g_calls only grows, so the equality holds for one call and one killer thread is started. */
    if (g_kill_us >= 0 && g_calls == g_kill_call) {
        /* Static because the thread reads it after note may have returned. A call at 1500 with a
           delay of 250 gives 1750. */
        static long long at;
        at = now + g_kill_us;
        pthread_t t;
        pthread_create(&t, NULL, killer, &at);
        pthread_detach(t);
    }
    /* Counted after the comparison, so the first watched call has number 0. */
    ++g_calls;
    if (g_log >= 0) {
        char line[4200];
        int n = snprintf(line, sizeof line, "%lld %s %s\n", now, call, path);
        /* snprintf returns the length the whole line would have had, so an overlong line is
           written as the 4199 characters that fit. */
        if (n > 0)
            (void)!write(g_log, line, (size_t)n < sizeof line ? (size_t)n : sizeof line - 1);
    }
    pthread_mutex_unlock(&g_mutex);
}

static void* killer(void* arg) {
    long long at = *(long long*)arg;
    /* The clock is read again because starting the thread took time too; a deadline already past
       kills at once. */
    long long now = elapsed_us();
    if (at > now) {
        struct timespec d = {(time_t)((at - now) / 1000000), (long)((at - now) % 1000000) * 1000};
        /* An interrupted nanosleep puts the time left into d, so the loop sleeps only the rest. */
        while (nanosleep(&d, &d) != 0) {
        }
    }
    kill(getpid(), SIGKILL);
    return NULL;
}

__attribute__((constructor)) static void start(void) {
    clock_gettime(CLOCK_MONOTONIC, &g_start);
    g_watch = getenv("SOAK_WATCH");
    const char* log = getenv("SOAK_LOG");
    if (log && *log)
        g_log = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    const char* k = getenv("SOAK_KILL_US");
    const char* c = getenv("SOAK_KILL_CALL");
    if (k && *k) {
        g_kill_us = atoll(k);
        g_kill_call = c && *c ? atoi(c) : 0;
    }
}

/* RTLD_NEXT finds the definition after this library's; a plain call by name would come back to the
   wrapper. */
#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static int is_write(int flags) {
    /* O_TMPFILE is made of several bits, so all of them must match. Plain read-only opens are
       neither logged nor counted. */
    return (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC)) != 0 ||
           (flags & O_TMPFILE) == O_TMPFILE;
}

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = va_arg(ap, mode_t);
    va_end(ap);
    if (is_write(flags))
        note("open", path);
    return REAL(open)(path, flags, mode);
}
int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = va_arg(ap, mode_t);
    va_end(ap);
    if (is_write(flags))
        note("open", path);
    return REAL(open64)(path, flags, mode);
}
int openat(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = va_arg(ap, mode_t);
    va_end(ap);
    if (is_write(flags))
        note("openat", path);
    return REAL(openat)(dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = va_arg(ap, mode_t);
    va_end(ap);
    if (is_write(flags))
        note("openat", path);
    return REAL(openat64)(dirfd, path, flags, mode);
}
int mkstemp(char* tmpl) {
    /* The real call goes first here because it fills in the final name, which is what note must
       match and log. */
    int fd = REAL(mkstemp)(tmpl);
    note("mkstemp", tmpl);
    return fd;
}
int mkostemp(char* tmpl, int flags) {
    int fd = REAL(mkostemp)(tmpl, flags);
    note("mkstemp", tmpl);
    return fd;
}
int rename(const char* from, const char* to) {
    /* Only the new name is matched; moving a watched file to an unwatched name is not counted. */
    note("rename", to);
    return REAL(rename)(from, to);
}
int renameat(int fd1, const char* from, int fd2, const char* to) {
    note("rename", to);
    return REAL(renameat)(fd1, from, fd2, to);
}
int renameat2(int fd1, const char* from, int fd2, const char* to, unsigned flags) {
    note("rename", to);
    return REAL(renameat2)(fd1, from, fd2, to, flags);
}
int linkat(int fd1, const char* from, int fd2, const char* to, int flags) {
    note("link", to);
    return REAL(linkat)(fd1, from, fd2, to, flags);
}
int unlink(const char* path) {
    note("unlink", path);
    return REAL(unlink)(path);
}
int unlinkat(int dirfd, const char* path, int flags) {
    note("unlink", path);
    return REAL(unlinkat)(dirfd, path, flags);
}
