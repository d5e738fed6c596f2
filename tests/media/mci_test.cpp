// The media-control layer driven the way the players drive it: opening by type and by
// file, the installed devices, the window commands, plays with their timing under the
// virtual clock, yield procedures, ReelMagic's version and loading, damaged files.
#include "media_fixture.h"

#include "host/host.h"
#include "media/device.h"
#include "media/mci_internal.h"
#include "user/user.h"

#include <cstdlib>
#include <fstream>

namespace media_test {

namespace {

// Sends commands to media devices and checks the return code, the pixels on the screen and the
// time passed on the host's clock. A device lives from open, which gives the id that later
// commands name, to close; between them a test usually sets a window, puts a rectangle in that
// window's coordinates and plays. The helpers below pack the parameter blocks: play, set_window
// and put hand back the command's code, while status and where check it themselves and return the
// answer. Later tests re-enter a running play through a yield procedure, feed in damaged clips,
// use command strings and register a driver of their own.
DWORD_PTR ptr(void* p) {
    return reinterpret_cast<DWORD_PTR>(p);
}

// Both positions are always filled in, but the flags decide whether they count. With flags 6 the
// end of 0 is ignored and the whole clip plays; with 0x0E and 0, 0 only the first frame is shown.
// The callback is 0, so a test that wants a notification fills its own block.
DWORD play(UINT id, DWORD flags, DWORD from = 0, DWORD to = 0) {
    MCI_PLAY_PARMS p{0, from, to};
    return mciSendCommand(id, MCI_PLAY, flags, ptr(&p));
}

// A failed command is recorded without ending the test, and the value returned then is whatever
// the block holds, which starts at 0.
DWORD status(UINT id, DWORD item) {
    MCI_STATUS_PARMS p{0, 0, item, 0};
    EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, ptr(&p)), 0u);
    return p.dwReturn;
}

DWORD set_window(UINT id, HWND hwnd) {
    MCI_ANIM_WINDOW_PARMS p{};
    p.hWnd = hwnd;
    return mciSendCommand(id, MCI_WINDOW, 0x110002, ptr(&p));
}

// The numbers are edges, not a size: 50, 50, 370, 290 is a picture 320 wide and 240 high.
DWORD put(UINT id, INT l, INT t, INT r, INT b) {
    MCI_ANIM_RECT_PARMS p{0, {l, t, r, b}};
    return mciSendCommand(id, MCI_PUT, 0x50002, ptr(&p));
}

// Returns edges as well, so a width is right minus left unless the rectangle starts at 0.
RECT where(UINT id, DWORD which) {
    MCI_ANIM_RECT_PARMS p{};
    EXPECT_EQ(mciSendCommand(id, MCI_WHERE, MCI_WAIT | which, ptr(&p)), 0u);
    return p.rc;
}

} // namespace

// ---- Opening -----------------------------------------------------------------------------

struct OpenCase {
    // Null leaves the choice of device to the file's extension.
    const char* type;
    // Null opens the device alone, with no file.
    const char* element;
    DWORD result;
};

// The codes tell the failures apart. SONG.MID has an extension that leads to a device which is not
// installed, NOTES.XYZ has one that leads nowhere, and JUNK.AVI is found but cannot be read as a
// clip.
TEST_F(MediaTest, OpenAnswersEachWayOfNamingADevice) {
    const OpenCase cases[] = {
        {"avivideo", "D:\\RED.AVI", 0},
        {nullptr, "D:\\RED.AVI", 0}, // avi -> avivideo through [mci extensions]
        {nullptr, "d:\\red.mpg", 0}, // mpg -> ReelMagic, names without regard to case
        {"AVIVideo", nullptr, 0},    // the device alone, no file
        {"waveaudio", "D:\\TONE.WAV", 0},
        {nullptr, "D:\\TONE.WAV", 0},
        {"sequencer", "D:\\SONG.MID", MCIERR_DEVICE_NOT_INSTALLED},
        {nullptr, "D:\\SONG.MID", MCIERR_DEVICE_NOT_INSTALLED},
        {nullptr, "D:\\NOTES.XYZ", MCIERR_EXTENSION_NOT_FOUND},
        {"avivideo", "D:\\MISSING.AVI", MCIERR_FILE_NOT_FOUND},
        {"avivideo", "Q:\\RED.AVI", MCIERR_FILE_NOT_FOUND}, // no such drive
        {"avivideo", "D:\\JUNK.AVI", MCIERR_INVALID_FILE},
        {"avivideo", "D:\\EMPTY.AVI", MCIERR_INVALID_FILE},
        {"ReelMagic", "D:\\RED.AVI", MCIERR_INVALID_FILE},    // the board plays MPEG only
        {"waveaudio", "D:\\SWITCH.AVI", MCIERR_INVALID_FILE}, // no sound in it
    };
    for (const OpenCase& c : cases) {
        // A std::string cannot be built from null, so a dash stands for the missing part.
        SCOPED_TRACE(std::string(c.type ? c.type : "-") + " " + (c.element ? c.element : "-"));
        UINT id = 0;
        EXPECT_EQ(open(c.type, c.element, &id), c.result);
        if (c.result == 0) {
            EXPECT_NE(id, 0);
            EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
            // An id is dead once closed; the second close must find no device rather than succeed
            // again.
            EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0), DWORD(MCIERR_INVALID_DEVICE_ID));
        }
    }
}

