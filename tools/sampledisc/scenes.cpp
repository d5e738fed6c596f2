// Six short scenes and their tunes. Everything is a pure function of time and size, so
// the clips come out the same on every build.
#include "scenes.h"

#include <algorithm>
#include <cmath>

namespace sampledisc {

namespace {

// Paints six animated scenes and computes their tunes, keeping no state between calls, so frames
// and samples can be asked for in any order. A draw function fills the whole background first and
// then blends shapes over it with disc, ellipse or its own loops, which read the pixels already
// there. Colours are worked on as doubles and packed into 0x00RRGGBB at the end of each step. The
// tunes differ only in their notes, tempo and drone, which they pass to melody. scenes() ties
// names, pictures and tunes together for callers.
constexpr double kPi = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

// Goes from a to b as t runs from 0 to 1, and holds the end colours outside that range. Several
// scenes rely on the clamp: in draw_waves the sky's ratio passes 1 halfway down the picture and
// simply stays at the lower colour.
Rgb mix(Rgb a, Rgb b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

uint32_t pack(Rgb c) {
    // Clamps before rounding, so the largest value is 255.5, which truncates to 255 and can't
    // spill into the next channel.
    auto ch = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5); };
    return (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
}

Rgb unpack(uint32_t p) {
    return {double((p >> 16) & 255), double((p >> 8) & 255), double(p & 255)};
}

// Rises from 0 at e0 to 1 at e1 with a level slope at both ends; halfway it gives 0.25 * 2 = 0.5.
// e0 and e1 must differ, since their distance is the divisor.
double smooth(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// Blends a disc of radius r at (cx, cy) over the picture, with a one-pixel soft edge.
void disc(uint32_t* px, int w, int h, double cx, double cy, double r, Rgb c, double alpha = 1) {
    // Limits the work to a box around the disc, with a margin of 2 for the soft edge, cut to the
    // picture. A disc wholly outside gives an empty range and draws nothing.
    int x0 = std::max(0, int(cx - r - 2)), x1 = std::min(w - 1, int(cx + r + 2));
    int y0 = std::max(0, int(cy - r - 2)), y1 = std::min(h - 1, int(cy + r + 2));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Distances are taken from the pixel's centre, hence the 0.5.
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            double a = alpha * (1 - smooth(r - 0.75, r + 0.75, d));
            if (a > 0) {
                uint32_t& p = px[y * w + x];
                p = pack(mix(unpack(p), c, a));
            }
        }
    }
}

// A soft-edged ellipse (shadows).
void ellipse(uint32_t* px, int w, int h, double cx, double cy, double rx, double ry, Rgb c,
             double alpha) {
    int x0 = std::max(0, int(cx - rx - 2)), x1 = std::min(w - 1, int(cx + rx + 2));
    int y0 = std::max(0, int(cy - ry - 2)), y1 = std::min(h - 1, int(cy + ry + 2));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Dividing by the radii turns the ellipse into a unit circle. The edge fades between
            // 0.7 and 1.0 of the radius, so it softens in proportion to size, unlike the fixed
            // edge of disc.
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            double a = alpha * (1 - smooth(0.7, 1.0, std::sqrt(dx * dx + dy * dy)));
            if (a > 0) {
                uint32_t& p = px[y * w + x];
                p = pack(mix(unpack(p), c, a));
            }
        }
    }
}

// A note of a soft bell-like voice: a sine with its octave, decaying.
double voice(double t, double freq) {
    if (t < 0) {
        return 0;
    }
    // The volume rises over the first 10 ms, as a sudden start would click, and then decays to
    // about 5 percent after one second.
    double env = std::min(1.0, t / 0.01) * std::exp(-3.0 * t);
    return env * (0.8 * std::sin(2 * kPi * freq * t) + 0.2 * std::sin(4 * kPi * freq * t));
}

// Plays `notes` (Hz, 0 = rest) one every `step` seconds, over a quiet drone at `drone` Hz.
double melody(double t, double length, const double* notes, int count, double step, double drone) {
    double s = 0;
    int i = int(t / step);
    // The current note and the three before it sound together, so the tails overlap. With step
    // 0.25 at t = 1.1, i is 4 and notes 1 to 4 are heard, with ages 0.85, 0.6, 0.35 and 0.1 s. The
    // modulo repeats the tune when the clip outlasts it.
    for (int k = std::max(0, i - 3); k <= i; ++k) {
        double f = notes[k % count];
        if (f > 0) {
            s += voice(t - k * step, f);
        }
    }
    // Fades in over the first quarter second and out over the last. Outside the clip the value
    // goes negative, and the max below turns it into silence.
    double fade = std::min(1.0, std::min(t, length - t) / 0.25);
    s += 0.15 * std::sin(2 * kPi * drone * t);
    return 0.45 * s * std::max(0.0, fade);
}

