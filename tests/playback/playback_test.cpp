// The players on the real media devices (and, for the MPEG board's driver versions, a
// recording device): the command sequences each sends, the size and place rule, the
// hand-over between AVI clips, holding, and WM_QUIT during a play.
#include "media_fixture.h"

#include "playback/AviPlayer.h"
#include "playback/MciPlayer.h"
#include "playback/PlayerSelector.h"
#include "playback/Random.h"
#include "playback/ReelMagicPlayer.h"
#include "playback/VideoWindow.h"

#include "classlib/winapp.h"
#include "host/host.h"
#include "kernel/resources.h"
#include "media/device.h"
#include "media/mci_internal.h"

#include <cstdlib>

namespace media_test {

namespace {

const char kSection[] = "Screen Saver.Vantle";
const char kFile[] = "control.ini";

// A value lasts for one test: PlaybackTest::SetUp deletes the whole section.
void setting(const char* key, const char* value) {
    WritePrivateProfileString(kSection, key, value, kFile);
}

// "command/flags" of each mci trace line, for comparing sequences.
std::vector<std::string> commands(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        // The trace holds decimal numbers and the expected lists are in hex: command 2051 with
        // flags 8706 becomes "803/2202".
        char buf[32];
        std::snprintf(buf, sizeof buf, "%llx/%llx", field(l, "command"), field(l, "flags"));
        out.push_back(buf);
    }
    return out;
}

} // namespace

// Adds the class library and a full-screen parent window to the media fixture. Tests call
// CreatePlayers themselves, so they can write profile settings first.
class PlaybackTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        ASSERT_TRUE(AfxWinInit(kernel::module_instance(), 0, "", SW_SHOW));
        WritePrivateProfileString(kSection, nullptr, nullptr, kFile);
        // The saver window: full screen, leaving its clip windows alone when it paints.
        hParent = window(0, 0, 640, 480, 0, WS_CLIPCHILDREN);
        pParent = CWnd::FromHandle(hParent);
    }
    void TearDown() override {
        // The players go first, while their devices, windows and profile files still exist; the
        // class library is shut down last because the players use its windows.
        DeletePlayers();
        MediaTest::TearDown();
        AfxWinTerm();
    }
    HWND hParent = 0;
    CWnd* pParent = nullptr;
};

// ---- Size and place --------------------------------------------------------------------------

TEST_F(PlaybackTest, CycleSizeStepsThroughSixSizes) {
    setting("CycleSize", "1");
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\SWITCH.AVI", &id), 0u); // 160 x 120
    ASSERT_EQ(GetSystemMetrics(SM_CXFULLSCREEN), 640);
    ASSERT_EQ(GetSystemMetrics(SM_CYFULLSCREEN), 460);
    // Five equal steps lead from the clip's size to the full-screen client area: (640 - 160) / 5 =
    // 96 in width and (460 - 120) / 5 = 68 in height. The seventh call wraps round to the clip's
    // own size.
    const int expect[][2] = {{160, 120}, {256, 188}, {352, 256}, {448, 324},
                             {544, 392}, {640, 460}, {160, 120}};
    // The position in the cycle lives with the caller and is advanced through the pointer, so the
    // same variable must be passed each time.
    INT cycle = 0;
    for (const auto& e : expect) {
        RECT r = VideoWindowRect(id, FALSE, FALSE, 0, 0, &cycle);
        EXPECT_EQ(r.right - r.left, e[0]);
        EXPECT_EQ(r.bottom - r.top, e[1]);
    }
}

TEST_F(PlaybackTest, RandomSizeRangesFromATenthToThreeWidths) {
    setting("RandomSize", "1");
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\RED.AVI", &id), 0u); // 320 x 240
    // A fixed seed makes the 400 draws repeatable, so the exact extremes checked below don't
    // depend on luck.
    SeedRandom(1);
    int smallest = 10000, largest = 0;
    INT cycle = 0;
    for (int i = 0; i < 400; ++i) {
        RECT r = VideoWindowRect(id, FALSE, FALSE, 0, 0, &cycle);
        int w = r.right - r.left, h = r.bottom - r.top;
        ASSERT_EQ(w % 32 == 0 || w == 640, true) << w; // k x 320 / 10
        ASSERT_LE(h, 460);
        smallest = std::min(smallest, w);
        largest = std::max(largest, w);
    }
    // One tenth of 320 is 32. Three widths would be 960, which is limited to the screen's 640.
    EXPECT_EQ(smallest, 32);
    EXPECT_EQ(largest, 640);
}

