// The file layer as the editor and the saver meet it: clips with long names, links that
// would lead out of a drive, a clip stored onto itself, and saves that leave nothing
// behind.
#include "editor_fixture.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

using namespace editor_test;

namespace {

// The editor's View button, in its client area on a 640 x 480 screen.
constexpr int kViewX = 14 + 159 * 2 + 36, kViewY = 31 + kClientTop + 326 + 19;
const saver_test::Box kLibrary{14 + 33, 31 + kClientTop + 26, 14 + 579, 31 + kClientTop + 188};
// After View, Enter would view again: OK is clicked.
const char* const kClickOk = "click 55 398\n";
const saver_test::Box kReel{14 + 48, 31 + kClientTop + 218, 14 + 563, 31 + kClientTop + 301};

int Pictures(const saver_test::Shot& shot, const saver_test::Box& area) {
    int total = 0;
    for (uint32_t colour : {saver_test::kRed, saver_test::kGreen, saver_test::kBlue}) {
        int count = 0;
        BoxIn(shot, colour, area, &count);
        total += count;
    }
    return total / kShownPicture;
}

int Count(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<int>(std::count(list.begin(), list.end(), item));
}

TEST(LongNames, ClipsAreListedOncePlayedAndKeptInTheReelAcrossRuns) {
    Editor s;
    struct Clip {
        const char* name;
        const char* alias;
        uint32_t colour;
    };
    const Clip clips[] = {
        {"my holiday clip.mp4", "MYHOLI~1.MP4", saver_test::kRed},
        {"holiday2023.mkv", "HOLIDA~1.MKV", saver_test::kGreen},
        {"webclip.webm", "WEBCLIP.WEB", saver_test::kBlue},
        {"CLIP.WEBM", "CLIP.WEB", saver_test::kRed},
        {"Wide.mkv", "Wide.mkv", saver_test::kGreen},
        {"a.b.c.mov", "ABC~1.MOV", saver_test::kBlue},
    };
    const char* const sources[] = {"RED.AVI", "GREEN.AVI", "BLUE.AVI"};
    for (const Clip& clip : clips) {
        const int i = clip.colour == saver_test::kRed     ? 0
                      : clip.colour == saver_test::kGreen ? 1
                                                          : 2;
        s.library_clip(clip.name, clip.colour, sources[i]);
    }
    s.settings({"ReelPath="});
    // View each clip, then put each in the reel, and keep it with OK.
    std::string script = kAfterSplash;
    script += "shot library.png\n";
    for (size_t i = 0; i < std::size(clips); ++i) {
        script += "click " + std::to_string(kViewX) + " " + std::to_string(kViewY) +
                  "\nwait 2500\nkey INSERT\nwait 100\nkey RIGHT\nwait 100\n";
    }
    script += "shot reel.png\n" + std::string(kClickOk);
    s.editor(script);
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_EQ(Pictures(s.shot("library.png"), kLibrary), 6);
    EXPECT_GE(Pictures(s.shot("reel.png"), kReel), 4) << "the reel shows four and a half";
    std::vector<std::string> viewed = s.opened();
    const std::string reel = s.find("WINDOWS", "MOVIE.LST");
    for (const Clip& clip : clips) {
        const std::string path = std::string("C:\\VANTLE\\MOVIES\\") + clip.alias;
        EXPECT_EQ(Count(viewed, path), 1) << path << "\n" << s.trace_text;
        EXPECT_NE(reel.find(path), std::string::npos) << path;
    }

    // The saver plays the reel's clips by the names it stored.
    s.saver("wait 20000\n");
    const std::vector<std::string> played = s.opened();
    for (const Clip& clip : clips) {
        const std::string path = std::string("C:\\VANTLE\\MOVIES\\") + clip.alias;
        EXPECT_GE(Count(played, path), 1) << path << "\n" << s.trace_text;
    }

    // On the next run a new name that sorts first takes no alias away: the reel is whole.
    s.library_clip("my holiday a.mp4", saver_test::kRed, "RED.AVI");
    s.editor(std::string(kAfterSplash) + "shot again.png\nkey ESCAPE\n");
    EXPECT_GE(Pictures(s.shot("again.png"), kReel), 4);
    EXPECT_EQ(Pictures(s.shot("again.png"), kLibrary), 7);
    EXPECT_EQ(s.find("WINDOWS", "MOVIE.LST"), reel);
}

// Seventeen nested folders of 250-byte names below C:\ with the clip at the bottom, so
// that its host path is longer than one host call takes. They are made from
// descriptors, one folder at a time, as no path that long can be given by name. Returns
// the DOS path of the deepest folder, spelled by the folders' aliases.
std::string DeepFolder(const Editor& s, const std::string& clip) {
    int dir = ::open(s.c("").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const std::string name(250, 'A');
    std::string dos = "C:\\";
    for (int i = 0; i < 17 && dir >= 0; ++i) {
        ::mkdirat(dir, name.c_str(), 0755);
        const int next = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(dir);
        dir = next;
        dos += "AAAAAA~1\\";
    }
    EXPECT_GE(dir, 0);
    const std::string bytes = s.read(saver_test::ClipFolder() / clip);
    const int fd = ::openat(dir, clip.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_EQ(fd >= 0 ? ::write(fd, bytes.data(), bytes.size()) : -1,
              static_cast<ssize_t>(bytes.size()));
    if (fd >= 0)
        ::close(fd);
    if (dir >= 0)
        ::close(dir);
    return dos;
}

// Such a clip plays like any other: its file is opened folder by folder below its drive,
// and the decoder reads the opened file through its descriptor, whose name is short.
TEST(LongNames, AClipPastTheHostPathLimitPlaysLikeAnyOther) {
    Editor s;
    const std::string deep = DeepFolder(s, "RED.AVI");
    const std::string clip = deep + "RED.AVI";
    s.reel({clip, "C:\\CLIPS\\GREEN.AVI"});
    s.saver("wait 6000\n");
    int opened = 0;
    for (const shell_test::Event& e : s.of("mci"))
        if (e.num("command") == 0x0803 && e.str("arg") == clip) {
            EXPECT_EQ(e.num("result"), 0) << e.line;
            ++opened;
        }
    EXPECT_GE(opened, 1) << s.trace_text;
    EXPECT_GE(Count(s.opened(), "C:\\CLIPS\\GREEN.AVI"), 1) << s.trace_text;

    // The library over that folder lists the clip (its cell first), and View plays it.
    s.settings({"MoviePath=" + deep});
    s.editor(std::string(kAfterSplash) + "click 107 121\nwait 200\nkey V\nwait 2500\nkey ESCAPE\n");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    for (const shell_test::Event& e : s.of("msgbox"))
        EXPECT_EQ(e.str("text").find("cannot be played"), std::string::npos) << e.line;
    int played = 0;
    for (const shell_test::Event& e : s.of("mci"))
        played += e.num("command") == 0x0806 && e.num("result") == 0;
    EXPECT_GE(played, 1) << s.trace_text;
}

TEST(LongNames, AnOlderWinIniGainsTheModernExtensionsAndKeepsItsOwn) {
    Editor s;
    std::ofstream(s.c("WINDOWS/WIN.INI"), std::ios::binary | std::ios::trunc)
        << "[windows]\r\nBeep=yes\r\n\r\n[mci extensions]\r\navi=avivideo\r\nmp4=myplayer\r\n";
    s.editor("wait 100\nkey ESCAPE\n");
    const std::string ini = s.read(s.c("WINDOWS/WIN.INI"));
    for (const char* line : {"avi=avivideo", "mp4=myplayer", "web=avivideo", "webm=avivideo",
                             "mkv=avivideo", "mpe=ReelMagic", "Beep=yes"})
        EXPECT_NE(ini.find(line), std::string::npos) << line << "\n" << ini;
    EXPECT_EQ(ini.find("mp4=avivideo"), std::string::npos) << ini;
}

TEST(Links, NothingIsReadOrDeletedOutsideTheDrive) {
    Editor s;
    // C:\OUT leads to a folder outside the data folder, C:\IN to one inside drive C:.
    const std::filesystem::path outside = s.dir.path / "outside";
    std::filesystem::create_directories(outside);
    std::filesystem::copy_file(saver_test::ClipFolder() / "RED.AVI", outside / "RED.AVI");
    std::filesystem::create_directory_symlink(outside, s.c("OUT"));
    std::filesystem::create_directory_symlink(s.c("CLIPS"), s.c("IN"));
    s.reel({"C:\\OUT\\RED.AVI", "C:\\IN\\BLUE.AVI"});
    s.saver("wait 6000\n");
    const std::vector<std::string> played = s.opened();
    EXPECT_EQ(Count(played, "C:\\OUT\\RED.AVI"), 0) << s.trace_text;
    EXPECT_GE(Count(played, "C:\\IN\\BLUE.AVI"), 1) << s.trace_text;

    // Deleting the reel's entry for the outside clip never reaches it.
    s.reel({"C:\\CLIPS\\GREEN.AVI", "C:\\OUT\\RED.AVI"});
    s.editor(std::string(kAfterSplash) +
             "key R\nwait 100\nkey END\nwait 100\nkey DELETE\nwait 100\nkey RETURN\n");
    EXPECT_TRUE(std::filesystem::exists(outside / "RED.AVI"));
    EXPECT_EQ(std::filesystem::file_size(outside / "RED.AVI"),
              std::filesystem::file_size(saver_test::ClipFolder() / "RED.AVI"));
    for (const shell_test::Event& e : s.of("delete"))
        EXPECT_EQ(e.str("path").rfind("C:\\OUT", 0), std::string::npos) << e.line;
}

// C:\SWAP is turned every fraction of a millisecond between a folder of the drive and
// one outside it while the saver plays a reel of clips through it and the editor saves a
// reel there: the outside folder sees no open and no new file.
TEST(Links, ALinkTurnedWhileClipsOpenThroughItNeverLeadsOut) {
    Editor s;
    const std::filesystem::path outside = s.dir.path / "outside";
    std::filesystem::create_directories(outside);
    std::filesystem::create_directories(s.c("IN"));
    std::filesystem::copy_file(saver_test::ClipFolder() / "RED.AVI", outside / "RED.AVI");
    std::filesystem::copy_file(saver_test::ClipFolder() / "RED.AVI", s.c("IN/RED.AVI"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, outside.c_str(), IN_OPEN | IN_CREATE | IN_MOVED_TO), 0);
    std::atomic<bool> stop{false};
    std::atomic<long> turns{0};
    std::thread flipper([&] {
        const std::string swap = s.c("SWAP"), next = s.c("SWAP.next");
        for (bool out = false; !stop.load(); out = !out) {
            ::unlink(next.c_str());
            if (::symlink(out ? outside.c_str() : "IN", next.c_str()) == 0 &&
                ::rename(next.c_str(), swap.c_str()) == 0) {
                turns.fetch_add(1);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    s.reel(std::vector<std::string>(40, "C:\\SWAP\\RED.AVI"));
    int opened = 0;
    for (int run = 0; run < 3; ++run) {
        s.saver("wait 20000\n");
        opened += Count(s.opened(), "C:\\SWAP\\RED.AVI");
    }
    s.settings({"ReelPath=C:\\SWAP\\REEL.LST"});
    for (int run = 0; run < 3; ++run) {
        s.editor(std::string(kAfterSplash) + "key RETURN\n");
    }
    stop = true;
    flipper.join();
    // What reached the outside folder: each event names the entry.
    std::vector<std::string> reached;
    alignas(struct inotify_event) char buf[4096];
    for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;) {
        for (char* p = buf; p < buf + n;) {
            const auto* e = reinterpret_cast<const struct inotify_event*>(p);
            if (e->len > 0) {
                reached.push_back(e->name);
            }
            p += sizeof(struct inotify_event) + e->len;
        }
    }
    ::close(watch);
    EXPECT_TRUE(reached.empty()) << reached.size() << " opens or creates outside, the first "
                                 << reached.front();
    EXPECT_FALSE(std::filesystem::exists(outside / "REEL.LST"));
    EXPECT_GT(opened, 10) << "clips still play through the link while it leads inside";
    EXPECT_GT(turns.load(), 100);
}

TEST(Copy, AClipInTheMovieFolderUnderAnotherSpellingStaysWhole) {
    Editor s;
    // The movie folder on a remote drive, where reel clips are copied when stored.
    const std::filesystem::path remote = s.dir.path / "remote";
    std::filesystem::create_directories(remote / "MOVIES");
    for (const char* name : {"RED.AVI", "BLUE.AVI", "GREEN.AVI"})
        std::filesystem::copy_file(saver_test::ClipFolder() / name, remote / "MOVIES" / name);
    const auto size = std::filesystem::file_size(remote / "MOVIES" / "RED.AVI");
    s.settings({"MoviePath=N:\\MOVIES", "DoNotDisplayCopyDlg=1", "ReelPath=C:\\REEL.LST"});
    s.reel({"N:\\MOVIES\\.\\RED.AVI", "N:/MOVIES/BLUE.AVI", "N:\\MOVIES\\..\\MOVIES\\GREEN.AVI"});
    s.editor(std::string(kAfterSplash) + "key RETURN\n",
             {"--drive", "N=" + remote.string() + ",remote"});
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    for (const char* name : {"RED.AVI", "BLUE.AVI", "GREEN.AVI"})
        EXPECT_EQ(std::filesystem::file_size(remote / "MOVIES" / name), size) << name;
}

TEST(Saves, AnInterruptedSaveLeavesNothingBehindAfterTheNextOne) {
    Editor s;
    s.library_clip("RED.AVI", saver_test::kRed);
    s.settings({"ReelPath="});
    // What a save killed half-way left: its temporary reel and settings files.
    std::ofstream(s.c("WINDOWS/~VT1A2B.TMP"), std::ios::binary) << std::string(4096, 'x');
    std::ofstream(s.c("WINDOWS/.CONTROL.INI.Ab12Cd"), std::ios::binary) << "[half";
    s.editor(std::string(kAfterSplash) + "key INSERT\nwait 100\nkey RETURN\n");
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    EXPECT_FALSE(s.find("WINDOWS", "MOVIE.LST").empty());
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(s.c("WINDOWS"))) {
        const std::string name = e.path().filename().string();
        if (name.rfind("~VT", 0) == 0 || name[0] == '.')
            left.push_back(name);
    }
    EXPECT_TRUE(left.empty()) << left.size() << " left, first " << left[0];
}

} // namespace
