// The animated scenes and tunes of the sample clips, drawn procedurally.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sampledisc {

// Draws frame time `t` (seconds) of a clip `length` seconds long into `px`
// (0x00RRGGBB, width * height, no padding).
using SceneFn = void (*)(double t, double length, int width, int height, uint32_t* px);

// One sample of the clip's tune at time `t`, in [-1, 1].
using TuneFn = double (*)(double t, double length);

struct Scene {
    const char* name; // 8.3 base name, upper case
    SceneFn draw;
    TuneFn tune;
};

const std::vector<Scene>& scenes();

} // namespace sampledisc
