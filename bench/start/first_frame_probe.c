/* Times a player from just before exec until the middle row of the X screen shows a
 * colour: polls the row every 2 ms (XGetImage of the root window, which holds what every
 * window shows on a server without compositing) and prints the milliseconds, or -1 after
 * 10 s. Then ends the player with SIGTERM.
 *
 *   first_frame_probe [--window] RRGGBB -- COMMAND [ARG...]
 *
 * --window: a black override-redirect window over the whole screen is made first and
 * every argument "%W" is replaced by its id (0x...), for a hack's -window-id. The root
 * is cleared to black before each run (a hack on the root leaves its last frame). */
#define _DEFAULT_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { kPollMs = 2, kTimeoutMs = 10000, kTolerance = 40 };

static double now_ms(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

static int near(long a, long b) {
    long d = a > b ? a - b : b - a;
    return d <= kTolerance;
}

/* Pixels of the middle row within the tolerance of the colour on every channel. */
static int matching(Display* dpy, Window root, int w, int y, unsigned long rgb) {
    XImage* row = XGetImage(dpy, root, 0, y, (unsigned)w, 1, AllPlanes, ZPixmap);
    if (!row)
        return 0;
    int n = 0;
    for (int x = 0; x < w; ++x) {
        unsigned long p = XGetPixel(row, x, 0);
        n += near((p >> 16) & 0xFF, (rgb >> 16) & 0xFF) && near((p >> 8) & 0xFF, (rgb >> 8) & 0xFF) &&
             near(p & 0xFF, rgb & 0xFF);
    }
    XDestroyImage(row);
    return n;
}

int main(int argc, char** argv) {
    int a = 1, window = 0;
    if (a < argc && strcmp(argv[a], "--window") == 0) {
        window = 1;
        ++a;
    }
    if (a + 2 >= argc || strcmp(argv[a + 1], "--") != 0) {
        fprintf(stderr, "usage: first_frame_probe [--window] RRGGBB -- COMMAND [ARG...]\n");
        return 2;
    }
    unsigned long rgb = strtoul(argv[a], NULL, 16);
    char** cmd = argv + a + 2;

    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "first_frame_probe: no X display\n");
        return 2;
    }
    int scr = DefaultScreen(dpy);
    Window root = RootWindow(dpy, scr);
    int w = DisplayWidth(dpy, scr), h = DisplayHeight(dpy, scr);
    XSetWindowBackground(dpy, root, BlackPixel(dpy, scr));
    XClearWindow(dpy, root);

    char id[32] = "";
    Window win = 0;
    if (window) {
        XSetWindowAttributes at;
        at.override_redirect = True;
        at.background_pixel = BlackPixel(dpy, scr);
        win = XCreateWindow(dpy, root, 0, 0, (unsigned)w, (unsigned)h, 0, CopyFromParent,
                            InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &at);
        XMapRaised(dpy, win);
        snprintf(id, sizeof id, "0x%lx", (unsigned long)win);
        for (char** p = cmd; *p; ++p)
            if (strcmp(*p, "%W") == 0)
                *p = id;
    }
    XSync(dpy, False);
    usleep(100 * 1000);
    if (matching(dpy, root, w, h / 2, rgb) >= w / 2) {
        fprintf(stderr, "first_frame_probe: the colour shows before the run\n");
        return 2;
    }

    double t0 = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(cmd[0], cmd);
        _exit(127);
    }
    double shown = -1;
    while (now_ms() - t0 < kTimeoutMs) {
        if (matching(dpy, root, w, h / 2, rgb) >= w / 2) {
            shown = now_ms() - t0;
            break;
        }
        usleep(kPollMs * 1000);
    }
    printf("%.0f\n", shown);
    fflush(stdout);
    kill(pid, SIGTERM);
    waitpid(pid, NULL, 0);
    if (win)
        XDestroyWindow(dpy, win);
    XClearWindow(dpy, root);
    XCloseDisplay(dpy);
    return shown < 0;
}
