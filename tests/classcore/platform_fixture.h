// A headless host and freshly booted virtual drives for each test: drive C: in a
// temporary data folder, more drives mounted on request. Shared by the data-layer tests
// (class library core, reels, bitmaps, DOS services).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "host/host.h"
#include "kernel/drives.h"

// A string of the bytes listed, for building binary files in the tests.
inline std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vantle-data-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        host::Options options;
        options.headless = true;
        options.data_dir = dir_.string();
        static bool started = false;
        if (!started) {
            ASSERT_TRUE(host::start(options));
            started = true;
        }
        kernel::boot(options);
    }

    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Mounts a drive letter on a new folder under the data folder; returns the folder.
    std::filesystem::path mount(char letter, kernel::DriveType type) {
        const std::filesystem::path folder = dir_ / (std::string("drive-") + letter);
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(kernel::mount(letter, folder.string(), type));
        return folder;
    }

    // The host path of drive C: relative path `rel` ("WINDOWS/WIN.INI").
    std::filesystem::path c(const std::string& rel = "") const { return dir_ / "c" / rel; }

    static void write(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
};