TEST_F(MediaTest, DeviceMissingFromSystemIniIsNotInstalled) {
    // A null value deletes the key. The device then fails both when named and when reached through
    // the mpg extension.
    WritePrivateProfileString("mci", "ReelMagic", nullptr, "SYSTEM.INI");
    UINT id = 0;
    EXPECT_EQ(open("ReelMagic", "D:\\RED.MPG", &id), DWORD(MCIERR_DEVICE_NOT_INSTALLED));
    EXPECT_EQ(open(nullptr, "D:\\RED.MPG", &id), DWORD(MCIERR_DEVICE_NOT_INSTALLED));
    // A driver file nobody provides.
    WritePrivateProfileString("mci", "avivideo", "nosuch.drv", "SYSTEM.INI");
    WritePrivateProfileString("mci", "vcr", "nosuch.drv", "SYSTEM.INI");
    EXPECT_EQ(open("avivideo", "D:\\RED.AVI", &id), 0u); // still found by its type
    // The entry in SYSTEM.INI makes vcr an installed device, so the error is about loading:
    // neither its driver file nor its type leads to a driver.
    EXPECT_EQ(open("vcr", nullptr, &id), DWORD(MCIERR_CANNOT_LOAD_DRIVER));
}

TEST_F(MediaTest, CommandsToAnUnknownIdFail) {
    for (UINT msg : {MCI_PLAY, MCI_STOP, MCI_CLOSE, MCI_WHERE, MCI_STATUS}) {
        // The parameter block is 0 here, so the id has to be refused before anything is read
        // through it.
        EXPECT_EQ(mciSendCommand(77, msg, MCI_WAIT, 0), DWORD(MCIERR_INVALID_DEVICE_ID));
    }
}

// ---- The generic player's sequence ---------------------------------------------------------

TEST_F(MediaTest, GenericSequencePlaysIntoTheWindowAndTraces) {
    HWND hwnd = window(100, 80, 320, 240);
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\RED.AVI", &id), 0u);
    MCI_GETDEVCAPS_PARMS caps{0, 0, MCI_GETDEVCAPS_HAS_VIDEO};
    EXPECT_EQ(mciSendCommand(id, MCI_GETDEVCAPS, 0x0102, ptr(&caps)), 0u);
    EXPECT_EQ(caps.dwReturn, 1u);
    // Before any put, the destination is the clip's own size.
    RECT own = where(id, MCI_ANIM_WHERE_DESTINATION);
    EXPECT_EQ(own.right - own.left, 320);
    EXPECT_EQ(own.bottom - own.top, 240);
    EXPECT_EQ(set_window(id, hwnd), 0u);
    EXPECT_EQ(put(id, 0, 0, 320, 240), 0u);
    MCI_SET_PARMS set{0, 0, MCI_SET_AUDIO_ALL};
    EXPECT_EQ(mciSendCommand(id, MCI_SET, 0x4802, ptr(&set)), 0u);
    // This point is 10 pixels left of and above the window at 100, 80. The one tested for red,
    // 260, 200, is the window's centre.
    uint32_t outside = pixel(90, 70);
    EXPECT_EQ(play(id, 6, 0), 0u);
    EXPECT_TRUE(similar(pixel(260, 200), kRed)) << std::hex << pixel(260, 200);
    EXPECT_EQ(pixel(90, 70), outside); // nothing outside the window
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0), 0u);

    auto lines = trace_lines();
    // One line for each command since the open, in the order sent. The where helper's command is
    // among them, so another helper call above would change the count and shift the table.
    ASSERT_EQ(lines.size(), 8u);
    const long long expect[][3] = {
        {0x0803, 0x2202, 0},  {0x080B, 0x0102, 0}, {0x0843, 0x40002, 0}, {0x0841, 0x110002, 0},
        {0x0842, 0x50002, 0}, {0x080D, 0x4802, 0}, {0x0806, 6, 0},       {0x0804, 2, 0}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(field(lines[i], "command"), expect[i][0]) << lines[i];
        EXPECT_EQ(field(lines[i], "flags"), expect[i][1]) << lines[i];
        EXPECT_EQ(field(lines[i], "result"), expect[i][2]) << lines[i];
        EXPECT_NE(lines[i].find("\"device\":\"avivideo\""), std::string::npos) << lines[i];
        // The open's line carries the id as well, though that id is only the result of the open.
        EXPECT_EQ(field(lines[i], "id"), id) << lines[i];
    }
    // The trace doubles the backslash inside its quotes, and the raw string keeps both.
    EXPECT_NE(lines[0].find(R"("arg":"D:\\RED.AVI")"), std::string::npos) << lines[0];
    EXPECT_EQ(field(lines[3], "arg"), hwnd);
}

