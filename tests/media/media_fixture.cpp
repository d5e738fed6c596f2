/*
 * Generates a set of small media files once per process and, around each test, boots a headless
 * platform with those files mounted as drive D: and a known set of MCI drivers. clips_dir() makes
 * the files on first use, so the first SetUp pays for the encoding and later ones reuse them.
 * Tests in one process share a single trace file: SetUp notes its length last, and trace_lines()
 * reads from that offset on. TearDown closes devices before it destroys windows, while the clips
 * and the trace stay until the process exits.
 */
#include "media_fixture.h"

#include "encoder.h"
#include "host/host.h"
#include "kernel/drives.h"
#include "media/device.h"
#include "user/user.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace media_test {

namespace {

const char* kWindowClass = "MediaTestWindow";

// The process id keeps test programs running side by side from writing into each other's trace.
std::filesystem::path trace_path() {
    static const std::filesystem::path p =
        std::filesystem::temp_directory_path() /
        ("vantle-media-trace-" + std::to_string(::getpid()) + ".jsonl");
    return p;
}

// ASSERT_TRUE returns from this helper only: a failed encode is recorded as a failure, but
// make_all carries on with the next clip.
void make_clip(const std::filesystem::path& path, sampledisc::Container c, int w, int h, int fps,
               int frames, std::function<uint32_t(int)> colour, bool sound) {
    sampledisc::ClipSpec clip = sampledisc::solid_clip(path.string(), c, w, h, fps, frames, colour);
    if (sound) {
        clip.sound = [](double t) { return 0.3 * std::sin(2 * 3.14159265 * 440 * t); };
    }
    std::string error;
    ASSERT_TRUE(sampledisc::encode_clip(clip, &error)) << path << ": " << error;
}

void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that can't be opened yields an empty string, so SetUp gets a trace offset of 0 if no
// trace exists yet.
std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes 16-bit mono PCM. For 22050 Hz and 1.0 s, n is 22050, the data chunk holds 44100 bytes and
// the RIFF size is 44136.
void write_wav(const std::filesystem::path& path, int rate, double seconds) {
    int n = static_cast<int>(rate * seconds);
    std::string d;
    // Shifting out one byte at a time gives the little-endian order RIFF needs, whatever the byte
    // order of the host.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            d += static_cast<char>((v >> (8 * i)) & 255);
        }
    };
    auto u16 = [&](uint16_t v) {
        d += static_cast<char>(v & 255);
        d += static_cast<char>(v >> 8);
    };
    d += "RIFF";
    // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the fmt chunk and 8 of the
    // data header make 36, plus two bytes per sample.
    u32(36 + n * 2);
    d += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    d += "data";
    u32(n * 2);
    for (int i = 0; i < n; ++i) {
        // The value goes through int16_t first because converting a negative double straight to an
        // unsigned type is undefined; -8000 is stored as 57536.
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
    }
    write_bytes(path, d);
}

// Order matters: RED.AVI and RED.MPG must be complete before they are read back for the cut and
// renamed copies.
void make_all(const std::filesystem::path& dir) {
    using sampledisc::Container;
    std::filesystem::create_directories(dir);
    make_clip(
        dir / "RED.AVI", Container::Avi, 320, 240, 15, 30, [](int) { return kRed; }, true);
    make_clip(
        dir / "SWITCH.AVI", Container::Avi, 160, 120, 15, 30,
        [](int i) { return i < 15 ? kGreen : kBlue; }, false);
    make_clip(
        dir / "RED.MPG", Container::Mpeg, 320, 240, 25, 50, [](int) { return kRed; }, true);
    make_clip(
        dir / "BLUE.MPG", Container::Mpeg, 320, 240, 25, 25, [](int) { return kBlue; }, false);
    write_wav(dir / "TONE.WAV", 22050, 1.0);
    std::string junk;
    // A fixed seed gives the same junk on every run. The top byte is taken because the low bits of
    // such a generator repeat after short periods.
    uint32_t seed = 7;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += static_cast<char>(seed >> 24);
    }
    write_bytes(dir / "JUNK.AVI", junk);
    write_bytes(dir / "EMPTY.AVI", "");
    std::string avi = read_bytes(dir / "RED.AVI");
    // Multiplying before dividing matters in integer arithmetic: 4 / 10 alone would be 0 and leave
    // an empty file.
    write_bytes(dir / "CUT.AVI", avi.substr(0, avi.size() * 4 / 10));
    write_bytes(dir / "RED.DV", avi); // for a second video device type
    std::string mpg = read_bytes(dir / "RED.MPG");
    write_bytes(dir / "CUT.MPG", mpg.substr(0, mpg.size() * 3 / 10));
    write_bytes(dir / "SONG.MID", "MThd");
    write_bytes(dir / "NOTES.XYZ", "notes");
}

LRESULT test_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_ERASEBKGND) {
        return 1; // the video paints the whole client area
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

} // namespace

// The clips and the trace file belong to this process and go with it.
void remove_scratch() {
    // The error_code overloads report failure without throwing; an exception leaving an exit
    // handler would terminate the process.
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                    ("vantle-media-clips-" + std::to_string(::getpid())),
                                ec);
    std::filesystem::remove(trace_path(), ec);
}