TEST_F(PlaybackTest, PlacementPullsBackFromTheEdgesWithoutShrinking) {
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\SWITCH.AVI", &id), 0u);
    INT cycle = 0;
    // The fixed size is 320 x 240 even for this 160 x 120 clip. At (500, 400) it would end at 820
    // and 640, so it moves to 640 - 320 = 320 and 460 - 240 = 220.
    RECT fixed = VideoWindowRect(id, TRUE, FALSE, 500, 400, &cycle);
    EXPECT_EQ(fixed.left, 320);
    EXPECT_EQ(fixed.top, 220);
    EXPECT_EQ(fixed.right, 640);
    EXPECT_EQ(fixed.bottom, 460);
    // The clip's own width of 160 would reach 760 from x = 600, so the left edge moves back to
    // 480.
    RECT own = VideoWindowRect(id, FALSE, FALSE, 600, 10, &cycle);
    EXPECT_EQ(own.left, 480);
    EXPECT_EQ(own.right - own.left, 160);
    // Full screen ignores the requested position (30, 30).
    RECT full = VideoWindowRect(id, FALSE, TRUE, 30, 30, &cycle);
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(full.right, 640);
    EXPECT_EQ(full.bottom, 460);
    // No device to ask (or no size): the standard frame, and no division by zero.
    setting("RandomSize", "1");
    setting("Small", "1");
    RECT none = VideoWindowRect(0, FALSE, FALSE, 0, 0, &cycle);
    EXPECT_GT(none.right - none.left, 0);
    EXPECT_LE(none.right - none.left, 640);
    EXPECT_GT(none.bottom - none.top, 0);
    EXPECT_LE(none.bottom - none.top, 460);
}

// ---- Choosing a player -------------------------------------------------------------------------

TEST_F(PlaybackTest, SelectorChoosesByTheExtensionsDevice) {
    // The device name differs in case from the "avivideo" registered in SetUp, so the selector
    // must compare without regard to case.
    WriteProfileString("mci extensions", "avx", "AVIVideo");
    CreatePlayers();
    CPlayerSelector selector;
    // Selection looks only at the name: D:\CLIP.AVX is never created. A dot in a directory name
    // must not be taken for an extension. The wave file goes to the generic player because its
    // device is neither the AVI one nor the board.
    const struct {
        const char* path;
        CMoviePlayer* player;
    } cases[] = {
        {"D:\\RED.AVI", g_pAviPlayer},  {"D:\\RED.MPG", g_pReelMagicPlayer},
        {"D:\\TONE.WAV", g_pMciPlayer}, {"D:\\NOTES.XYZ", nullptr},
        {"D:\\NOEXT", nullptr},         {"D:\\DIR.AVI\\NOEXT", nullptr},
        {"D:\\CLIP.AVX", g_pAviPlayer}, // the device name in another case
    };
    // One selector serves all cases, so a path without a player must also clear the choice left by
    // the case before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        selector.SelectPlayer(c.path);
        EXPECT_EQ(selector.m_pPlayer, c.player);
    }
}

TEST_F(PlaybackTest, AviPlayerForcesWindowVideoAndRestoresIt) {
    WriteProfileString("MCIAVI", "DefaultVideo", "Overlay");
    CreatePlayers();
    char buf[64];
    GetProfileString("MCIAVI", "DefaultVideo", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "Window");
    // The AVI player holds a device of its own from creation to deletion, apart from the clips it
    // opens; the empty device list below shows that it is released.
    EXPECT_NE(static_cast<CAviPlayer*>(g_pAviPlayer)->m_wAviID, 0);
    DeletePlayers();
    GetProfileString("MCIAVI", "DefaultVideo", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "Overlay");
    EXPECT_TRUE(media::open_devices().empty());

    // A null value deletes the key. With no earlier setting to put back, "Window" stays after the
    // players are gone.
    WriteProfileString("MCIAVI", "DefaultVideo", nullptr);
    CreatePlayers();
    DeletePlayers();
    GetProfileString("MCIAVI", "DefaultVideo", "", buf, sizeof buf);
    EXPECT_STREQ(buf, "Window");
}

