/* How long a starting hack can be ended by SIGUSR1: forks and execs the command given,
 * then polls /proc/PID/status as fast as it can until SIGUSR1 is ignored or caught
 * (SigIgn / SigCgt). Prints the microseconds from the fork to the first poll that saw
 * the exec (the process no longer this probe), to the first that saw SIGUSR1 ignored or
 * caught, and which of the two it was. The child is then ended with SIGTERM.
 *
 *   sigusr1_window_probe PROGRAM ARGS...
 *
 * With --runs N first, it instead runs the command N times to its end, one after the
 * other, and prints the mean microseconds of a run (fork, exec, exit, wait).
 */
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static long long now_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

/* 1 when the mask line of `field` in the status text has SIGUSR1's bit. */
static int has_sigusr1(const char* status, const char* field) {
    const char* line = strstr(status, field);
    if (line == NULL)
        return 0;
    const unsigned long long mask = strtoull(line + strlen(field), NULL, 16);
    return (mask >> (SIGUSR1 - 1)) & 1;
}

static int time_runs(int runs, char** argv) {
    const long long t0 = now_us();
    for (int i = 0; i < runs; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            execv(argv[0], argv);
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return 1;
    }
    printf("%.1f\n", (double)(now_us() - t0) / runs);
    return 0;
}

int main(int argc, char** argv) {
    if (argc >= 4 && strcmp(argv[1], "--runs") == 0)
        return time_runs(atoi(argv[2]), argv + 3);
    if (argc < 2) {
        fprintf(stderr, "usage: sigusr1_window_probe PROGRAM ARGS...\n");
        return 2;
    }
    char path[64];
    const long long t0 = now_us();
    const pid_t pid = fork();
    if (pid == 0) {
        freopen("/dev/null", "w", stdout);
        freopen("/dev/null", "w", stderr);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
    const char* seen = "never";
    long long at = -1, execed = -1;
    while (now_us() - t0 < 5000000) {
        FILE* f = fopen(path, "r");
        if (f == NULL)
            break;
        char status[4096];
        const size_t n = fread(status, 1, sizeof status - 1, f);
        fclose(f);
        status[n] = '\0';
        /* The forked child is still this probe until the exec: its name tells. */
        if (strstr(status, "Name:\tsigusr1_window") != NULL)
            continue;
        if (execed < 0)
            execed = now_us() - t0;
        if (has_sigusr1(status, "SigCgt:\t")) {
            seen = "caught";
            at = now_us() - t0;
            break;
        }
        if (has_sigusr1(status, "SigIgn:\t")) {
            seen = "ignored";
            at = now_us() - t0;
            break;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    printf("%lld %lld %s\n", execed, at, seen);
    return at < 0;
}
