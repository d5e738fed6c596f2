// Screen geometry: how the program's screen fits an output of any size.
#include "host/host.h"

#include <algorithm>
#include <cmath>

namespace host {

namespace {

constexpr int kBaseWidth = 640; // the smallest screen the program is drawn for
constexpr int kBaseHeight = 480;

} // namespace

ScreenFit fit_screen(int output_width, int output_height) {
    ScreenFit fit;
    int w = std::max(1, output_width), h = std::max(1, output_height);
    if (w >= kBaseWidth && h >= kBaseHeight) {
        int k = std::max(1, std::min(w / kBaseWidth, h / kBaseHeight));
        fit.width = w / k;
        fit.height = h / k;
        fit.scale = k;
        fit.dest_width = fit.width * k;
        fit.dest_height = fit.height * k;
    } else {
        double s =
            std::min(static_cast<double>(w) / kBaseWidth, static_cast<double>(h) / kBaseHeight);
        fit.width = kBaseWidth;
        fit.height = kBaseHeight;
        fit.scale = 0;
        fit.dest_width = std::clamp(static_cast<int>(std::lround(kBaseWidth * s)), 1, w);
        fit.dest_height = std::clamp(static_cast<int>(std::lround(kBaseHeight * s)), 1, h);
    }
    fit.dest_x = (w - fit.dest_width) / 2;
    fit.dest_y = (h - fit.dest_height) / 2;
    return fit;
}

} // namespace host