TEST_F(MediaTest, WhereReportsTheClipsSizeAndThePutRectangle) {
    UINT id = 0;
    ASSERT_EQ(open(nullptr, "D:\\SWITCH.AVI", &id), 0u);
    RECT src = where(id, MCI_ANIM_WHERE_SOURCE);
    EXPECT_EQ(src.right, 160);
    EXPECT_EQ(src.bottom, 120);
    // No window has been set: the rectangle is stored and reported all the same.
    ASSERT_EQ(put(id, 10, 20, 330, 260), 0u);
    RECT dst = where(id, MCI_ANIM_WHERE_DESTINATION);
    EXPECT_EQ(dst.left, 10);
    EXPECT_EQ(dst.top, 20);
    EXPECT_EQ(dst.right, 330);
    EXPECT_EQ(dst.bottom, 260);
    EXPECT_EQ(status(id, MCI_STATUS_LENGTH), 30u); // frames
}

TEST_F(MediaTest, WaveAudioHasNoVideoAndPlaysOnTheClock) {
    UINT id = 0;
    ASSERT_EQ(open(nullptr, "D:\\TONE.WAV", &id), 0u);
    // The answer starts at 7, so the 0 checked below must have been written by the device.
    MCI_GETDEVCAPS_PARMS caps{0, 7, MCI_GETDEVCAPS_HAS_VIDEO};
    EXPECT_EQ(mciSendCommand(id, MCI_GETDEVCAPS, 0x0102, ptr(&caps)), 0u);
    EXPECT_EQ(caps.dwReturn, 0u);
    EXPECT_EQ(set_window(id, 0), DWORD(MCIERR_UNSUPPORTED_FUNCTION));
    MCI_SET_PARMS on{0, 0, MCI_SET_AUDIO_ALL};
    EXPECT_EQ(mciSendCommand(id, MCI_SET, 0x2802, ptr(&on)), 0u);
    uint32_t t0 = host::now_ms();
    EXPECT_EQ(play(id, 6, 0), 0u);
    EXPECT_NEAR(double(host::now_ms() - t0), 1000.0, 60.0);
    // The two are compared with each other, so the check holds whatever unit the device counts in.
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), status(id, MCI_STATUS_LENGTH));
}

// ---- Frames on the screen ---------------------------------------------------------------------

TEST_F(MediaTest, FirstFrameThenLastFrameStaysAfterTheEnd) {
    // The window is as large as the clip, which puts the centre of the picture at 200 + 80, 150 +
    // 60, the point 280, 210 tested below.
    HWND hwnd = window(200, 150, 160, 120);
    UINT id = 0;
    ASSERT_EQ(open(nullptr, "D:\\SWITCH.AVI", &id), 0u);
    ASSERT_EQ(set_window(id, hwnd), 0u);
    ASSERT_EQ(put(id, 0, 0, 160, 120), 0u);
    uint32_t t0 = host::now_ms();
    EXPECT_EQ(play(id, 0x0E, 0, 0), 0u); // from 0 to 0: the first frame only
    EXPECT_TRUE(similar(pixel(280, 210), kGreen)) << std::hex << pixel(280, 210);
    // Showing one frame must not cost the clip's two seconds.
    EXPECT_LT(host::now_ms() - t0, 100u);

    t0 = host::now_ms();
    EXPECT_EQ(play(id, 6, 0), 0u);
    // Two seconds of clip under the virtual clock: the clock moved by the clip's length.
    EXPECT_NEAR(double(host::now_ms() - t0), 2000.0, 80.0);
    EXPECT_TRUE(similar(pixel(280, 210), kBlue)) << std::hex << pixel(280, 210);
    // After a full play the position equals the length, 30, rather than the number of the last
    // frame.
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 30u);
    EXPECT_EQ(status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
}

TEST_F(MediaTest, AnUncoveredWindowGetsItsLastFrameBack) {
    HWND hwnd = window(200, 150, 160, 120);
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\SWITCH.AVI", &id), 0u);
    ASSERT_EQ(set_window(id, hwnd), 0u);
    ASSERT_EQ(put(id, 0, 0, 160, 120), 0u);
    ASSERT_EQ(play(id, 6, 0), 0u);
    // Something drew over the window; its repaint brings the frame back.
    host::Screen& s = host::screen();
    // Rows 150 to 269 and columns 200 to 359 are exactly the window's pixels. They are written
    // straight to the screen, so no window learns of it.
    for (int y = 150; y < 270; ++y) {
        std::fill(s.pixels + y * s.width + 200, s.pixels + y * s.width + 360, 0x00FF00FF);
    }
    // This only marks the window for repainting; the frame returns when the loop below dispatches
    // the messages.
    InvalidateRect(hwnd, nullptr, TRUE);
    MSG msg;
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        DispatchMessage(&msg);
    }
    EXPECT_TRUE(similar(pixel(280, 210), kBlue)) << std::hex << pixel(280, 210);
    // One pixel in from the corner: the whole picture has to come back, not just its middle.
    EXPECT_TRUE(similar(pixel(201, 151), kBlue));
    // A destroyed window is forgotten: no drawing into a handle that may come back.
    DestroyWindow(hwnd);
    // Losing its window does not make the device fail; the play succeeds and the window it reports
    // afterwards is 0.
    EXPECT_EQ(play(id, 0x0E, 0, 0), 0u);
    MCI_STATUS_PARMS st{0, 0, MCI_ANIM_STATUS_HWND, 0};
    ASSERT_EQ(mciSendCommand(id, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, ptr(&st)), 0u);
    EXPECT_EQ(st.dwReturn, 0u);
}

