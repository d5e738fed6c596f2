// Playback cost of the media layer on the sample clips.
//
//   media_bench              runs both measurements below for each clip and prints them
//   media_bench fast CLIP    decode + scale + draw as fast as possible (virtual clock),
//                            next to decoding alone with the same libraries
//   media_bench realtime CLIP  CPU seconds of playing CLIP in real time (wall clock),
//                            next to `ffmpeg -re -i CLIP -f null -`
//
// Each play goes through mciSendCommand like the program's players: a 640 x 480
// destination in a full-screen window, so every frame is scaled and drawn.
#include "host/host.h"
#include "kernel/drives.h"
#include "media/decoder.h"
#include "mmsystem.h"
#include "user/user.h"
#include "windows.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFastPlays = 10; // plays of the clip in the fast measurement

double wall_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double cpu_now() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

LRESULT plain_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return m == WM_ERASEBKGND ? 1 : DefWindowProc(h, m, w, l);
}

// Starts the platform headless on a scratch data folder with D: on the sample disc.
bool boot(bool realtime, const std::string& clip_dir, std::string* data) {
    char tmpl[] = "/tmp/vantle-bench-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        return false;
    }
    *data = tmpl;
    std::string script = *data + "/events.txt";
    std::ofstream(script) << "wait 100000000\n";
    host::Options o;
    o.headless = true;
    o.realtime = realtime;
    o.data_dir = *data;
    o.events_file = script;
    if (!host::start(o)) {
        return false;
    }
    kernel::boot(o);
    user::boot();
    kernel::mount('D', clip_dir, kernel::DriveType::Cdrom);
    WritePrivateProfileString("mci", "avivideo", "mciavi.drv", "SYSTEM.INI");
    WritePrivateProfileString("mci", "ReelMagic", "rmagic.drv", "SYSTEM.INI");
    WriteProfileString("mci extensions", "avi", "avivideo");
    WriteProfileString("mci extensions", "mpg", "ReelMagic");
    return true;
}

// Opens the clip by its file, into a full-screen window at 640 x 480. Returns the id.
UINT open_clip(const std::string& name, HWND* hwnd) {
    WNDCLASS wc{};
    wc.lpfnWndProc = plain_proc;
    wc.lpszClassName = "BenchWindow";
    RegisterClass(&wc);
    *hwnd =
        CreateWindow("BenchWindow", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, 0, 0, 0, nullptr);
    std::string dos = "D:\\" + name;
    MCI_OPEN_PARMS op{};
    op.lpstrElementName = dos.c_str();
    if (mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT,
                       reinterpret_cast<DWORD_PTR>(&op))) {
        return 0;
    }
    MCI_ANIM_WINDOW_PARMS wp{};
    wp.hWnd = *hwnd;
    mciSendCommand(op.wDeviceID, MCI_WINDOW, 0x110002, reinterpret_cast<DWORD_PTR>(&wp));
    MCI_ANIM_RECT_PARMS rp{0, {0, 0, 640, 480}};
    mciSendCommand(op.wDeviceID, MCI_PUT, 0x50002, reinterpret_cast<DWORD_PTR>(&rp));
    return op.wDeviceID;
}

DWORD frame_count(UINT id) {
    MCI_STATUS_PARMS sp{0, 0, MCI_STATUS_LENGTH, 0};
    mciSendCommand(id, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, reinterpret_cast<DWORD_PTR>(&sp));
    return sp.dwReturn;
}