// ---- The generic player
// ---------------------------------------------------------------------------

TEST_F(PlaybackTest, GenericPlayerOpensPerPlayAndMakesAWindowOnlyForVideo) {
    // A second device name on the AVI driver: .dv files show video, yet go to the generic player
    // because their device isn't called avivideo.
    WritePrivateProfileString("mci", "digitalvideo", "mciavi.drv", "SYSTEM.INI");
    WriteProfileString("mci extensions", "dv", "digitalvideo");
    CreatePlayers();
    CPlayerSelector selector;
    size_t before = trace_lines().size();

    selector.SelectPlayer("D:\\TONE.WAV");
    ASSERT_EQ(selector.m_pPlayer, g_pMciPlayer);
    EXPECT_EQ(trace_lines().size(), before); // nothing opened yet
    selector.m_pPlayer->Play(FALSE, TRUE, FALSE, pParent, 0, 0);
    auto lines = trace_lines();
    std::vector<std::string> got = commands({lines.begin() + before, lines.end()});
    // Open, query capabilities, set audio, play, close. The second argument of Play is TRUE here
    // and turns the sound off (80d/4802); the video case below passes FALSE and gets 80d/2802,
    // sound on. With no picture there is no 841 (MCI_WINDOW) or 842 (MCI_PUT).
    EXPECT_EQ(got, (std::vector<std::string>{"803/2202", "80b/102", "80d/4802", "806/6", "804/2"}));
    before = lines.size();

    selector.SelectPlayer("D:\\RED.DV");
    selector.m_pPlayer->Play(TRUE, FALSE, FALSE, pParent, 100, 100);
    lines = trace_lines();
    got = commands({lines.begin() + before, lines.end()});
    EXPECT_EQ(got, (std::vector<std::string>{"803/2202", "80b/102", "841/1110002", "842/50002",
                                             "80d/2802", "806/6", "804/2"}));
    EXPECT_EQ(GetWindow(hParent, GW_CHILD), 0); // the window went with the clip

    // A clip deleted after it was chosen plays nothing.
    selector.SelectPlayer("D:\\GONE.DV");
    // Choosing D:\GONE.DV succeeds by its extension alone; it is Play that finds no file and sends
    // nothing.
    before = trace_lines().size();
    selector.m_pPlayer->Play(TRUE, FALSE, FALSE, pParent, 0, 0);
    EXPECT_EQ(trace_lines().size(), before);
}

// ---- The AVI player
// ---------------------------------------------------------------------------------

struct Probe {
    std::vector<uint32_t> samples;
};
// A timer callback gets no user pointer, so the probe is reached through this global. While it is
// null, a tick does nothing.
Probe* g_probe = nullptr;

void probe_timer(HWND, UINT, UINT, DWORD) {
    if (g_probe) {
        // Row 260, column 260 of a screen 640 pixels wide: the centre of the 320 x 240 clip placed
        // at (100, 140).
        g_probe->samples.push_back(host::screen().pixels[260 * 640 + 260] & 0xFFFFFF);
    }
}