// ---- Sunrise: the sky brightens from night to morning as the sun climbs out of the sea.

void draw_sunrise(double t, double length, int w, int h, uint32_t* px) {
    double p = t / length;
    double horizon = h * 0.62;
    Rgb top = mix({20, 24, 70}, {70, 140, 220}, p);
    Rgb low = mix({120, 60, 110}, {255, 190, 120}, p);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb c;
            if (y < horizon) {
                // The exponent holds the upper colour longer, so most of the change falls near the
                // horizon.
                c = mix(top, low, std::pow(y / horizon, 1.6));
            } else {
                double d = (y - horizon) / (h - horizon);
                c = mix(mix({30, 40, 90}, {40, 90, 160}, p), {10, 20, 50}, d);
                double shimmer = std::sin(x * 0.35 + y * 0.9 - t * 6) * 0.5 + 0.5;
                // A bell-shaped column of light under the sun, narrow across and growing with p,
                // so the sea shows no reflection at the start.
                double glow = std::exp(-std::pow((x - w * 0.5) / (w * 0.08), 2)) * p;
                c = mix(c, {255, 200, 120}, glow * shimmer * 0.8);
            }
            px[y * w + x] = pack(c);
        }
    }
    // At h = 240 the horizon is at 148.8 and the sun's centre moves from 177.6 up to 69.6. Its
    // radius is 26.4, so at the start its top, at 151.2, is still below the horizon.
    double sun_y = horizon + h * 0.12 - p * h * 0.45;
    double r = h * 0.11;
    // A faint halo, drawn before the sun so that the sun covers its middle. Unlike the sun, it is
    // not cut off at the horizon.
    disc(px, w, h, w * 0.5, sun_y, r * 1.6, {255, 220, 150}, 0.25);
    for (int y = 0; y < int(horizon) && y < h; ++y) { // the sun sets behind the horizon
        for (int x = 0; x < w; ++x) {
            double d = std::hypot(x + 0.5 - w * 0.5, y + 0.5 - sun_y);
            double a = 1 - smooth(r - 0.75, r + 0.75, d);
            if (a > 0) {
                px[y * w + x] =
                    pack(mix(unpack(px[y * w + x]), mix({255, 120, 60}, {255, 235, 170}, p), a));
            }
        }
    }
}

double tune_sunrise(double t, double length) {
    static const double notes[] = {261.6, 329.6, 392.0, 523.3, 392.0, 329.6, 293.7, 0};
    return melody(t, length, notes, 8, 0.5, 130.8);
}

// ---- Bounce: a red ball bounces across a meadow under a blue sky.

void draw_bounce(double t, double /*length*/, int w, int h, uint32_t* px) {
    double ground = h * 0.78;
    for (int y = 0; y < h; ++y) {
        Rgb c = y < ground ? mix({90, 160, 235}, {200, 230, 250}, y / ground)
                           : mix({90, 180, 80}, {40, 120, 50}, (y - ground) / (h - ground));
        for (int x = 0; x < w; ++x) {
            px[y * w + x] = pack(c);
        }
    }
    double r = h * 0.09;
    double period = 1.0;
    double phase = std::fmod(t, period) / period;
    double height = 4 * phase * (1 - phase); // a parabola per bounce
    // The path runs to the right edge and back: the remainder covers both legs, and the lines
    // below mirror the second. At 320 x 240, r is 21.6 and the speed 112 pixels a second, so the
    // ball turns after 276.8 / 112, about 2.5 s.
    double x = r + std::fmod(t * w * 0.35, 2 * (w - 2 * r));
    if (x > w - r) {
        x = 2 * (w - r) - x;
    }
    double y = ground - r - height * h * 0.5;
    // Flattens the ball only near the ground, where height is below 0.125, by up to a quarter at
    // the moment of contact.
    double squash = std::max(0.0, 1 - height * 8) * 0.25;
    // Drawn before the ball so that the ball lies over its shadow. The shadow gets narrower and
    // fainter as the ball rises.
    ellipse(px, w, h, x, ground + r * 0.1, r * (1.2 - height * 0.5), r * 0.25, {20, 60, 20},
            0.5 - height * 0.3);
    for (int py = std::max(0, int(y - r * 1.3)); py < std::min(h, int(y + r * 1.3)); ++py) {
        for (int qx = std::max(0, int(x - r * 1.4)); qx < std::min(w, int(x + r * 1.4)); ++qx) {
            double dx = (qx + 0.5 - x) / (r * (1 + squash));
            // Moving the centre down by r * squash while shortening the radius by the same amount
            // keeps the lowest point at y + r, so a flattened ball still touches the ground.
            double dy = (py + 0.5 - y - r * squash) / (r * (1 - squash));
            double d = std::sqrt(dx * dx + dy * dy);
            double a = 1 - smooth(0.95, 1.05, d);
            if (a > 0) {
                // Brightest around a point up and to the left of the centre, which makes the disc
                // look round.
                double light = std::clamp(1.2 - std::hypot(dx + 0.4, dy + 0.4), 0.2, 1.0);
                Rgb c = mix({120, 10, 20}, {250, 90, 80}, light);
                px[py * w + qx] = pack(mix(unpack(px[py * w + qx]), c, a));
            }
        }
    }
}

