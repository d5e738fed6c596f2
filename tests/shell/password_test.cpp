// The password dialogs end to end: a password set through the Set Password dialog (its
// disabled and default items, both of its messages, its help), then the saver asking
// for it; the settings file holds a hash, and no trace line holds the password.
#include "shell_fixture.h"

#include <algorithm>
#include <cctype>

using namespace shell_test;

namespace {

// Compared whole with the text from Event::str, which turns the escaped \n of the trace back into
// line feeds.
constexpr const char* kMismatch =
    "The values for New Password and Retype New Password do not match.\n\nTry again.";
constexpr const char* kBadOld = "The value for Old Password is not correct.\n\nCheck your "
                                "screen-saver password, and then try again.";

std::string lower(std::string s) {
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF. Lowering both sides lets one search find the password however it was typed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Sets the password "Secret1" on a fresh data folder, the first try mistyped and taken
// with the OK button, the second with Enter.
void set_first_password(Session& s) {
    // After the message is closed, Secret1 is typed with no TAB before it, so the script relies on
    // the focus being back in New Password with the old text giving way. The retyped SECRET1
    // differs only in case and must be accepted.
    s.run(PASSWORD_PROBE,
          "wait 200\n"
          "type abc\nkey TAB\ntype xyz\nkey TAB\nkey SPACE\n" // Retype differs
          "wait 200\nkey RETURN\nwait 200\n"                  // the message
          "type Secret1\nkey TAB\ntype SECRET1\nkey RETURN\nwait 200\n",
          "/c");
}

// Cancel is the default until OK is enabled; then OK is, and Enter stores the password.
TEST(SetPassword, WithoutAPasswordOldIsDisabledAndOkBecomesTheDefault) {
    Session s;
    set_first_password(s);
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    const auto out = host_test::lines(s.result.out);
    // Guards the indexing below: the probe prints one line at WM_INITDIALOG, one for each edit
    // change, and the dialog's result last.
    ASSERT_GE(out.size(), 3u) << s.result.out;
    // def is the id of the default button: 2 is IDCANCEL, and 1 in the next check is IDOK.
    EXPECT_EQ(out[0], "old=0 new=1 retype=1 ok=0 def=2") << "at WM_INITDIALOG";
    EXPECT_EQ(out[1], "old=0 new=1 retype=1 ok=1 def=1") << "New has text";
    EXPECT_EQ(out.back(), "result=1");

    const auto boxes = s.of("msgbox");
    // One box for two tries: abc against xyz gave it, and Secret1 against SECRET1 gave none.
    ASSERT_EQ(boxes.size(), 1u) << s.trace_text;
    EXPECT_EQ(boxes[0].str("caption"), "Change Password");
    EXPECT_EQ(boxes[0].str("text"), kMismatch);

    const std::string ini = s.read(s.c("WINDOWS/CONTROL.INI"));
    EXPECT_NE(ini.find("[ScreenSaver]"), std::string::npos) << ini;
    // The prefix shows that an Argon2id hash was stored; the searches below make sure the password
    // itself is not in the file, the trace or the program's output.
    EXPECT_NE(ini.find("Password=$argon2id$"), std::string::npos) << ini;
    EXPECT_EQ(lower(ini).find("secret1"), std::string::npos) << ini;
    EXPECT_EQ(lower(s.trace_text).find("secret1"), std::string::npos);
    EXPECT_EQ(lower(s.result.out + s.result.err).find("secret1"), std::string::npos);
}

// Both runs use the same session and so the same data folder, which is how the second one finds a
// password in place. New and Retype match here (n1), leaving the wrong Old Password as the only
// reason to refuse.
TEST(SetPassword, WithAPasswordNewWaitsForOldAndAWrongOldIsRefused) {
    Session s;
    set_first_password(s);
    const std::string before = s.read(s.c("WINDOWS/CONTROL.INI"));
    s.run(PASSWORD_PROBE,
          "wait 200\n"
          "type nope\nkey TAB\ntype n1\nkey TAB\ntype n1\nkey TAB\nkey SPACE\n"
          "wait 200\nkey RETURN\nwait 200\nkey ESCAPE\nwait 200\n",
          "/c");
    ASSERT_EQ(s.result.status, 0) << s.result.err;
    const auto out = host_test::lines(s.result.out);
    ASSERT_GE(out.size(), 3u) << s.result.out;
    // The first 24 characters end right after "ok=", so the states of OK and the default button
    // are left out of the comparison.
    EXPECT_EQ(out[0].substr(0, 24), "old=1 new=0 retype=0 ok=") << out[0];
    EXPECT_EQ(out[1].substr(0, 24), "old=1 new=1 retype=1 ok=") << out[1];
    EXPECT_EQ(out.back(), "result=0");
    const auto boxes = s.of("msgbox");
    ASSERT_EQ(boxes.size(), 1u) << s.trace_text;
    EXPECT_EQ(boxes[0].str("caption"), "Change Password");
    EXPECT_EQ(boxes[0].str("text"), kBadOld);
    EXPECT_EQ(s.read(s.c("WINDOWS/CONTROL.INI")), before) << "nothing changes";
}

TEST(SetPassword, HelpAndF1OpenThePasswordHelp) {
    // F1 and the Help button must lead to the same help. OK is disabled while New Password is
    // empty, so the three TABs pass over it. The two ESCAPEs then close the help window and the
    // dialog.
    for (const char* keys : {"key F1\n", "key TAB\nkey TAB\nkey TAB\nkey SPACE\n"}) {
        Session s;
        s.run(PASSWORD_PROBE,
              std::string("wait 200\n") + keys +
                  "wait 200\nkey ESCAPE\nwait 200\nkey ESCAPE\nwait 200\n",
              "/c");
        EXPECT_EQ(s.result.status, 0) << keys << s.result.err;
        const auto help = s.of("winhelp");
        ASSERT_EQ(help.size(), 1u) << keys << s.trace_text;
        EXPECT_EQ(help[0].str("file"), "control.hlp");
        EXPECT_EQ(help[0].num("command"), 3);
        EXPECT_EQ(s.windows("WinHelpWindowClass").size(), 1u) << s.trace_text;
        EXPECT_TRUE(s.of("msgbox").empty()) << s.trace_text;
    }
}

TEST(SetPassword, MissingHelpFileGivesTheLibraryMessage) {
    Session s;
    s.run(PASSWORD_PROBE, "wait 100\nkey ESCAPE\nwait 100\n", "/c"); // installs
    // The first run has put the help file on the session's drive C:, so it can be deleted only
    // after that run, and the second run must not bring it back.
    std::filesystem::remove(s.c("WINDOWS/CONTROL.HLP"));
    s.run(PASSWORD_PROBE,
          "wait 200\nkey F1\nwait 200\nkey RETURN\nwait 200\nkey ESCAPE\nwait 200\n", "/c");
    EXPECT_EQ(s.result.status, 0) << s.result.err;
    const auto boxes = s.of("msgbox");
    ASSERT_EQ(boxes.size(), 1u) << s.trace_text;
    EXPECT_EQ(boxes[0].str("text").substr(0, 31), "Not enough memory to start Help");
    EXPECT_TRUE(s.windows("WinHelpWindowClass").empty());
}

// The probe stores the password and the real program then checks it, through the data folder they
// share. A wrong answer brings the Incorrect Password box and returns to the saver, so a second
// mouse move is needed to be asked again: two prompts and one refusal in all.
TEST(SaverPassword, AskedOnInputWrongGoesOnRightInAnyCaseEnds) {
    Session s;
    set_first_password(s);
    // A stored password is not enough to make the saver ask; this flag, in the program's own
    // section, turns the question on.
    s.set_ini("WINDOWS/CONTROL.INI", "Screen Saver.Vantle", "PWProtected=1");
    s.vantle("wait 200\nmove 400 400\nwait 200\n"
             "type wrong\nkey RETURN\nwait 200\n" // the Incorrect Password box
             "key RETURN\nwait 500\n"             // the saver goes on
             "move 100 100\nwait 200\n"
             "type sEcReT1\nkey RETURN\nwait 500\n",
             "/s");
    EXPECT_EQ(s.result.status, 0) << "the right password ends the saver" << s.result.err;
    const auto asks = s.windows("EnterPasswordClass");
    ASSERT_EQ(asks.size(), 2u) << s.trace_text;
    EXPECT_EQ(asks[0].str("title"), "Vantle Screen Saver");
    EXPECT_EQ(s.windows("InvalidPasswordClass").size(), 1u) << s.trace_text;
    EXPECT_EQ(lower(s.trace_text).find("secret1"), std::string::npos);
}

// The counterpart of the test above: the password is stored but PWProtected is not set, so the
// first mouse move ends the saver with no prompt.
TEST(SaverPassword, WithoutTheFlagTheSaverEndsAtOnce) {
    Session s;
    set_first_password(s);
    s.vantle("wait 200\nmove 400 400\nwait 500\n", "/s");
    EXPECT_EQ(s.result.status, 0);
    EXPECT_TRUE(s.windows("EnterPasswordClass").empty());
}

} // namespace
