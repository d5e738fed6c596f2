// Runs of the real vantle program in saver mode on a data folder installed by the
// program itself, with clips of one solid colour each, so that a screenshot tells which
// clip plays where.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "shell_fixture.h"
#include "test_util.h"

namespace saver_test {

// Colours of the test clips (0xRRGGBB).
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kMagenta = 0xFF00FF;

// The clips every test can use, encoded once per test program: RED.AVI, GREEN.AVI,
// BLUE.AVI, MAGENTA.AVI (160 x 120, one second), LONG.AVI (magenta, four seconds),
// BROKEN.AVI (not a clip) and ODD.XYZ (a type no device plays).
const std::filesystem::path& ClipFolder();

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Box& b);

// Pixels of a screenshot.
struct Shot {
    host_test::Image image;
    bool ok = false;
    uint32_t at(int x, int y) const;
    // The colour is within a small distance of the target on every channel.
    static bool near(uint32_t c, uint32_t target);
    bool is(int x, int y, uint32_t target) const { return near(at(x, y), target); }
    // The bounding box and count of the pixels near the colour.
    Box box_of(uint32_t target, int* count = nullptr) const;
};

// The bytes of a reel file holding these clips (DOS paths), as the program writes it: the
// list's class, the count, then the clips (class CMovie the first time, a reference to
// class 3 after), each path with a one-byte length (255 and more: FF and a WORD).
std::string ReelBytes(const std::vector<std::string>& paths);

class Saver : public shell_test::Session {
public:
    // Installs a fresh data folder (the program's own first run, without the sample
    // disc) on a screen of that size, and copies the test clips to C:\CLIPS.
    explicit Saver(std::string screen = "640x480");
    // Settings of the program's section ("Key=Value"), put first so they win.
    void settings(std::initializer_list<std::string> lines);
    // Writes C:\REEL.LST with the clips (DOS paths) and points ReelPath at it.
    void reel(const std::vector<std::string>& paths);
    // Writes raw bytes as the reel file.
    void reel_bytes(const std::string& bytes);
    // Copies a test clip into the library folder C:\VANTLE\MOVIES.
    void library(const std::string& name);
    // Runs "/s" with the script; --screen and --screenshot are added.
    const host_test::Run& saver(const std::string& script, std::vector<std::string> extra = {});
    Shot shot(const std::string& name) const;
    std::string shot_path(const std::string& name) const { return (dir.path / name).string(); }
    // The clip files the MCI devices opened, in order (DOS paths).
    std::vector<std::string> opened() const;
    // The times (ms) at which each clip was opened.
    std::vector<long> opened_at() const;

    std::string screen;
};

} // namespace saver_test
