// Helpers of the host tests: running a program as a subprocess, temporary folders and
// reading PNG files back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace host_test {

struct Run {
    int status = -1; // exit status, or -1 when killed by a signal or the time limit
    std::string out, err;
};

// Runs `program` with `args`; kills it after `limit_ms`.
Run run(const std::string& program, const std::vector<std::string>& args, int limit_ms = 20000);

// A fresh folder, removed with the object.
struct TempDir {
    TempDir();
    ~TempDir();
    std::filesystem::path path;
    std::string file(const std::string& name, const std::string& content = "") const;
};

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // XRGB
};
bool read_png(const std::string& path, Image* out);

std::vector<std::string> lines(const std::string& text);

} // namespace host_test