TEST_F(MediaTest, StretchesToTheDestinationInsideTheWindow) {
    HWND hwnd = window(40, 40, 400, 300);
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\SWITCH.AVI", &id), 0u);
    ASSERT_EQ(set_window(id, hwnd), 0u);
    ASSERT_EQ(put(id, 50, 50, 370, 290), 0u); // 320 x 240 from a 160 x 120 clip
    ASSERT_EQ(play(id, 0x0E, 0, 0), 0u);
    // With the window at 40, 40, the two green points lie 10 pixels inside the destination's
    // opposite corners, 50, 50 and 370, 290. Both are green only if the picture is stretched over
    // all of it.
    EXPECT_TRUE(similar(pixel(40 + 60, 40 + 60), kGreen));
    EXPECT_TRUE(similar(pixel(40 + 360, 40 + 280), kGreen));
    EXPECT_EQ(pixel(40 + 20, 40 + 20), kBackground); // window, outside the destination
    // The point 380, 295 is past the destination's edges at 370 and 290 but still inside the 400
    // by 300 window.
    EXPECT_EQ(pixel(40 + 380, 40 + 295), kBackground);
}

TEST_F(MediaTest, NoWindowMeansNothingDrawnButTheClipStillPlays) {
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\RED.AVI", &id), 0u);
    uint32_t t0 = host::now_ms();
    EXPECT_EQ(play(id, 6, 0), 0u);
    EXPECT_NEAR(double(host::now_ms() - t0), 2000.0, 80.0);
    // This would be the centre of a 320 by 240 picture drawn at the screen's origin.
    EXPECT_EQ(pixel(160, 120), kBackground);
}

TEST_F(MediaTest, NotifyPostsToTheCallbackWindow) {
    HWND hwnd = window(0, 0, 50, 50);
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\SWITCH.AVI", &id), 0u);
    MCI_PLAY_PARMS p{hwnd, 0, 0};
    // With wait and notify together the message is already in the queue when the command returns,
    // so one PeekMessage without a message loop is enough.
    ASSERT_EQ(mciSendCommand(id, MCI_PLAY, MCI_WAIT | MCI_NOTIFY | MCI_FROM | MCI_TO, ptr(&p)), 0u);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, hwnd, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE));
    EXPECT_EQ(msg.wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(LOWORD(msg.lParam), id);
}

TEST_F(MediaTest, PlayWithoutWaitRunsFromTheMessageLoop) {
    HWND hwnd = window(200, 150, 160, 120);
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\SWITCH.AVI", &id), 0u);
    ASSERT_EQ(set_window(id, hwnd), 0u);
    uint32_t t0 = host::now_ms();
    MCI_PLAY_PARMS p{hwnd, 0, 0};
    // Without the wait flag the command shows the first frame and returns; the rest of the clip
    // depends on the message loop below.
    ASSERT_EQ(mciSendCommand(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM, ptr(&p)), 0u);
    EXPECT_LT(host::now_ms() - t0, 100u); // returned at once
    EXPECT_EQ(status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_PLAY));
    EXPECT_TRUE(similar(pixel(280, 210), kGreen)); // the first frame is up
    MSG msg;
    bool saw_green_then_blue = false;
    // The notification is what ends this loop, so a play that never reported its end would keep
    // the test here.
    while (GetMessage(&msg, 0, 0, 0)) {
        if (msg.message == MM_MCINOTIFY) {
            break;
        }
        DispatchMessage(&msg);
        // Once set, the flag stays set. The picture was green before the loop, so blue after a
        // dispatch shows that the frames changed while messages were handled.
        saw_green_then_blue = saw_green_then_blue || similar(pixel(280, 210), kBlue);
    }
    ASSERT_EQ(msg.message, MM_MCINOTIFY);
    EXPECT_EQ(msg.wParam, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(LOWORD(msg.lParam), id);
    EXPECT_NEAR(double(host::now_ms() - t0), 2000.0, 100.0);
    EXPECT_TRUE(saw_green_then_blue);
    EXPECT_TRUE(similar(pixel(280, 210), kBlue));
    EXPECT_EQ(status(id, MCI_STATUS_MODE), DWORD(MCI_MODE_STOP));
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 30u);

    // Stopped, and superseded by a new play.
    ASSERT_EQ(mciSendCommand(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM, ptr(&p)), 0u);
    // The stop itself posts the message, which must be in the queue when the command returns.
    EXPECT_EQ(mciSendCommand(id, MCI_STOP, MCI_WAIT, 0), 0u);
    ASSERT_TRUE(PeekMessage(&msg, hwnd, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE));
    EXPECT_EQ(msg.wParam, MCI_NOTIFY_ABORTED);
    ASSERT_EQ(mciSendCommand(id, MCI_PLAY, MCI_NOTIFY | MCI_FROM, ptr(&p)), 0u);
    // This play has no callback window, so the message found next can only come from the play it
    // replaced.
    ASSERT_EQ(play(id, MCI_WAIT | MCI_FROM | MCI_TO, 0, 0), 0u);
    ASSERT_TRUE(PeekMessage(&msg, hwnd, MM_MCINOTIFY, MM_MCINOTIFY, PM_REMOVE));
    EXPECT_EQ(msg.wParam, MCI_NOTIFY_SUPERSEDED);
    // Closing ends a background play too.
    ASSERT_EQ(mciSendCommand(id, MCI_PLAY, MCI_FROM, ptr(&p)), 0u);
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
    while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        DispatchMessage(&msg); // no timer may reach the closed device
    }
}