int run_fast(const std::string& clip_dir, const std::string& name) {
    std::string data;
    if (!boot(false, clip_dir, &data)) {
        return 1;
    }
    HWND hwnd = 0;
    UINT id = open_clip(name, &hwnd);
    if (!id) {
        std::fprintf(stderr, "cannot open %s\n", name.c_str());
        return 1;
    }
    DWORD frames = frame_count(id);
    auto plays = [&] {
        double t0 = wall_now();
        for (int i = 0; i < kFastPlays; ++i) {
            MCI_PLAY_PARMS pp{0, 0, 0};
            mciSendCommand(id, MCI_PLAY, MCI_WAIT | MCI_FROM, reinterpret_cast<DWORD_PTR>(&pp));
        }
        return wall_now() - t0;
    };
    double played = plays();
    // The same at the clip's own size: the cost of the path without the scaling.
    MCI_ANIM_RECT_PARMS src{};
    mciSendCommand(id, MCI_WHERE, MCI_WAIT | MCI_ANIM_WHERE_SOURCE,
                   reinterpret_cast<DWORD_PTR>(&src));
    mciSendCommand(id, MCI_PUT, 0x50002, reinterpret_cast<DWORD_PTR>(&src));
    double played_native = plays();

    // The limit: the same libraries decoding the same file, nothing scaled or drawn.
    std::string host_path = clip_dir + "/" + name;
    double t0 = wall_now();
    long decoded = 0;
    for (int i = 0; i < kFastPlays; ++i) {
        auto d = media::Decoder::open(host_path, nullptr);
        if (!d) {
            return 1;
        }
        media::Decoder::Kind k;
        while ((k = d->next()) != media::Decoder::Kind::End) {
            decoded += k == media::Decoder::Kind::Video;
        }
    }
    double decode_only = wall_now() - t0;
    double fps_play = frames * kFastPlays / played;
    double fps_native = frames * kFastPlays / played_native;
    double fps_decode = decoded / decode_only;
    std::printf("%-13s fast: decode alone %6.0f fps; play+scale+draw at 640x480 %6.0f fps, "
                "ratio %.2f; at %dx%d %6.0f fps, ratio %.2f\n",
                name.c_str(), fps_decode, fps_play, fps_play / fps_decode, src.rc.right,
                src.rc.bottom, fps_native, fps_native / fps_decode);
    std::filesystem::remove_all(data);
    return 0;
}

// CPU seconds of a child process, run to its end.
double child_cpu(const std::vector<std::string>& argv) {
    pid_t pid = fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char*> args;
        for (const auto& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) < 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec +
           ru.ru_stime.tv_usec / 1e6;
}

int run_realtime(const std::string& clip_dir, const std::string& name) {
    std::string data;
    if (!boot(true, clip_dir, &data)) {
        return 1;
    }
    HWND hwnd = 0;
    UINT id = open_clip(name, &hwnd);
    if (!id) {
        return 1;
    }
    double c0 = cpu_now(), t0 = wall_now();
    MCI_PLAY_PARMS pp{0, 0, 0};
    mciSendCommand(id, MCI_PLAY, MCI_WAIT | MCI_FROM, reinterpret_cast<DWORD_PTR>(&pp));
    double cpu = cpu_now() - c0, wall = wall_now() - t0;
    double ff = child_cpu({"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-re", "-i",
                           clip_dir + "/" + name, "-f", "null", "-"});
    if (ff > 0) {
        std::printf(
            "%-13s realtime: %.2f s played, CPU %.3f s; ffmpeg -re CPU %.3f s, ratio %.2f\n",
            name.c_str(), wall, cpu, ff, cpu / ff);
    } else {
        std::printf("%-13s realtime: %.2f s played, CPU %.3f s; ffmpeg not available\n",
                    name.c_str(), wall, cpu);
    }
    std::filesystem::remove_all(data);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string clip_dir = VANTLE_SAMPLEDISC_CLIPS;
    if (const char* d = std::getenv("VANTLE_BENCH_CLIPS")) {
        clip_dir = d;
    }
    if (argc == 3) {
        std::string mode = argv[1];
        int rc = mode == "fast" ? run_fast(clip_dir, argv[2]) : run_realtime(clip_dir, argv[2]);
        std::fflush(stdout);
        _exit(rc); // the platform keeps its state to the end of the process
    }
    // Each measurement in its own process: the clock is chosen once per process.
    int failures = 0;
    for (const char* clip : {"SUNRISE.AVI", "BOUNCE.MPG", "WAVES.AVI"}) {
        for (const char* mode : {"fast", "realtime"}) {
            std::fflush(stdout);
            pid_t pid = fork();
            if (pid == 0) {
                execl("/proc/self/exe", argv[0], mode, clip, static_cast<char*>(nullptr));
                _exit(127);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            failures += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
    return failures ? 1 : 0;
}