double tune_bounce(double t, double length) {
    static const double notes[] = {392.0, 523.3, 392.0, 659.3, 587.3, 523.3, 440.0, 523.3};
    return melody(t, length, notes, 8, 0.25, 196.0);
}

// ---- Waves: rolling sea under a pale evening sky.

void draw_waves(double t, double /*length*/, int w, int h, uint32_t* px) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            px[y * w + x] = pack(mix({250, 210, 170}, {150, 190, 230}, double(y) / (h * 0.5)));
        }
    }
    disc(px, w, h, w * 0.75, h * 0.22, h * 0.08, {255, 245, 200});
    const Rgb layers[] = {{70, 130, 190}, {40, 100, 170}, {25, 75, 140}, {15, 50, 110}};
    // Painted from back to front: each layer fills from its crest to the bottom of the picture,
    // and the next, lower one covers part of it. Changing the order would hide the nearer waves.
    for (int l = 0; l < 4; ++l) {
        double base = h * (0.45 + l * 0.13);
        double amp = h * (0.03 + l * 0.012);
        double speed = 1.2 + l * 0.6;
        for (int x = 0; x < w; ++x) {
            double fx = double(x) / w;
            double top = base + amp * std::sin(fx * (6 + l * 2) + t * speed + l) +
                         amp * 0.4 * std::sin(fx * 17 - t * speed * 1.7);
            for (int y = std::max(0, int(top)); y < h; ++y) {
                // Whitens only the 2.5 pixels or so below the crest.
                double foam = std::max(0.0, 1 - (y - top) / 2.5);
                px[y * w + x] = pack(mix(layers[l], {235, 245, 255}, foam * 0.7));
            }
        }
    }
}

double tune_waves(double t, double length) {
    static const double notes[] = {220.0, 0, 261.6, 293.7, 0, 329.6, 293.7, 0};
    return melody(t, length, notes, 8, 0.6, 110.0);
}

// ---- Stars: flying through a starfield.

void draw_stars(double t, double /*length*/, int w, int h, uint32_t* px) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double dx = (x - w * 0.3) / w, dy = (y - h * 0.6) / h;
            double neb = std::exp(-(dx * dx + dy * dy) * 12);
            px[y * w + x] = pack(mix({4, 4, 16}, {70, 30, 90}, neb));
        }
    }
    // Restarting from the same seed on every call gives each star the same place and starting
    // depth in every frame, so only t moves it. All three numbers are drawn before the skip below;
    // drawing fewer for a hidden star would shift all the stars after it.
    uint32_t seed = 12345;
    auto rnd = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (int i = 0; i < 220; ++i) {
        double sx = rnd() * 2 - 1, sy = rnd() * 2 - 1, z0 = rnd();
        // Depth shrinks with time and wraps from near to far, a full pass taking about 3.3 s.
        // Adding 10 keeps the remainder's argument positive for clips up to about 33 s, and the
        // 0.02 keeps z away from 0, as it divides below.
        double z = std::fmod(z0 - t * 0.3 + 10, 1.0) + 0.02;
        double x = w * 0.5 + sx / z * w * 0.25;
        double y = h * 0.5 + sy / z * h * 0.25;
        if (x < -4 || y < -4 || x > w + 4 || y > h + 4) {
            continue;
        }
        double bright = std::clamp(1.2 - z, 0.2, 1.0);
        Rgb c = mix({120, 140, 200}, {255, 255, 240}, bright);
        disc(px, w, h, x, y, 0.5 + (1 - z) * h / 160.0, c, bright);
    }
}