TEST_F(PlaybackTest, AviClipsHandOverWithoutAGapAndTheLastFrameStays) {
    CreatePlayers();
    CPlayerSelector selector;
    selector.SelectPlayer("D:\\RED.AVI");
    ASSERT_EQ(selector.m_pPlayer, g_pAviPlayer);
    // The first clip leaves its last red frame on the screen, so the second play has something to
    // take over from.
    selector.m_pPlayer->Play(TRUE, TRUE, FALSE, pParent, 100, 140);
    EXPECT_TRUE(similar(pixel(260, 260), kRed));

    Probe probe;
    g_probe = &probe;
    // The callback runs when messages are dispatched, so samples arrive only if Play keeps pumping
    // messages while the clip runs.
    UINT timer = SetTimer(0, 0, 10, probe_timer);
    size_t before = trace_lines().size();
    selector.SelectPlayer("D:\\SWITCH.AVI");
    selector.m_pPlayer->Play(TRUE, TRUE, FALSE, pParent, 100, 140);
    KillTimer(0, timer);
    g_probe = nullptr;

    ASSERT_GT(probe.samples.size(), 20u);
    for (uint32_t s : probe.samples) {
        // A gap would show the grey background, whose channels of 128 differ from each clip colour
        // by more than the tolerance in at least one channel: red's 200 is 72 away.
        ASSERT_TRUE(similar(s, kRed) || similar(s, kGreen) || similar(s, kBlue)) << std::hex << s;
    }
    // Blue comes only in the second half of the clip, so it can't be the first colour seen.
    EXPECT_TRUE(similar(probe.samples.front(), kRed) || similar(probe.samples.front(), kGreen));
    EXPECT_TRUE(similar(pixel(260, 260), kBlue)); // the last frame stays
    auto* avi = static_cast<CAviPlayer*>(g_pAviPlayer);
    ASSERT_NE(avi->m_pWnd, nullptr);
    EXPECT_TRUE(IsWindowVisible(avi->m_pWnd->GetSafeHwnd()));
    // The window of the earlier clip is kept only for the hand-over and must be gone once the new
    // one has taken its place.
    EXPECT_EQ(avi->m_pPrevWnd, nullptr);

    auto lines = trace_lines();
    std::vector<std::string> got = commands({lines.begin() + before, lines.end()});
    // A fixed size: no MCI_WHERE; the first frame (from 0 to 0) before the play.
    EXPECT_EQ(got, (std::vector<std::string>{"803/202", "841/1110002", "842/50002", "80d/4802",
                                             "806/e", "806/6", "804/2"}));
}

// ---- Holding and quitting
// ------------------------------------------------------------------------

struct HoldState {
    CMoviePlayer* player = nullptr;
    size_t devices_before = 0; // the AVI player's own device is open all along
    bool device_was_open = false;
    int ticks = 0;
};
HoldState* g_hold = nullptr;

void release_timer(HWND, UINT, UINT id, DWORD) {
    // The first two ticks do nothing; the third, 300 ms after the timer was set, releases the
    // hold.
    if (!g_hold || ++g_hold->ticks < 3) {
        return;
    }
    // Sampled before the hold is released, so a difference means that a device was opened while
    // the player should have been waiting.
    g_hold->device_was_open = media::open_devices().size() != g_hold->devices_before;
    g_hold->player->m_bHold = FALSE;
    KillTimer(0, id);
}

TEST_F(PlaybackTest, HoldBeforePlayOpensNothingUntilReleased) {
    CreatePlayers();
    CPlayerSelector selector;
    selector.SelectPlayer("D:\\TONE.WAV");
    HoldState hold;
    hold.player = selector.m_pPlayer;
    hold.devices_before = media::open_devices().size();
    g_hold = &hold;
    // Set before Play, which then has to wait inside the call. Nothing but the timer clears it, so
    // Play must dispatch messages while it holds.
    selector.m_pPlayer->m_bHold = TRUE;
    SetTimer(0, 0, 100, release_timer);
    uint32_t t0 = host::now_ms();
    selector.m_pPlayer->Play(FALSE, TRUE, FALSE, pParent, 0, 0);
    g_hold = nullptr;
    EXPECT_EQ(hold.ticks, 3);
    EXPECT_FALSE(hold.device_was_open);
    // Three ticks of 100 ms plus the one-second tone, within 80 ms.
    EXPECT_NEAR(double(host::now_ms() - t0), 300.0 + 1000.0, 80.0); // held, then played
}

void quit_timer(HWND, UINT, UINT id, DWORD) {
    PostQuitMessage(7);
    // Stops the timer so that only one quit message is posted.
    KillTimer(0, id);
}

