// Settings writes that fail on the disk, from outside: the program runs with a preloaded
// shim that fails the write, fsync, link or rename of CONTROL.INI's replacement with EIO
// or ENOSPC. The dialog that wrote says so and stays open with the user's values, the
// file keeps what it held, and OK once the fault is gone stores everything.
#include "editor_fixture.h"

#include <cstdlib>
#include <map>

using namespace editor_test;

namespace {

std::string Click(int cx, int cy) {
    return "click " + std::to_string(14 + cx) + " " + std::to_string(31 + kClientTop + cy) + "\n";
}
const std::string kSetup = Click(197 * 2 + 35, 326 + 19) + "wait 300\n";
const std::string kEditorOk = Click(1 + 39, 326 + 19) + "wait 300\n";
// Setup's OK button (after Set Password the focus is on the Set Password button).
const std::string kSetupOk = "click 237 375\nwait 300\n";

// The environment of the runs made while it lives: the shim preloaded with its fault.
class Fault {
public:
    Fault(const std::string& calls, const std::string& error, int count = -1) {
        set("LD_PRELOAD", VANTLE_FAULTSHIM);
        set("FAULT_NAME", "CONTROL.INI");
        set("FAULT_MARK", "[Screen Saver.Vantle]");
        set("FAULT_CALLS", calls);
        set("FAULT_ERRNO", error);
        set("FAULT_COUNT", count < 0 ? "" : std::to_string(count));
        // The sanitized build's runtime wants to come first; the shim has none of its own.
        const char* asan = std::getenv("ASAN_OPTIONS");
        set("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") +
                                "verify_asan_link_order=0");
    }
    ~Fault() {
        for (const auto& [name, value] : m_saved) {
            if (value.second)
                setenv(name.c_str(), value.first.c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }
    Fault(const Fault&) = delete;
    Fault& operator=(const Fault&) = delete;

private:
    void set(const std::string& name, const std::string& value) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace(name, std::pair{std::string(old ? old : ""), old != nullptr});
        setenv(name.c_str(), value.c_str(), 1);
    }
    std::map<std::string, std::pair<std::string, bool>> m_saved;
};

std::vector<shell_test::Event> Boxes(const Editor& s, const std::string& text) {
    std::vector<shell_test::Event> out;
    for (const shell_test::Event& e : s.of("msgbox"))
        if (e.str("text").find(text) != std::string::npos)
            out.push_back(e);
    return out;
}

// A value of the program's section as the file holds it, "<none>" when missing.
std::string Stored(const Editor& s, const std::string& key) {
    const std::string text = s.read(s.c("WINDOWS/CONTROL.INI"));
    const size_t section = text.find("[Screen Saver.Vantle]");
    if (section == std::string::npos)
        return "<none>";
    const size_t at = text.find("\n" + key + "=", section);
    const size_t next = text.find("\n[", section + 1);
    if (at == std::string::npos || (next != std::string::npos && at > next))
        return "<none>";
    const size_t begin = at + key.size() + 2;
    return text.substr(begin, text.find_first_of("\r\n", begin) - begin);
}

// Each dialog that writes CONTROL.INI, each with another failing call: the first OK is
// reported in a box of that dialog, the dialog stays (so the second OK, after the one
// failure the shim gives, writes), and the file then holds every value.
TEST(SettingsWrites, AFailedOkIsReportedByItsDialogAndTheNextOneStoresEverything) {
    const std::string kOk = "key RETURN\nwait 300\n"; // a dialog's OK, or a box closed
    struct Case {
        const char* name;
        const char* calls;
        const char* error;
        std::string script; // after the editor is up, ending with the OK that fails
        std::string again;  // the same OK once more
        std::string out;    // then out of the editor with OK
        std::map<std::string, std::string> stored;
    } cases[] = {
        {"Setup, write fails with ENOSPC",
         "write",
         "ENOSPC",
         kSetup + "keydown MENU\nkey N\nkeyup MENU\nkeydown MENU\nkey O\nkeyup MENU\n" + kOk +
             "shot setup-box.png\n",
         kOk,
         kEditorOk,
         {{"NoSound", "1"},
          {"Overlap", "0"},
          {"Random", "1"},
          {"Interval", "10"},
          {"PlayType", "1"},
          {"RandomPlacement", "0"}}},
        {"Choose Backdrop, fsync fails with EIO",
         "fsync",
         "EIO",
         kSetup + "click 495 260\nwait 300\nkey DOWN\nwait 100\n" + kOk,
         kOk,
         "key ESCAPE\nwait 300\n" + kEditorOk,
         {{"Background", "1"}, {"Tiled", "0"}, {"History0", ""}}},
        {"the editor's OK, rename fails with EIO", "rename", "EIO", kEditorOk, kEditorOk, "", {}},
        {"Setup, link fails with EIO",
         "link",
         "EIO",
         kSetup + "keydown MENU\nkey N\nkeyup MENU\n" + kOk,
         kOk,
         kEditorOk,
         {{"NoSound", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Editor s;
        s.settings({"PlayType=1", "Background=0"}); // Choose Backdrop is enabled
        const std::string before = s.read(s.c("WINDOWS/CONTROL.INI"));

        // While the disk fails, the box comes at every OK and the file stays as it was.
        {
            Fault fault(c.calls, c.error);
            s.editor(std::string(kAfterSplash) + c.script + kOk + c.again + kOk +
                     "key ESCAPE\nwait 300\nkey ESCAPE\nwait 300\nkey ESCAPE\nwait 300\n");
        }
        EXPECT_EQ(s.read(s.c("WINDOWS/CONTROL.INI")), before);
        const auto failed = Boxes(s, "Can't write to control.ini");
        ASSERT_EQ(failed.size(), 2u) << s.trace_text;
        EXPECT_EQ(failed[0].str("caption"), "Vantle Screen Saver");
        EXPECT_NE(failed[0].str("text").find("not saved"), std::string::npos);
        if (c.script.find("shot ") != std::string::npos) {
            EXPECT_TRUE(s.shot("setup-box.png").ok);
        }

        // One failure, then room again: the second OK stores all of it.
        {
            Fault fault(c.calls, c.error, 1);
            s.editor(std::string(kAfterSplash) + c.script + kOk + c.again + c.out);
        }
        EXPECT_EQ(s.result.status, 0) << s.result.err << s.trace_text;
        EXPECT_EQ(Boxes(s, "Can't write to control.ini").size(), 1u) << s.trace_text;
        for (const auto& [key, value] : c.stored)
            EXPECT_EQ(Stored(s, key), value) << key;
        EXPECT_EQ(Stored(s, "PWProtected"), "0") << "the editor ended with OK";
    }
}

// Set Password on a failing disk: nothing is set and the box says so, Setup then refuses
// to keep Password Protected without the password, and once the disk has room the same
// password is stored with the flag after it; the saver then asks for it.
TEST(SettingsWrites, APasswordThatCannotBeStoredIsNeitherReportedSetNorProtecting) {
    Editor s;
    const std::string setPassword =
        "keydown MENU\nkey S\nkeyup MENU\nwait 300\ntype secret\nkey TAB\ntype secret\n"
        "key RETURN\nwait 300\n";
    {
        Fault fault("write", "ENOSPC", 1);
        s.editor(std::string(kAfterSplash) + kSetup + "keydown MENU\nkey P\nkeyup MENU\n" +
                 setPassword + "shot password.png\nkey RETURN\nwait 300\nkey ESCAPE\nwait 300\n" +
                 kSetupOk + "shot refused.png\nkey RETURN\nwait 300\n" + setPassword + kSetupOk +
                 kEditorOk);
    }
    EXPECT_EQ(s.result.status, 0) << s.result.err << s.trace_text;
    const auto notSet = Boxes(s, "The password is not set");
    ASSERT_EQ(notSet.size(), 1u) << s.trace_text;
    EXPECT_EQ(notSet[0].str("caption"), "Change Password");
    ASSERT_EQ(Boxes(s, "would not be protected").size(), 1u) << s.trace_text;
    EXPECT_TRUE(s.shot("password.png").ok && s.shot("refused.png").ok);
    EXPECT_EQ(Stored(s, "PWProtected"), "1");
    const std::string text = s.read(s.c("WINDOWS/CONTROL.INI"));
    EXPECT_NE(text.find("Password=$argon2id$"), std::string::npos) << text;

    // The protected saver asks at the first move.
    s.saver("wait 1500\nmove 10 10\nwait 500\nkey ESCAPE\nwait 300\n");
    bool asked = false;
    for (const shell_test::Event& e : s.of("window"))
        asked |= e.str("class") == "EnterPasswordClass";
    EXPECT_TRUE(asked) << s.trace_text;
}

// The hash fails to reach the disk while later writes would: the user gives up on Set
// Password and presses Setup's OK. The file must not end up saying PWProtected=1 without
// a password, which would let the saver end on the first mouse move.
TEST(SettingsWrites, AFailedPasswordNeverLeavesProtectionWithoutAPassword) {
    Editor s;
    {
        Fault fault("write", "EIO", 1);
        s.editor(std::string(kAfterSplash) + kSetup +
                 "keydown MENU\nkey P\nkeyup MENU\nkeydown MENU\nkey S\nkeyup MENU\nwait 300\n"
                 "type secret\nkey TAB\ntype secret\nkey RETURN\nwait 300\nkey RETURN\nwait 300\n"
                 "key ESCAPE\nwait 300\n" +
                 kSetupOk + "key RETURN\nwait 300\nkey ESCAPE\nwait 300\n" + kEditorOk +
                 "key ESCAPE\nwait 300\n");
    }
    const std::string text = s.read(s.c("WINDOWS/CONTROL.INI"));
    EXPECT_EQ(text.find("Password=$"), std::string::npos) << text;
    EXPECT_NE(Stored(s, "PWProtected"), "1") << text;
}

} // namespace
