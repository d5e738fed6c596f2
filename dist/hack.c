/* The hack the screen-saver daemon starts: a launcher on libc alone that ignores SIGUSR1
 * and execs the installed program beside it, with the same arguments and environment.
 *
 * A daemon may ask for the next clip (SIGUSR1) as soon as it has started a hack. The
 * program links well over a hundred shared libraries, so the dynamic loader works for tens
 * of milliseconds before main installs the handlers, and until then SIGUSR1's default
 * action would end the hack. An ignored signal stays ignored across exec, so a request
 * that comes before the program's own handler is dropped instead; this launcher itself
 * starts in a fraction of a millisecond. */
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* The program's path from the hack's folder, from the install layout ("../../bin/vantle"). */
#ifndef VANTLE_PROGRAM_FROM_HACK
#error "VANTLE_PROGRAM_FROM_HACK is not defined"
#endif

extern char** environ;

int main(int argc, char** argv) {
    (void)argc;
    struct sigaction ignore;
    memset(&ignore, 0, sizeof ignore);
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGUSR1, &ignore, NULL);

    /* The launcher's own file, with links resolved: the installation's relative layout
     * holds wherever it was staged or moved to. */
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        fprintf(stderr, "vantle: cannot find the program: /proc/self/exe: %s\n", strerror(errno));
        return 127;
    }
    self[n] = '\0';
    char* slash = strrchr(self, '/');
    if (slash != NULL)
        *slash = '\0';

    char program[PATH_MAX];
    if (snprintf(program, sizeof program, "%s/%s", self, VANTLE_PROGRAM_FROM_HACK) >=
        (int)sizeof program) {
        fprintf(stderr, "vantle: cannot start the program: %s/%s: %s\n", self,
                VANTLE_PROGRAM_FROM_HACK, strerror(ENAMETOOLONG));
        return 127;
    }
    execve(program, argv, environ);
    fprintf(stderr, "vantle: cannot start %s: %s\n", program, strerror(errno));
    return 127;
}