// ---- Yield procedures -----------------------------------------------------------------------

struct YieldLog {
    int calls = 0;
    int hold_at = 0;   // stay inside this call for a second (a held clip)
    int abort_at = 0;  // answer 1 at this call (0: never)
    UINT stop_at = 0;  // send MCI_STOP at this call
    UINT close_at = 0; // send MCI_CLOSE at this call
    // Each call compares its id with this one, so it must be set again whenever the log is reset.
    UINT id = 0;
};

// The data is the address of the test's log, which must outlive the plays. The call is counted
// first, so the fields above number calls from 1, and 0 switches an action off. Hold, stop and
// close happen at one call only, before the answer is given.
UINT log_yield(UINT id, DWORD_PTR data) {
    auto* log = reinterpret_cast<YieldLog*>(data);
    EXPECT_EQ(id, log->id);
    ++log->calls;
    if (log->hold_at && log->calls == log->hold_at) {
        uint32_t end = host::now_ms() + 1000;
        // The difference is taken as signed so that the hold survives a wrap of the 32-bit clock.
        // Started at 4294967000, the end wraps to 704; now minus end is then -1000 and the loop
        // waits, where a plain comparison would end it at once.
        while (static_cast<int32_t>(host::now_ms() - end) < 0) {
            user::wait_input(end);
        }
    }
    if (log->stop_at && UINT(log->calls) == log->stop_at) {
        // This command arrives while the play that called the procedure is still running, so the
        // device has to allow being entered again.
        mciSendCommand(id, MCI_STOP, MCI_WAIT, 0);
    }
    if (log->close_at && UINT(log->calls) == log->close_at) {
        // The device is gone after this, so only the log may be used from here on.
        mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0);
    }
    // Unlike the other actions this one holds for later calls too; the exact count in the test
    // shows that none follows.
    return log->abort_at && log->calls >= log->abort_at ? 1 : 0;
}

TEST_F(MediaTest, YieldRunsBetweenFramesAndItsAnswerAbortsThePlay) {
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\RED.AVI", &id), 0u);
    YieldLog log;
    log.id = id;
    ASSERT_TRUE(mciSetYieldProc(id, log_yield, ptr(&log)));
    DWORD_PTR data = 0;
    EXPECT_EQ(mciGetYieldProc(id, &data), &log_yield);
    EXPECT_EQ(data, ptr(&log));

    EXPECT_EQ(play(id, 6, 0), 0u);
    EXPECT_GE(log.calls, 29); // at least once between each two of the 30 frames

    // The log is overwritten in place because the device still holds its address; the procedure
    // need not be set again.
    log = YieldLog{};
    log.id = id;
    log.abort_at = 5;
    uint32_t t0 = host::now_ms();
    EXPECT_EQ(play(id, 6, 0), 0u);
    EXPECT_EQ(log.calls, 5);
    // Thirty frames in two seconds are about 67 ms each, so 500 ms is between seven and eight
    // frames, well short of the whole clip. The aborted play still returns 0.
    EXPECT_LT(host::now_ms() - t0, 500u);
    EXPECT_LT(status(id, MCI_STATUS_POSITION), 10u);
}

TEST_F(MediaTest, AHoldInsideTheYieldHoldsTheClip) {
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\RED.AVI", &id), 0u);
    YieldLog log;
    log.id = id;
    log.hold_at = 5;
    mciSetYieldProc(id, log_yield, ptr(&log));
    uint32_t t0 = host::now_ms();
    EXPECT_EQ(play(id, 6, 0), 0u);
    // The clip goes on where it was held: two seconds of clip plus the second held.
    EXPECT_NEAR(double(host::now_ms() - t0), 3000.0, 100.0);
    // The frames due during the hold are not skipped to catch up: the procedure still runs between
    // all of them.
    EXPECT_GE(log.calls, 29);
    EXPECT_EQ(status(id, MCI_STATUS_POSITION), 30u);
}

