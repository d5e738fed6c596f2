// Reads back what the X server shows, for the display tests. Kept apart: Xlib's macros
// do not mix with the test framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdint>

uint32_t root_pixel(int x, int y) {
    Display* d = XOpenDisplay(nullptr);
    if (!d)
        return 0xDEADBEEF;
    XImage* image = XGetImage(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
    uint32_t pixel = image ? static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF : 0xDEADBEEF;
    if (image)
        XDestroyImage(image);
    XCloseDisplay(d);
    return pixel;
}
