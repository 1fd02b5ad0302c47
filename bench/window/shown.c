// SPDX-License-Identifier: GPL-3.0-or-later
/* Times the real window from outside: until a part of the screen shows
 * what it shows once the window has settled.
 *
 *   shown capture X Y W H REF -- PROGRAM ARGS...  runs the program, waits for
 *                                                 it to settle, keeps the part
 *   shown time    X Y W H REF -- PROGRAM ARGS...  ms from its start to the part
 *   shown grab    X Y W H REF                     keeps the part as it is now
 *   shown key     X Y W H REF KEY [MOD]           ms from the key (an X keysym
 *                                                 name, MOD one of alt, ctrl,
 *                                                 shift) to the part
 *   shown type    X Y W H REF LETTERS             ms from the last of the
 *                                                 letters, typed at once
 *   shown keys    X Y W H REF FROM GAP KEY...     keys (MOD+KEY for one with a
 *                                                 modifier) GAP ms apart, and
 *                                                 ms from the first or the
 *                                                 last of them (FROM)
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static size_t grab(Display *d, int x, int y, int w, int h, unsigned char *out)
{
    XImage *image =
        XGetImage(d, DefaultRootWindow(d), x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    size_t n = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            unsigned long p = XGetPixel(image, col, row);
            out[n++] = (unsigned char)(p >> 16);
            out[n++] = (unsigned char)(p >> 8);
            out[n++] = (unsigned char)p;
        }
    XDestroyImage(image);
    return n;
}

/* libXtst's, declared here since its header may not be installed. */
extern int XTestFakeKeyEvent(Display *display, unsigned int keycode, Bool press,
                             unsigned long delay);

static int wait_for(Display *d, int x, int y, int w, int h, const unsigned char *want,
                    unsigned char *got, size_t size, double start)
{
    while (now_ms() - start < 10000) {
        if (grab(d, x, y, w, h, got) == size && memcmp(got, want, size) == 0) {
            printf("%.1f\n", now_ms() - start);
            return 0;
        }
    }
    fprintf(stderr, "shown: never matched\n");
    return 1;
}

static int read_ref(const char *ref, unsigned char *want, size_t size)
{
    FILE *f = fopen(ref, "rb");
    const int ok = f && fread(want, 1, size, f) == size;
    if (f)
        fclose(f);
    if (!ok)
        fprintf(stderr, "shown: no reference %s\n", ref);
    return ok;
}

static int write_ref(const char *ref, const unsigned char *got, size_t size)
{
    FILE *f = fopen(ref, "wb");
    const int ok = f && fwrite(got, 1, size, f) == size;
    if (f)
        fclose(f);
    return ok;
}

static KeyCode modifier(Display *d, const char *name)
{
    return XKeysymToKeycode(d, XStringToKeysym(strcmp(name, "alt") == 0    ? "Alt_L"
                                               : strcmp(name, "ctrl") == 0 ? "Control_L"
                                                                           : "Shift_L"));
}

/* One key, "name" or "mod+name". */
static int press(Display *d, const char *chord)
{
    char mod[16] = "";
    const char *name = chord;
    const char *plus = strchr(chord, '+');
    if (plus && plus != chord && plus[1] && (size_t)(plus - chord) < sizeof mod) {
        memcpy(mod, chord, (size_t)(plus - chord));
        mod[plus - chord] = 0;
        name = plus + 1;
    }
    const KeyCode key = XKeysymToKeycode(d, XStringToKeysym(name));
    const KeyCode held = mod[0] ? modifier(d, mod) : 0;
    if (key == 0)
        return 0;
    if (held)
        XTestFakeKeyEvent(d, held, True, 0);
    XTestFakeKeyEvent(d, key, True, 0);
    XTestFakeKeyEvent(d, key, False, 0);
    if (held)
        XTestFakeKeyEvent(d, held, False, 0);
    XFlush(d);
    return 1;
}