TEST_F(MediaTest, StopOrCloseFromTheYieldEndsThePlay) {
    UINT id = 0;
    ASSERT_EQ(open("avivideo", "D:\\RED.AVI", &id), 0u);
    YieldLog log;
    log.id = id;
    log.stop_at = 3;
    mciSetYieldProc(id, log_yield, ptr(&log));
    EXPECT_EQ(play(id, 6, 0), 0u);
    // No further call may follow the one that sent the stop. The device itself stays open, so its
    // position can be read.
    EXPECT_EQ(log.calls, 3);
    EXPECT_LT(status(id, MCI_STATUS_POSITION), 6u);

    log = YieldLog{};
    log.id = id;
    log.close_at = 4;
    // The play returns normally although its own device was closed underneath it, so it must not
    // use the device after the yield comes back.
    EXPECT_EQ(play(id, 6, 0), 0u);
    EXPECT_EQ(log.calls, 4);
    EXPECT_EQ(mciSendCommand(id, MCI_STATUS, MCI_WAIT, 0), DWORD(MCIERR_INVALID_DEVICE_ID));
}

// ---- ReelMagic ---------------------------------------------------------------------------------

TEST_F(MediaTest, ReelMagicAnswersItsVersionOnlyWhenInstalled) {
    // The buffer starts with other text, so the version checked below was really written.
    char buf[256] = "x";
    EXPECT_EQ(mciSendString("info reelmagic version", buf, sizeof buf, 0), 0u);
    EXPECT_STREQ(buf, "1.05");
    EXPECT_TRUE(media::open_devices().empty()); // the query's device is closed again
    WritePrivateProfileString("mci", "ReelMagic", nullptr, "SYSTEM.INI");
    // The entry is read again for this query; an earlier success does not keep the device
    // available.
    EXPECT_NE(mciSendString("info reelmagic version", buf, sizeof buf, 0), 0u);
}

TEST_F(MediaTest, ReelMagicFillsItsWindowWithoutAPut) {
    HWND parent = window(0, 0, 640, 480);
    // The child reaches to 820, 640, past its parent's 640 by 480.
    HWND child = window(500, 400, 320, 240, parent); // partly off the screen
    UINT id = 0;
    ASSERT_EQ(open("ReelMagic", "D:\\RED.MPG", &id), 0u);
    ASSERT_EQ(set_window(id, child), 0u);
    RECT dst = where(id, MCI_ANIM_WHERE_DESTINATION);
    // The destination is the whole client area, 320 by 240, and is not cut down to the part that
    // can be seen.
    EXPECT_EQ(dst.right, 320);
    EXPECT_EQ(dst.bottom, 240);
    ASSERT_EQ(play(id, 6, 0), 0u);
    EXPECT_TRUE(similar(pixel(560, 440), kRed)) << std::hex << pixel(560, 440);
    // Ten pixels outside the child: a picture that overruns its window would show here.
    EXPECT_EQ(pixel(490, 390), kBackground);
}

TEST_F(MediaTest, ReelMagicFullScreenInTheParentAndLoadsIntoAnOpenDevice) {
    HWND parent = window(0, 0, 640, 480);
    UINT id = 0;
    ASSERT_EQ(open("ReelMagic", "D:\\RED.MPG", &id), 0u);
    ASSERT_EQ(set_window(id, parent), 0u);
    ASSERT_EQ(put(id, 0, 0, 640, 480), 0u);
    MCI_LOAD_PARMS load{0, "D:\\BLUE.MPG"};
    // The load comes after the window and the put, and neither is repeated. Blue near both corners
    // of the screen shows that the new file took them over.
    ASSERT_EQ(mciSendCommand(id, MCI_LOAD, 0x0102, ptr(&load)), 0u);
    ASSERT_EQ(play(id, 6, 0), 0u);
    EXPECT_TRUE(similar(pixel(5, 5), kBlue)) << std::hex << pixel(5, 5);
    EXPECT_TRUE(similar(pixel(635, 475), kBlue));

    // A failed load keeps the file the device had.
    MCI_LOAD_PARMS bad{0, "D:\\RED.AVI"};
    // Both failures, a file of the wrong kind and one that is missing, must be found before the
    // old file is let go.
    EXPECT_EQ(mciSendCommand(id, MCI_LOAD, 0x0102, ptr(&bad)), DWORD(MCIERR_INVALID_FILE));
    MCI_LOAD_PARMS missing{0, "D:\\NONE.MPG"};
    EXPECT_EQ(mciSendCommand(id, MCI_LOAD, 0x0102, ptr(&missing)), DWORD(MCIERR_FILE_NOT_FOUND));
    char buf[64] = {};
    MCI_INFO_PARMS info{0, buf, sizeof buf};
    ASSERT_EQ(mciSendCommand(id, MCI_INFO, MCI_WAIT | MCI_INFO_FILE, ptr(&info)), 0u);
    EXPECT_STREQ(buf, "D:\\BLUE.MPG");
    // The video driver does not load into an open device.
    UINT avi = 0;
    ASSERT_EQ(open("avivideo", "D:\\RED.AVI", &avi), 0u);
    // The same block loaded well above, so here the command is refused, not the file.
    EXPECT_EQ(mciSendCommand(avi, MCI_LOAD, 0x0102, ptr(&load)),
              DWORD(MCIERR_UNSUPPORTED_FUNCTION));
}

