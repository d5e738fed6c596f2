// The saver-mode password dialogs: the clip is held behind them, they give up by
// themselves when the screen-saver delay has passed (the Incorrect Password box starts
// the count over), and their text is red on light grey.
#include <sodium.h>

#include "saver_fixture.h"

namespace saver_test {
namespace {

constexpr uint32_t kLightGrey = 0xC0C0C0;

// A protected saver with the password "secret" (or the stored value given) and a
// four-second clip on a black screen.
Saver& Protect(Saver& s, int nTimeOut, const std::string& stored = "") {
    EXPECT_GE(sodium_init(), 0);
    char hash[crypto_pwhash_STRBYTES];
    const char password[] = "SECRET"; // stored upper case, so the comparison ignores case
    EXPECT_EQ(crypto_pwhash_str(hash, password, sizeof password - 1,
                                crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    s.set_ini("WINDOWS/CONTROL.INI", "ScreenSaver",
              std::string("Password=") + (stored.empty() ? hash : stored));
    s.settings({"PWProtected=1", "PlayType=0", "Random=0"});
    s.set_ini("WINDOWS/WIN.INI", "windows", "ScreenSaveTimeOut=" + std::to_string(nTimeOut));
    s.reel({"C:\\CLIPS\\LONG.AVI"});
    return s;
}

// Light grey covers most of a dialog's inside, and red text is there too.
void ExpectRedOnGrey(const Shot& shot, const Box& dialog) {
    int grey = 0, red = 0, all = 0;
    for (int y = dialog.top + 24; y < dialog.bottom - 4; ++y)
        for (int x = dialog.left + 4; x < dialog.right - 4; ++x) {
            ++all;
            grey += Shot::near(shot.at(x, y), kLightGrey);
            red += Shot::near(shot.at(x, y), kRed);
        }
    EXPECT_GT(grey, all / 2) << "light grey background";
    EXPECT_GT(red, 100) << "red text";
}

Box WindowBox(const shell_test::Event& e) {
    // "rect":[l,t,r,b]
    const size_t at = e.line.find("\"rect\":[");
    Box b;
    if (at != std::string::npos)
        std::sscanf(e.line.c_str() + at + 8, "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom);
    return b;
}

bool DialogShows(const Shot& shot, const Box& dialog) {
    return Shot::near(shot.at((dialog.left + dialog.right) / 2, dialog.bottom - 6), kLightGrey);
}

TEST(SaverPassword, TheClipIsHeldWhileAskingAndNotResumedAfterTheRightPassword) {
    Saver s;
    Protect(s, 600);
    // The four-second clip starts at 1 s; the dialog opens at 2 s and stays 20 s.
    s.saver("wait 2000\nmove 400 400\nwait 20000\nshot ask.png\n"
            "type secret\nkey RETURN\nwait 1000\n");
    EXPECT_EQ(s.result.status, 0) << "the right password ends the saver" << s.result.err;
    ASSERT_EQ(s.windows("EnterPasswordClass").size(), 1u) << s.trace_text;
    EXPECT_EQ(s.opened().size(), 1u) << "no other clip starts while the clip is held\n"
                                     << s.trace_text;
    const auto exits = s.of("exit");
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_LT(exits[0].num("t"), 22500) << "the held clip does not play on";
    const Box dialog = WindowBox(s.windows("EnterPasswordClass")[0]);
    ExpectRedOnGrey(s.shot("ask.png"), dialog);
}

TEST(SaverPassword, TheDialogGivesUpAfterTheScreenSaverDelayAndTheSaverGoesOn) {
    Saver s;
    Protect(s, 60);
    // Typing does not extend the time.
    s.saver("wait 2000\nmove 400 400\nwait 30000\ntype sec\nwait 29500\nshot before.png\n"
            "wait 1000\nshot after.png\nwait 5000\n");
    EXPECT_EQ(s.result.status, 3) << "the saver still runs when the script ends";
    const auto asks = s.windows("EnterPasswordClass");
    ASSERT_EQ(asks.size(), 1u) << s.trace_text;
    const long opened = asks[0].num("t");
    const Box dialog = WindowBox(asks[0]);
    EXPECT_TRUE(DialogShows(s.shot("before.png"), dialog));
    EXPECT_FALSE(DialogShows(s.shot("after.png"), dialog));
    const std::vector<long> at = s.opened_at();
    ASSERT_GE(at.size(), 2u) << s.trace_text;
    EXPECT_GT(at[1], opened + 60000) << "the next clip comes after the dialog";
}

TEST(SaverPassword, TheIncorrectPasswordBoxStartsTheCountOver) {
    Saver s;
    Protect(s, 60);
    // Asked at 2 s; a wrong password at 32 s brings the box; a mouse move over it at 52 s
    // starts the count over, so both give up at 112 s rather than 62 s.
    s.saver("wait 2000\nmove 400 400\nwait 30000\ntype wrong\nkey RETURN\nwait 20000\n"
            "move 320 240\nmove 322 242\nwait 12000\nshot kept.png\nwait 46000\n"
            "shot still.png\nwait 4000\nshot gone.png\nwait 3000\n");
    const auto boxes = s.windows("InvalidPasswordClass");
    ASSERT_EQ(boxes.size(), 1u) << s.trace_text;
    const Box box = WindowBox(boxes[0]);
    EXPECT_TRUE(DialogShows(s.shot("kept.png"), box)) << "not given up at 62 s";
    EXPECT_TRUE(DialogShows(s.shot("still.png"), box));
    const Shot gone = s.shot("gone.png");
    EXPECT_FALSE(DialogShows(gone, box));
    EXPECT_FALSE(DialogShows(gone, WindowBox(s.windows("EnterPasswordClass")[0])));
    ExpectRedOnGrey(s.shot("kept.png"), box);
    EXPECT_EQ(s.windows("EnterPasswordClass").size(), 1u) << "the saver goes on, unasked";
    EXPECT_EQ(s.result.status, 3);
}

// Asked within the first second and cancelled at 3.5 s: the tick at 4 s still remembers
// the dialog, so the loop starts at the tick at 5 s.
TEST(SaverPassword, PlayStartsAtTheSecondTickAfterTheDialogCloses) {
    Saver s;
    Protect(s, 600);
    s.saver("wait 500\nmove 400 400\nwait 3000\nkey ESCAPE\nwait 2500\n");
    ASSERT_EQ(s.windows("EnterPasswordClass").size(), 1u) << s.trace_text;
    const std::vector<long> at = s.opened_at();
    ASSERT_EQ(at.size(), 1u) << s.trace_text;
    EXPECT_GE(at[0], 5000);
    EXPECT_LT(at[0], 5100);
}

// The ticks guard only against a password dialog: where none can come up the first clip
// opens at once, before the first tick; where one can, at the first tick. Either way
// nothing reaches the display before the screen the first clip plays on, and that
// screen shows whole (the black or the backdrop, the clip's frame in it).
TEST(SaverStart, TheFirstClipWaitsForTheTicksOnlyWhereAPasswordCanBeAsked) {
    struct Case {
        const char* name;
        bool password;
        std::vector<std::string> settings, options;
        bool at_once;
    };
    const Case cases[] = {
        {"protected", true, {}, {}, false},
        {"a hack over a protected saver", true, {}, {"--root"}, true},
        {"not protected", true, {"PWProtected=0"}, {}, true},
        {"protected with no password stored", false, {"PWProtected=1"}, {}, true},
        {"a hack on the theatre", false, {"PlayType=2"}, {"--root"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Saver s;
        if (c.password) {
            Protect(s, 600);
        } else {
            s.settings({"PlayType=0", "Random=0"});
            s.reel({"C:\\CLIPS\\LONG.AVI"});
        }
        for (const std::string& line : c.settings)
            s.settings({line});
        s.saver("wait 2500\n", c.options);
        EXPECT_EQ(s.result.status, 3) << s.result.err;
        const std::vector<long> at = s.opened_at();
        ASSERT_FALSE(at.empty()) << s.trace_text;
        if (c.at_once) {
            EXPECT_LT(at[0], 100) << s.trace_text;
        } else {
            EXPECT_GE(at[0], 1000);
            EXPECT_LT(at[0], 1100);
        }
        const auto presents = s.of("present");
        ASSERT_FALSE(presents.empty());
        EXPECT_GE(presents[0].num("t"), at[0]) << "shown before the clip opened\n" << s.trace_text;
        EXPECT_EQ(presents[0].num("pixels"), 640 * 480) << "the whole screen at once";
    }
}

// The buttons are process-wide objects: the second dialog gets its bitmap buttons too.
TEST(SaverPassword, EveryDialogGetsTheBitmapButtons) {
    Saver s;
    Protect(s, 600);
    s.saver("wait 2000\nmove 400 400\nwait 500\nshot first.png\nkey ESCAPE\nwait 1000\n"
            "move 100 100\nwait 500\nshot second.png\nkey ESCAPE\nwait 500\n");
    const auto asks = s.windows("EnterPasswordClass");
    ASSERT_EQ(asks.size(), 2u) << s.trace_text;
    for (const char* name : {"first.png", "second.png"}) {
        SCOPED_TRACE(name);
        const Shot shot = s.shot(name);
        const Box d = WindowBox(asks[name[0] == 'f' ? 0 : 1]);
        int green = 0; // the OK button's tick
        for (int y = d.top; y < d.bottom; ++y)
            for (int x = d.left; x < d.right; ++x) {
                const uint32_t c = shot.at(x, y);
                green += ((c >> 8) & 0xFF) > 150 && (c >> 16) < 100 && (c & 0xFF) < 100;
            }
        EXPECT_GT(green, 40);
    }
}

// A stored value that is not a hash of the parameters the program writes is damaged: even
// the right password is refused, the check never runs for hours, the dialog still gives
// up and the saver goes on.
TEST(SaverPassword, ADamagedHashRefusesEveryPasswordAndTheSaverGoesOn) {
    ASSERT_GE(sodium_init(), 0);
    const char password[] = "SECRET";
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(hash, password, sizeof password - 1,
                                crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                crypto_pwhash_MEMLIMIT_INTERACTIVE),
              0);
    std::string absurd = hash;
    const size_t t = absurd.find(",t=");
    ASSERT_NE(t, std::string::npos) << absurd;
    absurd.replace(t, absurd.find(',', t + 1) - t, ",t=4294967295");
    char cheap[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str(cheap, password, sizeof password - 1, crypto_pwhash_OPSLIMIT_MIN,
                                crypto_pwhash_MEMLIMIT_MIN),
              0);
    for (const std::string& stored : {absurd, std::string(cheap), std::string("$argon2id$junk")}) {
        SCOPED_TRACE(stored);
        Saver s;
        Protect(s, 60, stored);
        s.saver("wait 2000\nmove 400 400\nwait 500\ntype secret\nkey RETURN\nwait 500\n"
                "key RETURN\nwait 500\nmove 100 100\nwait 62000\nshot gone.png\nwait 500\n");
        EXPECT_EQ(s.result.status, 3) << "the saver still runs" << s.result.err;
        EXPECT_EQ(s.windows("InvalidPasswordClass").size(), 1u) << s.trace_text;
        const auto asks = s.windows("EnterPasswordClass");
        ASSERT_EQ(asks.size(), 2u) << s.trace_text;
        EXPECT_FALSE(DialogShows(s.shot("gone.png"), WindowBox(asks[1]))) << "gave up";
    }
}

} // namespace
} // namespace saver_test
