// Black windows over the monitors the program's screen does not use: the other X
// screens of the display, and the other monitors of its own screen. The X server paints
// them itself (a black background), so they cost nothing to keep up; pointer input on
// them is reported so that it counts as input anywhere.
#pragma once

#include <memory>
#include <vector>

namespace host {

class Covers {
public:
    struct Area {
        int x, y, w, h;
    };
    struct Input {
        enum Kind { Move, Down, Up } kind;
        int button; // 1 left, 2 middle, 3 right
        // Where, as a fraction of the covered area (0..1).
        double fx, fy;
    };
    virtual ~Covers() = default;
    // Takes the input that has arrived, without waiting.
    virtual std::vector<Input> poll() = 0;
    // How many windows it holds.
    virtual size_t count() const = 0;
};

// Opens a connection of its own to $DISPLAY and covers every X screen but the default
// one, and each monitor of the default screen (as its RandR extension lists them) that
// lies outside `saver`, the area of the saver's own window. Null when there is nothing to
// cover or no X display.
std::unique_ptr<Covers> open_covers(const Covers::Area& saver);

} // namespace host