// ---- A clip's length without a device -------------------------------------------------------

TEST_F(MediaTest, ClipLengthIsReadFromTheFileAndOnlyInsideTheDrive) {
    // The answer is in milliseconds, read without opening a device.
    EXPECT_NEAR(static_cast<double>(mciGetClipLength("D:\\RED.AVI")), 2000.0, 100.0);
    EXPECT_EQ(mciGetClipLength("D:\\RED.AVI"), mciGetClipLength("D:\\RED.AVI")) << "cached";
    // Zero stands for every kind of failure: damaged, empty or missing files, a folder and an
    // empty path.
    for (const char* none : {"D:\\JUNK.AVI", "D:\\EMPTY.AVI", "D:\\GONE.AVI", "D:\\", ""})
        EXPECT_EQ(mciGetClipLength(none), 0u) << none;
    EXPECT_EQ(mciGetClipLength(nullptr), 0u);

    // A link on the drive that leads out of it is no clip of the drive.
    const std::filesystem::path outside = data_ / "outside.avi";
    // The target is a good copy of RED.AVI, so a length of 0 can only come from where the link
    // leads.
    std::filesystem::copy_file(clips_dir() / "RED.AVI", outside);
    const std::filesystem::path link = clips_dir() / "OUTLINK.AVI";
    // Creating a link fails if the name exists, so one left by a broken run is removed first;
    // removing a missing file is no error.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(outside, link);
    EXPECT_EQ(mciGetClipLength("D:\\OUTLINK.AVI"), 0u);
    std::filesystem::remove(link);
}

// ---- Damaged files ------------------------------------------------------------------------------

TEST_F(MediaTest, DamagedFilesFailToOpenOrEndEarly) {
    HWND hwnd = window(0, 0, 320, 240);
    for (const char* file : {"D:\\CUT.AVI", "D:\\CUT.MPG"}) {
        SCOPED_TRACE(file);
        UINT id = 0;
        DWORD rc = open(nullptr, file, &id);
        // Either outcome is right for a cut file: refused as invalid, or opened and played. If it
        // opens, the play must still return 0.
        if (rc != 0) {
            EXPECT_EQ(rc, DWORD(MCIERR_INVALID_FILE));
            continue;
        }
        set_window(id, hwnd);
        uint32_t t0 = host::now_ms();
        EXPECT_EQ(play(id, 6, 0), 0u);
        // The limit is the two seconds of the full clip plus a margin; missing data must not make
        // the play longer.
        EXPECT_LE(host::now_ms() - t0, 2200u);
        EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
    }
}

