// Reel and library speed: writing and reading a reel of 32,762 clips, reading a
// catalogue of 10,000 clips and scanning a directory of 10,000 files (half of them
// clips), each next to the raw file read, write or directory listing it stands on.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "classlib/file.h"
#include "dosfind.h"
#include "host/host.h"
#include "kernel/drives.h"
#include "reels/Library.h"
#include "reels/Movie.h"

namespace {

constexpr int kReelClips = 32762;
constexpr int kCatalogueClips = 10000;
constexpr int kDirectoryFiles = 10000;

// Stays empty until boot_once has run; main uses that to tell whether there is a scratch folder to
// remove.
std::string g_data;

// Every benchmark calls this before its loop, so whichever runs first pays for the setup and any
// one of them can be run alone with a filter.
void boot_once() {
    static bool done = false;
    if (done) {
        return;
    }
    char tmpl[] = "/tmp/vantle-reel-bench-XXXXXX";
    host::Options o;
    o.headless = true;
    o.data_dir = ::mkdtemp(tmpl);
    g_data = o.data_dir;
    host::start(o);
    kernel::boot(o);
    // A null key deletes the whole section, so the two lines below leave avi and mpg as its only
    // entries.
    WriteProfileString("mci extensions", nullptr, nullptr);
    WriteProfileString("mci extensions", "avi", "avivideo");
    WriteProfileString("mci extensions", "mpg", "ReelMagic");
    std::filesystem::create_directories(g_data + "/c/MOVIES");
    std::filesystem::create_directories(g_data + "/c/SCAN");
    for (int i = 0; i < kDirectoryFiles; ++i) {
        char name[32];
        // Even numbers become clips and odd ones do not: F00000.AVI, F00001.TXT and so on, 5,000
        // of each. BM_ScanMovieDirectory checks for exactly that half, so a change to this pattern
        // must be matched there.
        std::snprintf(name, sizeof name, "F%05d.%s", i, i % 2 ? "TXT" : "AVI");
        std::ofstream(g_data + "/c/SCAN/" + name) << "x";
    }
    done = true;
}

// Builds the list in memory only: the numbered paths differ from each other but no clip files are
// created for them.
std::unique_ptr<CMovieList> make_list(int n) {
    auto list = std::make_unique<CMovieList>();
    for (int i = 0; i < n; ++i) {
        char path[64];
        std::snprintf(path, sizeof path, "C:\\VANTLE\\MOVIES\\CLIP%05d.AVI", i);
        list->AddTail(new CMovie(path));
    }
    return list;
}

// Takes the length first and reads the whole file in one call, which makes it the floor that the
// parsing readers are compared with. Opening the file and allocating the string are part of its
// cost.
std::string read_all(LPCSTR path) {
    CFile file(path, CFile::modeRead);
    std::string data(file.GetLength(), '\0');
    file.ReadHuge(data.data(), static_cast<DWORD>(data.size()));
    return data;
}

void BM_WriteReel(benchmark::State& state) {
    boot_once();
    auto list = make_list(kReelClips);
    for (auto _ : state) {
        // modeCreate empties the file on each pass, so every pass writes the full reel instead of
        // adding to the last one. Close is inside the loop and so is timed too.
        CFile file("C:\\BIG.LST", CFile::modeCreate | CFile::modeWrite);
        WriteClipList(&file, list.get());
        file.Close();
    }
    state.SetItemsProcessed(state.iterations() * kReelClips);
}
BENCHMARK(BM_WriteReel)->Unit(benchmark::kMillisecond);

void BM_SaveReelAtomically(benchmark::State& state) {
    boot_once();
    auto list = make_list(kReelClips);
    for (auto _ : state) {
        SaveClipList("C:\\BIG.LST", list.get()); // temporary file, fsync, rename
    }
    state.SetItemsProcessed(state.iterations() * kReelClips);
}
BENCHMARK(BM_SaveReelAtomically)->Unit(benchmark::kMillisecond);

void BM_RawWriteOfReelBytes(benchmark::State& state) {
    boot_once();
    {
        // The reel is written here so that the benchmark does not depend on another having run
        // before it. The inner scope frees the list before timing starts; only its bytes are kept.
        auto list = make_list(kReelClips);
        SaveClipList("C:\\BIG.LST", list.get());
    }
    const std::string data = read_all("C:\\BIG.LST");
    for (auto _ : state) {
        CFile file("C:\\RAW.LST", CFile::modeCreate | CFile::modeWrite);
        file.WriteHuge(data.data(), static_cast<DWORD>(data.size()));
        file.Close();
    }
    // This rate is in bytes while the reel benchmarks count clips, so compare the times per pass,
    // not the rates.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_RawWriteOfReelBytes)->Unit(benchmark::kMillisecond);

void BM_ReadReel(benchmark::State& state) {
    boot_once();
    {
        auto list = make_list(kReelClips);
        SaveClipList("C:\\BIG.LST", list.get());
    }
    for (auto _ : state) {
        CFile file("C:\\BIG.LST", CFile::modeRead);
        // The list is owned by the loop body, so destroying it is timed together with reading it.
        std::unique_ptr<CMovieList> list(ReadClipList(&file));
        benchmark::DoNotOptimize(list->GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kReelClips);
}
BENCHMARK(BM_ReadReel)->Unit(benchmark::kMillisecond);

void BM_RawReadOfReelFile(benchmark::State& state) {
    boot_once();
    {
        auto list = make_list(kReelClips);
        SaveClipList("C:\\BIG.LST", list.get());
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_all("C:\\BIG.LST"));
    }
}
BENCHMARK(BM_RawReadOfReelFile)->Unit(benchmark::kMillisecond);

void BM_ReadCatalogue(benchmark::State& state) {
    boot_once();
    {
        auto list = make_list(kCatalogueClips);
        // The catalogue is saved under its file name, but ReadCatalogue below is given only the
        // directory.
        SaveClipList("C:\\MOVIES\\MOVIEAM.VCL", list.get());
    }
    for (auto _ : state) {
        std::unique_ptr<CMovieList> list(ReadCatalogue("C:\\MOVIES"));
        benchmark::DoNotOptimize(list->GetCount());
    }
    state.SetItemsProcessed(state.iterations() * kCatalogueClips);
}
BENCHMARK(BM_ReadCatalogue)->Unit(benchmark::kMillisecond);

void BM_RawReadOfCatalogueFile(benchmark::State& state) {
    boot_once();
    {
        auto list = make_list(kCatalogueClips);
        SaveClipList("C:\\MOVIES\\MOVIEAM.VCL", list.get());
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(read_all("C:\\MOVIES\\MOVIEAM.VCL"));
    }
}
BENCHMARK(BM_RawReadOfCatalogueFile)->Unit(benchmark::kMillisecond);

void BM_ScanMovieDirectory(benchmark::State& state) {
    boot_once();
    for (auto _ : state) {
        // A fresh list for each pass keeps the count from adding up: a shared one would hold
        // 10,000 clips after the second pass and fail the check below.
        CMovieList list;
        ScanMovieDirectory("C:\\SCAN", &list);
        // A scan that misses clips or takes in the TXT files would give a meaningless speed, so it
        // is reported as an error.
        if (list.GetCount() != kDirectoryFiles / 2) {
            state.SkipWithError("wrong clip count");
        }
    }
    // Counts all files looked at, not the 5,000 clips found, so that the rate compares directly
    // with the two plain listings below.
    state.SetItemsProcessed(state.iterations() * kDirectoryFiles);
}
BENCHMARK(BM_ScanMovieDirectory)->Unit(benchmark::kMillisecond);

void BM_DosDirectoryListing(benchmark::State& state) {
    boot_once();
    for (auto _ : state) {
        DOSFINDDTA dta{};
        int n = 0;
        // A result of 0 means that dta holds an entry; the first nonzero one ends the listing.
        // FindNext continues from the state that FindFirst left in dta, so both must be given the
        // same block.
        for (WORD err = Int21FindFirst("C:\\SCAN\\*.*", 0, &dta); err == 0;
             err = Int21FindNext(&dta)) {
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kDirectoryFiles);
}
BENCHMARK(BM_DosDirectoryListing)->Unit(benchmark::kMillisecond);

void BM_HostDirectoryListing(benchmark::State& state) {
    boot_once();
    for (auto _ : state) {
        // The vector starts empty on each pass, so its growth is part of the measured cost.
        std::vector<kernel::DirEntry> entries;
        kernel::list_directory("C:\\SCAN", &entries);
        benchmark::DoNotOptimize(entries.size());
    }
    state.SetItemsProcessed(state.iterations() * kDirectoryFiles);
}
BENCHMARK(BM_HostDirectoryListing)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With a filter that matches nothing, boot_once never runs and there is nothing to remove. The
    // error_code overload reports a failed removal without throwing, so leftovers do not change
    // the exit code.
    if (!g_data.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(g_data, ec);
    }
    return 0;
}
