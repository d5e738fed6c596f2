// A fresh data folder for each test, booted as the platform would boot it.
#pragma once

#include "host/host.h"
#include "kernel/drives.h"
#include "kernel/install.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Gives each test its own temporary data folder and the options that point the kernel at it. SetUp
// only prepares; a test or derived fixture adds drives or files and then calls boot(), which may
// be called again to restart on the same folder.
class KernelTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/vantle-kernel-XXXXXX";
        // mkdtemp writes the final name into tmpl, so it has to be a writable array and is copied
        // to dir_ afterwards.
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        options_.data_dir = dir_.string();
    }
    void TearDown() override {
        // Install steps are kept outside this object and would otherwise run in the next test's
        // boot.
        kernel::clear_install_steps();
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // teardown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    void boot() { kernel::boot(options_); }

    // A host path under drive C: ("WINDOWS/WIN.INI").
    std::string c(const std::string& rel) const { return (dir_ / "c" / rel).string(); }

    static void write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir_;
    host::Options options_;
};
