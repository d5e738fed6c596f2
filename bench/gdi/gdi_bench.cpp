// StretchDIBits throughput on the screen surface: a 640 x 480 24-bit picture and a
// 320 x 240 video frame (24 and 32 bits, unstretched and doubled), next to a plain
// memcpy of the same bytes. Rates are destination pixels per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <windows.h>

#include "gdi/dc.h"
#include "host/host.h"

namespace {

// The DC is built on the first call and kept for the rest of the process. stretch asks for it
// before its loop, so the headless start is never part of a measured pass.
HDC screen_dc() {
    static HDC dc = [] {
        host::Options o;
        o.headless = true;
        host::start(o);
        host::Screen& s = host::screen();
        return gdi::create_screen_dc(0, 0, gdi::Region(0, 0, s.width, s.height));
    }();
    return dc;
}

struct Picture {
    BITMAPINFOHEADER h{};
    std::vector<uint8_t> bits;
    Picture(int w, int hgt, int bpp) {
        h.biSize = sizeof h;
        h.biWidth = w;
        h.biHeight = hgt;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bpp);
        // DIB rows are padded to whole 32-bit units: 320 pixels of 24 bits are 7680 bits, so 240
        // units or 960 bytes. Without the rounding, a width such as 3 would give rows of 9 bytes
        // instead of 12.
        size_t stride = ((static_cast<size_t>(w) * bpp + 31) / 32) * 4;
        bits.resize(stride * hgt);
        for (size_t i = 0; i < bits.size(); ++i) {
            // The second term shifts the pattern by one every 512 bytes, so the picture is not one
            // short repeating run.
            bits[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
        }
    }
    // The cast holds only for depths without a colour table, such as the 24 and 32 bits used here,
    // because no palette entries follow h. The pointer is good as long as the Picture lives.
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(&h); }
};

void stretch(benchmark::State& state, int w, int h, int bpp, int scale) {
    HDC dc = screen_dc();
    Picture pic(w, h, bpp);
    for (auto _ : state) {
        StretchDIBits(dc, 0, 0, static_cast<INT>(w * scale), static_cast<INT>(h * scale), 0, 0,
                      static_cast<INT>(w), static_cast<INT>(h), pic.bits.data(), pic.bmi(),
                      DIB_RGB_COLORS, SRCCOPY);
        benchmark::ClobberMemory();
    }
    // Scale counts twice, once for each axis: 320 x 240 doubled is 307,200 pixels a pass, the same
    // as 640 x 480 unstretched. The cast comes first so that the product is computed in double and
    // cannot overflow an int.
    state.counters["pixels"] =
        benchmark::Counter(static_cast<double>(w) * h * scale * scale * state.iterations(),
                           benchmark::Counter::kIsRate);
}

void copy(benchmark::State& state, int w, int h, int bpp) {
    Picture pic(w, h, bpp);
    std::vector<uint8_t> dst(pic.bits.size());
    for (auto _ : state) {
        std::memcpy(dst.data(), pic.bits.data(), pic.bits.size());
        // Nothing reads dst afterwards, so without this barrier the compiler could drop the copy.
        benchmark::ClobberMemory();
    }
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(w) * h * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}

void BM_StretchDIBits_640x480_24(benchmark::State& s) {
    stretch(s, 640, 480, 24, 1);
}
void BM_Memcpy_640x480_24(benchmark::State& s) {
    copy(s, 640, 480, 24);
}
void BM_StretchDIBits_320x240_24(benchmark::State& s) {
    stretch(s, 320, 240, 24, 1);
}
void BM_StretchDIBits_320x240_24_x2(benchmark::State& s) {
    stretch(s, 320, 240, 24, 2);
}
void BM_StretchDIBits_320x240_32(benchmark::State& s) {
    stretch(s, 320, 240, 32, 1);
}
void BM_StretchDIBits_320x240_32_x2(benchmark::State& s) {
    stretch(s, 320, 240, 32, 2);
}
void BM_Memcpy_320x240_24(benchmark::State& s) {
    copy(s, 320, 240, 24);
}
void BM_Memcpy_320x240_32(benchmark::State& s) {
    copy(s, 320, 240, 32);
}

} // namespace

BENCHMARK(BM_StretchDIBits_640x480_24);
BENCHMARK(BM_Memcpy_640x480_24);
BENCHMARK(BM_StretchDIBits_320x240_24);
BENCHMARK(BM_StretchDIBits_320x240_24_x2);
BENCHMARK(BM_StretchDIBits_320x240_32);
BENCHMARK(BM_StretchDIBits_320x240_32_x2);
BENCHMARK(BM_Memcpy_320x240_24);
BENCHMARK(BM_Memcpy_320x240_32);

BENCHMARK_MAIN();