static int quick(Display *d, int argc, char **argv, int x, int y, int w, int h, size_t size)
{
    unsigned char *want = malloc(size), *got = malloc(size);
    if (strcmp(argv[1], "grab") == 0)
        return grab(d, x, y, w, h, got) == size && write_ref(argv[6], got, size) ? 0 : 1;
    if (argc < 8 || !read_ref(argv[6], want, size))
        return 2;
    if (strcmp(argv[1], "keys") == 0) {
        if (argc < 10)
            return 2;
        const int fromFirst = strcmp(argv[7], "first") == 0;
        const int gap = atoi(argv[8]);
        double start = 0;
        for (int k = 9; k < argc; ++k) {
            if (k > 9 && gap > 0)
                usleep((useconds_t)gap * 1000);
            if (!press(d, argv[k]))
                return 2;
            if (k == 9 || !fromFirst)
                start = now_ms();
        }
        return wait_for(d, x, y, w, h, want, got, size, start);
    }
    if (strcmp(argv[1], "type") == 0) {
        for (const char *c = argv[7]; *c; ++c) {
            const char name[2] = {*c, 0};
            const KeyCode letter = XKeysymToKeycode(d, XStringToKeysym(name));
            XTestFakeKeyEvent(d, letter, True, 0);
            XTestFakeKeyEvent(d, letter, False, 0);
        }
        XFlush(d);
        return wait_for(d, x, y, w, h, want, got, size, now_ms());
    }
    const KeyCode key = XKeysymToKeycode(d, XStringToKeysym(argv[7]));
    KeyCode mod = 0;
    if (argc > 8)
        mod = XKeysymToKeycode(d, XStringToKeysym(strcmp(argv[8], "alt") == 0    ? "Alt_L"
                                                  : strcmp(argv[8], "ctrl") == 0 ? "Control_L"
                                                                                 : "Shift_L"));
    if (key == 0)
        return 2;
    if (mod)
        XTestFakeKeyEvent(d, mod, True, 0);
    XTestFakeKeyEvent(d, key, True, 0);
    XTestFakeKeyEvent(d, key, False, 0);
    if (mod)
        XTestFakeKeyEvent(d, mod, False, 0);
    XFlush(d);
    const double start = now_ms();
    return wait_for(d, x, y, w, h, want, got, size, start);
}

int main(int argc, char **argv)
{
    if (argc >= 7 && (strcmp(argv[1], "grab") == 0 || strcmp(argv[1], "key") == 0 ||
                      strcmp(argv[1], "type") == 0 || strcmp(argv[1], "keys") == 0)) {
        Display *d = XOpenDisplay(NULL);
        if (!d)
            return 2;
        const int w = atoi(argv[4]), h = atoi(argv[5]);
        return quick(d, argc, argv, atoi(argv[2]), atoi(argv[3]), w, h, (size_t)w * (size_t)h * 3);
    }
    if (argc < 9 || strcmp(argv[7], "--") != 0) {
        fprintf(stderr, "usage: shown capture|time X Y W H REF -- PROGRAM ARGS...\n");
        return 2;
    }
    const int capture = strcmp(argv[1], "capture") == 0;
    const int x = atoi(argv[2]), y = atoi(argv[3]), w = atoi(argv[4]), h = atoi(argv[5]);
    const char *ref = argv[6];
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "shown: no display\n");
        return 2;
    }
    const size_t size = (size_t)w * (size_t)h * 3;
    unsigned char *want = malloc(size), *got = malloc(size);
    if (!capture && !read_ref(ref, want, size))
        return 2;
    const double start = now_ms();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[8], argv + 8);
        _exit(127);
    }
    int result = 1;
    if (capture) {
        usleep(3000 * 1000);
        if (grab(d, x, y, w, h, got) == size && write_ref(ref, got, size))
            result = 0;
    } else {
        result = wait_for(d, x, y, w, h, want, got, size, start);
    }
    kill(child, SIGTERM);
    waitpid(child, NULL, 0);
    return result;
}
