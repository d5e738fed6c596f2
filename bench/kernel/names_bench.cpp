// The first look at a folder of many long names: every name is given its short alias
// and the record of them is written. Measured as the saver's first start meets it, with
// the record removed before each run: one listing of a folder of N files whose names
// share their first letters ("holiday clip 00001.mp4") or are camera names
// ("VID_20230101_000001.mp4").
#include "kernel/drives.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

enum Kind { kStem = 0, kCamera = 1 };

std::string file_name(int kind, int i) {
    char name[64];
    if (kind == kStem) {
        std::snprintf(name, sizeof name, "holiday clip %05d.mp4", i);
    } else {
        std::snprintf(name, sizeof name, "VID_20230101_%02d%02d%02d.mp4", i / 3600 % 24,
                      i / 60 % 60, i % 60);
    }
    return name;
}

// A data folder with C:\CLIPS holding the files, made once per kind and size.
const std::string& data_folder(int kind, int count) {
    static std::map<std::pair<int, int>, std::string> made;
    auto& dir = made[{kind, count}];
    if (dir.empty()) {
        char tmpl[] = "/tmp/vantle-names-bench-XXXXXX";
        dir = ::mkdtemp(tmpl);
        const std::filesystem::path clips = std::filesystem::path(dir) / "c" / "CLIPS";
        std::filesystem::create_directories(clips);
        for (int i = 0; i < count; ++i) {
            std::ofstream(clips / file_name(kind, i));
        }
    }
    return dir;
}

void BM_FirstListing(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int count = static_cast<int>(state.range(1));
    host::Options options;
    options.data_dir = data_folder(kind, count);
    size_t aliases = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(options.data_dir + "/aliases.ini");
        kernel::boot(options);
        state.ResumeTiming();
        std::vector<kernel::DirEntry> entries;
        kernel::list_directory("C:\\CLIPS", &entries);
        aliases = 0;
        for (const kernel::DirEntry& e : entries) {
            aliases += !e.alias.empty();
        }
    }
    state.counters["aliases"] = static_cast<double>(aliases);
}
BENCHMARK(BM_FirstListing)
    ->ArgNames({"camera", "files"})
    ->Args({kStem, 1000})
    ->Args({kStem, 5000})
    ->Args({kStem, 20000})
    ->Args({kStem, 40000})
    ->Args({kCamera, 20000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