double tune_stars(double t, double length) {
    static const double notes[] = {659.3, 587.3, 493.9, 440.0, 493.9, 587.3, 784.0, 0};
    return melody(t, length, notes, 8, 0.4, 164.8);
}

// ---- Pinwheel: a paper pinwheel turning in the wind.

void draw_pinwheel(double t, double /*length*/, int w, int h, uint32_t* px) {
    double cx = w * 0.5, cy = h * 0.42, r = h * 0.34;
    double angle = t * 2.2;
    const Rgb blades[] = {{235, 70, 70}, {250, 180, 50}, {80, 190, 90}, {70, 130, 230}};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb c = mix({255, 250, 235}, {230, 220, 245}, double(y) / h);
            // The stick.
            if (std::abs(x + 0.5 - cx) < h * 0.015 + 0.5 && y > cy) {
                c = {150, 110, 70};
            }
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            double d = std::hypot(dx, dy);
            if (d < r + 1) {
                double a = std::atan2(dy, dx) - angle;
                // Brings the angle into 0 to 2 pi, so that the blade index is 0 to 3. fmod keeps
                // the sign of its argument, so ten whole turns are added first; that is enough for
                // about 27 s of turning.
                a = std::fmod(a + 20 * kPi, 2 * kPi);
                int blade = int(a / (kPi / 2));
                double within = std::fmod(a, kPi / 2) / (kPi / 2);
                // Each blade is a curved triangle: wide near its leading edge.
                double edge = r * (0.35 + 0.65 * within);
                double cover = 1 - smooth(edge - 0.75, edge + 0.75, d);
                Rgb bc = mix(blades[blade], {255, 255, 255}, 0.25 * (1 - within));
                c = mix(c, bc, cover);
            }
            px[y * w + x] = pack(c);
        }
    }
    // Comes last so that the hub covers the point where the blades and the stick meet.
    disc(px, w, h, cx, cy, h * 0.03 + 0.5, {240, 240, 240});
}

double tune_pinwheel(double t, double length) {
    static const double notes[] = {523.3, 659.3, 784.0, 659.3, 587.3, 698.5, 880.0, 698.5};
    return melody(t, length, notes, 8, 0.3, 261.6);
}

// ---- Aurora: northern lights over dark mountains.

void draw_aurora(double t, double /*length*/, int w, int h, uint32_t* px) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double fx = double(x) / w, fy = double(y) / h;
            Rgb c = mix({5, 10, 30}, {15, 35, 60}, fy);
            for (int band = 0; band < 2; ++band) {
                double centre = 0.3 + band * 0.12 +
                                0.08 * std::sin(fx * 5 + t * (0.8 + band * 0.5)) +
                                0.03 * std::sin(fx * 13 - t * 1.3);
                // Distance from the curtain's centre line in units of 0.09 of the height; the
                // light falls off as a bell curve on both sides.
                double dist = (fy - centre) / 0.09;
                double curtain =
                    std::exp(-dist * dist) * (0.6 + 0.4 * std::sin(fx * 40 + t * 3 + band));
                c = mix(c, band == 0 ? Rgb{60, 240, 140} : Rgb{170, 90, 230}, curtain * 0.8);
            }
            // Depends on x alone, so the mountains stand still. They replace the colour instead of
            // blending, which hides any light behind them.
            double ridge = 0.72 + 0.08 * std::sin(fx * 7.0) + 0.05 * std::sin(fx * 17.0 + 1.3);
            if (fy > ridge) {
                c = mix({10, 15, 25}, {5, 8, 12}, (fy - ridge) * 3);
            }
            px[y * w + x] = pack(c);
        }
    }
}

double tune_aurora(double t, double length) {
    static const double notes[] = {293.7, 0, 349.2, 440.0, 0, 392.0, 349.2, 0};
    return melody(t, length, notes, 8, 0.7, 146.8);
}

} // namespace

// The list is built on the first call and the same object is returned each time, so pointers to
// its elements stay valid. Callers find scenes by these names, so a renamed scene must be renamed
// there too.
const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = {
        {"SUNRISE", draw_sunrise, tune_sunrise},    {"BOUNCE", draw_bounce, tune_bounce},
        {"WAVES", draw_waves, tune_waves},          {"STARS", draw_stars, tune_stars},
        {"PINWHEEL", draw_pinwheel, tune_pinwheel}, {"AURORA", draw_aurora, tune_aurora},
    };
    return all;
}

} // namespace sampledisc