TEST_F(PlaybackTest, QuitDuringPlayAbortsAndStaysQueued) {
    CreatePlayers();
    CPlayerSelector selector;
    selector.SelectPlayer("D:\\RED.AVI");
    SetTimer(0, 0, 300, quit_timer);
    uint32_t t0 = host::now_ms();
    selector.m_pPlayer->Play(TRUE, TRUE, FALSE, pParent, 0, 0);
    // The clip lasts 2 s and the quit comes at 300 ms, so returning before 600 ms shows that the
    // play was cut short.
    EXPECT_LT(host::now_ms() - t0, 600u);
    MSG msg;
    // PM_NOREMOVE leaves the message queued, as the second play must meet it too. A player that
    // swallowed WM_QUIT would keep the program's outer loop from ending.
    ASSERT_TRUE(PeekMessage(&msg, 0, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    // The next play returns at once and touches no device.
    selector.SelectPlayer("D:\\SWITCH.AVI");
    size_t before = trace_lines().size();
    t0 = host::now_ms();
    selector.m_pPlayer->Play(TRUE, TRUE, FALSE, pParent, 0, 0);
    EXPECT_LT(host::now_ms() - t0, 50u);
    EXPECT_EQ(trace_lines().size(), before);
    // GetMessage returns FALSE for WM_QUIT and takes it off the queue; the exit code given to
    // PostQuitMessage arrives in wParam.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 7);
}

// ---- The MPEG board player
// --------------------------------------------------------------------------

// A board driver that answers a chosen version and records what it is told.
struct BoardLog {
    std::string version = "1.05";
    // When false, the version query fails with an MCI error instead of returning text.
    bool answer_version = true;
    std::vector<std::string> commands;
    // The latest rectangle: the window's own when MCI_WINDOW arrives, replaced by the one in
    // MCI_PUT if that follows.
    RECT window{0, 0, 0, 0};
    HWND hwnd = 0;
    LRESULT hit = 0;
};
BoardLog* g_board = nullptr;

// The driver factory creates the devices and the test never holds one, so everything they record
// goes to g_board and outlives them. g_board must be set before a device is opened.
class RecordingBoard : public media::Device {
public:
    DWORD open(const media::OpenRequest& r, media::DeviceSite*) override {
        g_board->commands.push_back(r.element.empty() ? "open" : "open " + r.element);
        return 0;
    }
    // Commands other than the version query succeed without filling in their parameter block, so a
    // caller reads back what it put there.
    DWORD command(UINT msg, DWORD flags, DWORD_PTR parms, UINT*) override {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%x/%x", msg, flags);
        g_board->commands.push_back(buf);
        if (msg == MCI_INFO && (flags & MCI_INFO_VERSION)) {
            if (!g_board->answer_version) {
                return MCIERR_UNSUPPORTED_FUNCTION;
            }
            auto* p = reinterpret_cast<MCI_INFO_PARMS*>(parms);
            lstrcpyn(p->lpstrReturn, g_board->version.c_str(), static_cast<INT>(p->dwRetSize));
        }
        if (msg == MCI_WINDOW) {
            g_board->hwnd = reinterpret_cast<MCI_ANIM_WINDOW_PARMS*>(parms)->hWnd;
            // A null handle detaches the window, and the last real window's rectangle and hit
            // result are then kept.
            if (g_board->hwnd) {
                GetWindowRect(g_board->hwnd, &g_board->window);
                // Asked here because the player destroys its window before Play returns, too early
                // for the test to ask.
                g_board->hit = SendMessage(g_board->hwnd, WM_NCHITTEST, 0, MAKELPARAM(1, 1));
            }
        }
        if (msg == MCI_PUT) {
            g_board->window = reinterpret_cast<MCI_ANIM_RECT_PARMS*>(parms)->rc;
        }
        return 0;
    }
    void interrupt() override {}
};

class BoardTest : public PlaybackTest {
protected:
    void SetUp() override {
        PlaybackTest::SetUp();
        g_board = &log;
        // Replaces the driver behind the name that SetUp gave ReelMagic in the [mci] section. This
        // happens before the players exist, so whatever they open on the board is a recording
        // device.
        media::register_driver("rmagic.drv", [] { return std::make_unique<RecordingBoard>(); });
        CreatePlayers();
        player = static_cast<CReelMagicPlayer*>(g_pReelMagicPlayer);
    }
    void TearDown() override {
        // The base tears down first because deleting players and closing devices can still send
        // commands that write to g_board. Only then do the built-in drivers return and the pointer
        // is cleared.
        PlaybackTest::TearDown();
        media::register_builtin_drivers();
        g_board = nullptr;
    }
    BoardLog log;
    CReelMagicPlayer* player = nullptr;
};

TEST_F(BoardTest, VersionDecidesBetweenLoadingAndReopening) {
    // Version 1.04 and up counts as a new driver, which can load a second clip into the open
    // device. An older version, no answer, or NoOptimize set to 1 forces a reopen. " 1.1x" shows
    // that leading blanks and trailing text are tolerated.
    const struct {
        const char* version;
        bool answers;
        const char* no_optimize;
        bool loads;
    } cases[] = {
        {"1.04", true, "0", true},   {" 1.1x", true, "0", true}, {"1.03", true, "0", false},
        {"1.05", false, "0", false}, {"2.0", true, "1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        log.version = c.version;
        log.answer_version = c.answers;
        setting("NoOptimize", c.no_optimize);
        player->Open("D:\\RED.MPG", "ReelMagic");
        ASSERT_NE(player->m_wDeviceID, 0);
        // "2.0" counts as new even though NoOptimize keeps it from loading: the flag describes the
        // driver, not the way chosen.
        EXPECT_EQ(player->m_bNewDriver, c.answers && std::string(c.version) != "1.03");
        // Cleared so that the search below sees only what the second Open sends: 850/102
        // (MCI_LOAD) or a fresh open of the clip.
        log.commands.clear();
        player->Open("D:\\BLUE.MPG", "ReelMagic");
        bool loaded =
            std::find(log.commands.begin(), log.commands.end(), "850/102") != log.commands.end();
        bool reopened = std::find(log.commands.begin(), log.commands.end(), "open D:\\BLUE.MPG") !=
                        log.commands.end();
        EXPECT_EQ(loaded, c.loads);
        EXPECT_EQ(reopened, !c.loads);
        player->Play(FALSE, TRUE, TRUE, pParent, 0, 0); // closes the device
        EXPECT_EQ(player->m_wDeviceID, 0);
    }
}

TEST_F(BoardTest, WindowedAtTheFrameSizeUnmovedAndTransparentToTheMouse) {
    player->Open("D:\\RED.MPG", "ReelMagic");
    log.commands.clear();
    player->Play(FALSE, FALSE, FALSE, pParent, 500, 400);
    EXPECT_EQ(log.window.left, 500);
    EXPECT_EQ(log.window.top, 400);
    // The clip's 320 x 240 added to (500, 400) gives 820 and 640, beyond the 640 x 480 screen.
    // This player doesn't pull the window back as VideoWindowRect does.
    EXPECT_EQ(log.window.right, 820);
    EXPECT_EQ(log.window.bottom, 640);
    // With HTTRANSPARENT the mouse input goes on to the window beneath, here the saver's own.
    EXPECT_EQ(log.hit, HTTRANSPARENT);
    EXPECT_EQ(log.commands,
              (std::vector<std::string>{"841/1110002", "80d/2802", "806/6", "804/2"}));
    EXPECT_EQ(GetWindow(hParent, GW_CHILD), 0);
}

TEST_F(BoardTest, FullScreenPlaysInTheParentWithoutAWindow) {
    player->Open("D:\\RED.MPG", "ReelMagic");
    log.commands.clear();
    player->Play(FALSE, TRUE, TRUE, pParent, 500, 400);
    // The board draws straight into the parent, so the position (500, 400) is ignored. The
    // rectangle comes from MCI_PUT and covers all 480 lines, not the 460 of the full-screen client
    // area.
    EXPECT_EQ(log.hwnd, hParent);
    EXPECT_EQ(log.window.right, 640);
    EXPECT_EQ(log.window.bottom, 480);
    EXPECT_EQ(log.commands,
              (std::vector<std::string>{"841/1110002", "842/50002", "80d/4802", "806/6", "804/2"}));
}

// Leading blanks, a sign and an exponent are accepted, and reading stops at the first character
// that doesn't fit. Text that doesn't start with a number gives 0.0, which ranks below 1.04 and so
// counts as an old driver.
TEST(DriverVersion, ReadsTheNumberAsFarAsItGoes) {
    EXPECT_DOUBLE_EQ(ParseDriverVersion("1.04"), 1.04);
    EXPECT_DOUBLE_EQ(ParseDriverVersion("  1.05 beta"), 1.05);
    EXPECT_DOUBLE_EQ(ParseDriverVersion("+1e0"), 1.0);
    EXPECT_DOUBLE_EQ(ParseDriverVersion("v1.2"), 0.0);
    EXPECT_DOUBLE_EQ(ParseDriverVersion(""), 0.0);
}

} // namespace media_test