const std::filesystem::path& clips_dir() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() /
                 ("vantle-media-clips-" + std::to_string(::getpid()));
        // Handlers and static destructors run in reverse order. The static dir is finished after
        // this registration, so it is destroyed before remove_scratch runs, which is why that
        // function rebuilds the path itself. trace_path() stays usable there because SetUp calls
        // it before clips_dir().
        std::atexit(remove_scratch);
        make_all(d);
        return d;
    }();
    return dir;
}

// The quotes and colon in the key stop a name from matching the tail of a longer one. A quoted
// value, such as the one in "ev":"mci", has no leading digits and also gives -1.
long long field(const std::string& line, const std::string& name) {
    std::string key = "\"" + name + "\":";
    size_t at = line.find(key);
    if (at == std::string::npos) {
        return -1;
    }
    const char* p = line.c_str() + at + key.size();
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    return end == p ? -1 : v;
}

// Compares the three low bytes separately and ignores the top one. With tolerance 40, kRed and
// kBlue stay far apart: their red channels are 200 and 40.
bool similar(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16}) {
        int ca = (a >> shift) & 255, cb = (b >> shift) & 255;
        if (std::abs(ca - cb) > tolerance) {
            return false;
        }
    }
    return true;
}

void MediaTest::SetUp() {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/vantle-media-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    data_ = tmpl;
    host::Options options;
    options.headless = true;
    options.realtime = s_wall_clock;
    options.data_dir = data_.string();
    options.trace_file = trace_path().string();
    // Headless, the run ends when the events script is over: give it a long one, so
    // waits move the virtual clock to their deadlines instead.
    std::filesystem::path script = clips_dir() / "events.txt";
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the host starts.
    std::ofstream(script) << "wait 100000000\n";
    options.events_file = script.string();
    // The host starts once per process, with the options of the first test; later tests boot the
    // kernel again and reset the user layer.
    static bool started = false;
    if (!started) {
        ASSERT_TRUE(host::start(options));
        kernel::boot(options);
        user::boot();
        started = true;
    } else {
        kernel::boot(options);
        user::reset_for_tests();
    }
    ASSERT_TRUE(kernel::mount('D', clips_dir().string(), kernel::DriveType::Cdrom));
    // A null key deletes the whole section, which drops drivers that an earlier test added.
    WritePrivateProfileString("mci", nullptr, nullptr, "SYSTEM.INI");
    WritePrivateProfileString("mci", "avivideo", "mciavi.drv", "SYSTEM.INI");
    WritePrivateProfileString("mci", "ReelMagic", "rmagic.drv", "SYSTEM.INI");
    WritePrivateProfileString("mci", "waveaudio", "mciwave.drv", "SYSTEM.INI");
    WriteProfileString("mci extensions", nullptr, nullptr);
    WriteProfileString("mci extensions", "avi", "avivideo");
    WriteProfileString("mci extensions", "mpg", "ReelMagic");
    WriteProfileString("mci extensions", "wav", "waveaudio");
    // No "sequencer" entry is written to the [mci] section above, so .mid names a device that
    // isn't installed.
    WriteProfileString("mci extensions", "mid", "sequencer");

    WNDCLASS wc{};
    wc.lpfnWndProc = test_proc;
    wc.lpszClassName = kWindowClass;
    RegisterClass(&wc);
    host::Screen& s = host::screen();
    std::fill(s.pixels, s.pixels + size_t(s.width) * s.height, kBackground);
    // Taken last, so trace lines written during the boot don't count as the test's own.
    trace_start_ = read_bytes(trace_path()).size();
}

void MediaTest::TearDown() {
    media::close_all_devices();
    // A child window may already have gone with its parent, hence the IsWindow check.
    for (HWND w : windows_) {
        if (IsWindow(w)) {
            DestroyWindow(w);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(data_, ec);
}

HWND MediaTest::window(int x, int y, int w, int h, HWND parent, DWORD extra_style) {
    DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE | extra_style;
    HWND hwnd = CreateWindow(kWindowClass, "", style, static_cast<INT>(x), static_cast<INT>(y),
                             static_cast<INT>(w), static_cast<INT>(h), parent, 0, 0, nullptr);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
    // returning void.
    EXPECT_NE(hwnd, 0);
    // Let it paint (it paints nothing) so later checks see only the video.
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        DispatchMessage(&msg);
    }
    windows_.push_back(hwnd);
    return hwnd;
}

uint32_t MediaTest::pixel(int x, int y) {
    const host::Screen& s = host::screen();
    // There is no bounds check: the caller must pass a point on the screen. The mask drops the top
    // byte so that results compare with the colour constants.
    return s.pixels[size_t(y) * s.width + x] & 0xFFFFFF;
}

DWORD MediaTest::open(const char* type, const char* element, UINT* id, DWORD extra) {
    MCI_OPEN_PARMS p{};
    p.lpstrDeviceType = type;
    p.lpstrElementName = element;
    DWORD flags = MCI_WAIT | extra;
    if (type) {
        flags |= MCI_OPEN_TYPE;
    }
    if (element) {
        flags |= MCI_OPEN_ELEMENT;
    }
    DWORD rc = mciSendCommand(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(&p));
    *id = p.wDeviceID;
    return rc;
}

std::vector<std::string> MediaTest::trace_lines() const {
    // substr throws if the file is shorter than trace_start_, so the trace must not be truncated
    // while a test runs.
    std::string all = read_bytes(trace_path()).substr(trace_start_);
    std::vector<std::string> lines;
    std::istringstream in(all);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("\"ev\":\"mci\"") != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

} // namespace media_test
