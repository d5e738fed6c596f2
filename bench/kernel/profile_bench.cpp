// Cost of the profile functions on a cached file: the program reads its settings at the
// moment of use, so a read must stay cheap; a write pays for fsync and rename.
#include "kernel/drives.h"
#include "win/kernel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

void boot_once() {
    static bool done = [] {
        char tmpl[] = "/tmp/vantle-kernel-bench-XXXXXX";
        host::Options o;
        o.data_dir = ::mkdtemp(tmpl);
        kernel::boot(o);
        std::ofstream ini(o.data_dir + "/c/WINDOWS/CONTROL.INI", std::ios::binary);
        ini << "[Screen Saver.Vantle]\r\n";
        for (int i = 0; i < 40; ++i) {
            ini << "Key" << i << "=" << i << "\r\n";
        }
        ini << "Interval=60\r\n";
        ini.close();
        // Settings folders are as users have them: not changed in the last seconds.
        const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
        std::filesystem::last_write_time(o.data_dir + "/c/WINDOWS", past);
        std::filesystem::last_write_time(o.data_dir + "/c", past);
        return true;
    }();
    (void)done;
}

void BM_GetPrivateProfileInt(benchmark::State& state) {
    boot_once();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            GetPrivateProfileInt("Screen Saver.Vantle", "Interval", 0, "control.ini"));
    }
}
BENCHMARK(BM_GetPrivateProfileInt);

void BM_GetPrivateProfileStringMissing(benchmark::State& state) {
    boot_once();
    char buf[256];
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetPrivateProfileString("Screen Saver.Vantle", "Missing", "", buf,
                                                         sizeof buf, "control.ini"));
    }
}
BENCHMARK(BM_GetPrivateProfileStringMissing);

void BM_WritePrivateProfileString(benchmark::State& state) {
    boot_once();
    int n = 0;
    for (auto _ : state) {
        WritePrivateProfileString("Screen Saver.Vantle", "Interval", (++n & 1) ? "61" : "62",
                                  "control.ini");
        // The write reaches the disk when the program waits; here, at once.
        WritePrivateProfileString(nullptr, nullptr, nullptr, "control.ini");
    }
}
BENCHMARK(BM_WritePrivateProfileString)->Iterations(200);

void BM_OpenFileExistCaseInsensitive(benchmark::State& state) {
    boot_once();
    OFSTRUCT of;
    for (auto _ : state) {
        benchmark::DoNotOptimize(OpenFile("c:\\windows\\control.ini", &of, OF_EXIST));
    }
}
BENCHMARK(BM_OpenFileExistCaseInsensitive);

} // namespace

BENCHMARK_MAIN();