TEST_F(MediaTest, CorruptedClipsNeverCrashOrHang) {
    HWND hwnd = window(0, 0, 320, 240);
    // A fixed seed gives the same damage on each run, so the file name and variant in the trace
    // are enough to repeat a failure.
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after very few steps, so they are dropped.
        // The unsigned multiplication is meant to wrap.
        return seed >> 8;
    };
    for (const char* name : {"RED.AVI", "RED.MPG"}) {
        std::ifstream in(clips_dir() / name, std::ios::binary);
        const std::string good((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        for (int variant = 0; variant < 25; ++variant) {
            SCOPED_TRACE(std::string(name) + " variant " + std::to_string(variant));
            std::string bad = good;
            // A burst of damage somewhere, or in the header itself, and now and then a cut.
            size_t at = variant % 5 == 0 ? next() % 64 : next() % bad.size();
            int burst = 1 + static_cast<int>(next() % 400);
            // A burst is 1 to 400 bytes long and stops at the end of the file when it starts close
            // to it.
            for (int i = 0; i < burst && at + i < bad.size(); ++i) {
                bad[at + i] = static_cast<char>(next());
            }
            // Variants 3, 10, 17 and 24 are also cut, to anything from nothing to one byte less
            // than before.
            if (variant % 7 == 3) {
                bad.resize(next() % bad.size());
            }
            // Skipping three letters of RED.AVI leaves .AVI, so the copy is called BAD0.AVI and
            // its extension still chooses the right device.
            std::string file = "BAD" + std::to_string(variant) + (name + 3);
            // The stream is a temporary, closed at the end of this statement, so all the bytes are
            // written before the open below.
            std::ofstream(clips_dir() / file, std::ios::binary) << bad;
            UINT id = 0;
            DWORD rc = open(nullptr, ("D:\\" + file).c_str(), &id);
            if (rc != 0) {
                EXPECT_EQ(rc, DWORD(MCIERR_INVALID_FILE));
                continue;
            }
            set_window(id, hwnd);
            put(id, 0, 0, 320, 240);
            uint32_t t0 = host::now_ms();
            EXPECT_EQ(play(id, 6, 0), 0u);
            // The clock allows half a second over the clip's length: damaged timing must not
            // stretch the play.
            EXPECT_LE(host::now_ms() - t0, 2500u);
            EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
        }
    }
}

// ---- Command strings and error texts
// ---------------------------------------------------------------

TEST_F(MediaTest, CommandStrings) {
    char buf[128];
    ASSERT_EQ(mciSendString("open D:\\SWITCH.AVI alias clip", buf, sizeof buf, 0), 0u);
    // The open answers with the new device's id as decimal text.
    UINT id = static_cast<UINT>(std::stoi(buf));
    EXPECT_EQ(mciGetDeviceID("CLIP"), id);
    // The cases share one device and depend on their order. The length is 30 frames until the time
    // format is set to ms and 2000 afterwards, and the last status fails because the close before
    // it removed the alias.
    struct {
        const char* command;
        DWORD result;
        const char* answer;
    } cases[] = {
        {"status clip length", 0, "30"},
        {"set clip time format ms", 0, ""},
        {"status clip length", 0, "2000"},
        {"status clip time format", 0, "milliseconds"},
        {"where clip source", 0, "0 0 160 120"},
        {"capability clip has video", 0, "true"},
        {"play clip from 0 to 0 wait", 0, ""},
        {"status clip mode", 0, "stopped"},
        {"info clip file", 0, "D:\\SWITCH.AVI"},
        {"capability waveaudio has video", 0, "false"},
        {"frobnicate clip", MCIERR_UNRECOGNIZED_COMMAND, ""},
        {"status clip colour", MCIERR_MISSING_PARAMETER, ""},
        {"play nothing", MCIERR_INVALID_DEVICE_NAME, ""},
        {"open \"D:\\RED.AVI", MCIERR_NO_CLOSING_QUOTE, ""},
        {"close clip", 0, ""},
        {"status clip mode", MCIERR_INVALID_DEVICE_NAME, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // An empty answer has to be written as such; text left from before would fail the
        // comparison. After an error the buffer is not checked.
        buf[0] = 'x';
        buf[1] = '\0';
        EXPECT_EQ(mciSendString(c.command, buf, sizeof buf, 0), c.result);
        if (c.result == 0) {
            EXPECT_STREQ(buf, c.answer);
        }
    }
    auto lines = trace_lines();
    ASSERT_FALSE(lines.empty());
    // The last command failed on its name, before any device was reached, and still has its line
    // in the trace.
    EXPECT_NE(lines.back().find("\"string\":\"status clip mode\""), std::string::npos);
    EXPECT_EQ(field(lines.back(), "result"), MCIERR_INVALID_DEVICE_NAME);

    char text[128];
    EXPECT_TRUE(mciGetErrorString(MCIERR_DEVICE_NOT_INSTALLED, text, sizeof text));
    EXPECT_STREQ(text, "The specified device is not installed on the system.");
    EXPECT_FALSE(mciGetErrorString(12345, text, sizeof text));
    // The buffer held the previous message, so an unknown code must empty it as well as return
    // false.
    EXPECT_STREQ(text, "");
}

// ---- A driver of one's own --------------------------------------------------------------------

class EchoDevice : public media::Device {
public:
    // The log belongs to the test and must outlive the device, which writes to it even while being
    // closed.
    explicit EchoDevice(std::vector<UINT>* log) : log_(log) {}
    DWORD open(const media::OpenRequest& r, media::DeviceSite*) override {
        log_->push_back(MCI_OPEN);
        // The device takes no file: an open with an element is refused, though it is logged first.
        return r.element.empty() ? 0 : MCIERR_NO_ELEMENT_ALLOWED;
    }
    DWORD command(UINT msg, DWORD, DWORD_PTR, UINT*) override {
        log_->push_back(msg);
        // Only a play fails, with a code of its own, so the test can see that a driver's result
        // reaches the caller unchanged.
        return msg == MCI_PLAY ? DWORD(MCIERR_HARDWARE) : 0;
    }
    void interrupt() override {}

private:
    std::vector<UINT>* log_;
};

TEST_F(MediaTest, RegisteredDriversAreFoundBySystemIni) {
    std::vector<UINT> log;
    // The factory holds a reference to the local log, so the driver is unregistered before the
    // test returns.
    media::register_driver("echo.drv", [&] { return std::make_unique<EchoDevice>(&log); });
    // The entry gives a full path in capitals while the driver was registered as echo.drv, so the
    // folder and the case must not count in the match.
    WritePrivateProfileString("mci", "echo", "C:\\WINDOWS\\SYSTEM\\ECHO.DRV", "SYSTEM.INI");
    UINT id = 0;
    ASSERT_EQ(open("echo", nullptr, &id), 0u);
    EXPECT_EQ(play(id, MCI_WAIT), DWORD(MCIERR_HARDWARE));
    EXPECT_EQ(mciSendCommand(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
    // The open reaches the driver through its own method, the play and the close through command,
    // once each and in this order.
    EXPECT_EQ(log, (std::vector<UINT>{MCI_OPEN, MCI_PLAY, MCI_CLOSE}));
    media::unregister_driver("echo.drv");
}

} // namespace media_test
