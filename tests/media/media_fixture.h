// A headless platform with the media devices installed, and a drive D: of test clips of
// known content made once per run with FFmpeg's encoders.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mmsystem.h"
#include "windows.h"

namespace media_test {

// Colours of the solid clips (0x00RRGGBB).
constexpr uint32_t kRed = 0xC82828;
constexpr uint32_t kGreen = 0x28C83C;
constexpr uint32_t kBlue = 0x2840C8;
constexpr uint32_t kBackground = 0x808080; // the test windows' class brush paints nothing:
                                           // the screen is cleared to this before each test

// Writes the clips into `dir` (once per process):
//   RED.AVI    320 x 240, 15 fps, 30 frames (2 s), red, with a tone
//   SWITCH.AVI 160 x 120, 15 fps, 15 green frames then 15 blue
//   RED.MPG    320 x 240, 25 fps, 50 frames, red, with sound   BLUE.MPG  25 blue frames
//   TONE.WAV   1 s of 440 Hz                                  JUNK.AVI  random bytes
//   EMPTY.AVI  no bytes        CUT.AVI, CUT.MPG  the first part of RED.AVI, RED.MPG
//   RED.DV     RED.AVI under another extension
//   SONG.MID   a file of a type whose device is not installed
//   NOTES.XYZ  a file of a type with no device
const std::filesystem::path& clips_dir();

bool similar(uint32_t a, uint32_t b, int tolerance = 40);

// The number after "name": in a JSON trace line, or -1.
long long field(const std::string& line, const std::string& name);

class MediaTest : public ::testing::Test {
public:
    // Runs the process on the wall clock (--realtime) instead of the virtual clock; call
    // before the first test starts.
    static void use_wall_clock() { s_wall_clock = true; }

protected:
    static inline bool s_wall_clock = false;

    void SetUp() override;
    void TearDown() override;

    // A visible pop-up window at (x, y) of w x h on the screen (client = window).
    HWND window(int x, int y, int w, int h, HWND parent = 0, DWORD extra_style = 0);
    static uint32_t pixel(int x, int y);

    // mciSendCommand(MCI_OPEN) by type and/or element; returns the result, id in *id.
    DWORD open(const char* type, const char* element, UINT* id, DWORD extra = 0);
    // The "mci" trace lines written since SetUp.
    std::vector<std::string> trace_lines() const;

    std::filesystem::path data_;
    size_t trace_start_ = 0;
    std::vector<HWND> windows_;
};

} // namespace media_test
