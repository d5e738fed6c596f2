// libFuzzer target: arbitrary bytes as an initialisation file, read every way the
// profile functions allow, then written; a written key must read back, from the cache
// and from the file written to the disk, and a deleted key or section must be gone.
#include "kernel/drives.h"
#include "support/check.h"
#include "support/memdir.h"
#include "win/kernel.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using fuzz::check;

namespace {

constexpr const char* kFile = "FUZZ.INI";

std::vector<std::string> split_list(const char* buf, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n;) {
        std::string s(buf + i);
        out.push_back(s);
        i += static_cast<int>(s.size()) + 1;
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string host_file = [] {
        // Every write replaces the file (sync and rename): on a disk that is a flush per
        // input, so the data folder lives in memory.
        host::Options o;
        o.data_dir = fuzz::memory_data_dir("profile-fuzz");
        kernel::boot(o);
        return o.data_dir + "/c/WINDOWS/FUZZ.INI";
    }();
    std::ofstream(host_file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    WritePrivateProfileString(nullptr, nullptr, nullptr, kFile); // forget the cached copy

    static char buf[4096];
    int n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, kFile);
    check(n >= 0 && n < static_cast<int>(sizeof buf));
    std::vector<std::string> sections = split_list(buf, n);
    for (const std::string& s : sections) {
        n = GetPrivateProfileString(s.c_str(), nullptr, "", buf, sizeof buf, kFile);
        check(n >= 0 && n < static_cast<int>(sizeof buf));
        for (const std::string& k : split_list(buf, n)) {
            char value[64];
            int len = GetPrivateProfileString(s.c_str(), k.c_str(), "", value, sizeof value, kFile);
            check(len >= 0 && len < static_cast<int>(sizeof value) && value[len] == 0);
            GetPrivateProfileInt(s.c_str(), k.c_str(), 5, kFile);
        }
    }
    std::string section = sections.empty() ? "New" : sections.front();
    char value[16];
    check(WritePrivateProfileString(section.c_str(), "FuzzKey", "v1", kFile));
    GetPrivateProfileString(section.c_str(), "fuzzkey", "", value, sizeof value, kFile);
    check(std::strcmp(value, "v1") == 0);
    // Written to the disk and read from it again, the key is still there.
    check(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile));
    GetPrivateProfileString(section.c_str(), "fuzzkey", "", value, sizeof value, kFile);
    check(std::strcmp(value, "v1") == 0);
    check(WritePrivateProfileString(section.c_str(), "FuzzKey", nullptr, kFile));
    GetPrivateProfileString(section.c_str(), "FuzzKey", "gone", value, sizeof value, kFile);
    check(std::strcmp(value, "gone") == 0);
    check(WritePrivateProfileString(section.c_str(), nullptr, nullptr, kFile));
    // Only the first section of a name is deleted; a second one may then answer.
    // Writes wait in the cache until a flush: write them now, so that the next input,
    // written over the file, is not overwritten by this one's changes.
    check(WritePrivateProfileString(nullptr, nullptr, nullptr, kFile));
    return 0;
}
