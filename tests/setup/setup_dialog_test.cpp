// The Setup dialog: what it shows for the stored settings, its enabling rules, what OK
// writes and Cancel does not, the password state it hands to the editor, the interval
// limits, and the nested Set Password and Choose Backdrop dialogs.
#include <scrnsave.h>

#include <memory>

#include "editor/SetupDialog.h"
#include "fixture.h"
#include "framework/ConfigDialog.h"
#include "passwords/PasswordWnd.h"

namespace setup_test {
namespace {

// The order is part of the tests: the expected arrays in the OK tests line up with these names
// index by index, and their loops run to 6. A key added or moved here needs the same change in
// both arrays and in the loop bounds.
const char* const kWrittenKeys[] = {"NoSound",         "Random",   "Overlap",
                                    "RandomPlacement", "PlayType", "Interval"};

// The editor's dialog (config) is the parent of the Setup dialog (dlg), so it is created first and
// must outlive it. SetUp leaves dlg empty, which lets a test store settings or change config
// before it calls open().
class Setup : public SetupTest {
public:
    void SetUp() override {
        SetupTest::SetUp();
        config = std::make_unique<CConfigDialog>();
        ASSERT_TRUE(config->Create(DLG_SCRNSAVECONFIGURE));
        pump(*config);
    }
    void TearDown() override {
        // The child goes before its parent, since dlg was built with a pointer to config.
        // Resetting is harmless when a test has already dropped dlg.
        dlg.reset();
        config.reset();
        SetupTest::TearDown();
    }
    // Opens the dialog on the current settings.
    void open() {
        dlg = std::make_unique<CSetupDialog>("SetupDialog", config.get());
        ASSERT_TRUE(dlg->Create("SetupDialog", config.get()));
        pump(*dlg);
    }
    bool enabled(int nID) { return IsWindowEnabled(GetDlgItem(*dlg, static_cast<INT>(nID))); }
    bool checked(CDibCheckBox& box) { return box.m_bChecked != 0; }

    std::unique_ptr<CConfigDialog> config;
    std::unique_ptr<CSetupDialog> dlg;
};

// With nothing stored, the dialog shows its built-in defaults, and OK writes them out as explicit
// values.
TEST_F(Setup, DefaultsShowAndOkWritesThem) {
    open();
    EXPECT_FALSE(checked(dlg->m_chkPasswordProtected));
    EXPECT_TRUE(checked(dlg->m_chkRandom));
    EXPECT_FALSE(checked(dlg->m_chkNoSound));
    EXPECT_FALSE(checked(dlg->m_chkUseBackdrop));
    EXPECT_FALSE(checked(dlg->m_chkAlternating));
    EXPECT_TRUE(checked(dlg->m_chkOverlap));
    EXPECT_FALSE(checked(dlg->m_chkRandomPlacement));
    EXPECT_EQ(dlg->m_spinInterval.GetValue(), 10);
    EXPECT_FALSE(enabled(303));
    EXPECT_FALSE(enabled(316));
    EXPECT_FALSE(enabled(322));
    EXPECT_FALSE(enabled(325));
    EXPECT_FALSE(enabled(323));
    EXPECT_TRUE(enabled(359));
    EXPECT_TRUE(enabled(350)); // "seconds" stays enabled

    click_item(*dlg, IDOK);
    // In the order of kWrittenKeys: NoSound 0, Random 1, Overlap 1, RandomPlacement 0, PlayType 0
    // and Interval 10. PlayType is 0 because Use Backdrop is unchecked.
    const char* const expected[] = {"0", "1", "1", "0", "0", "10"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(setting(kWrittenKeys[i]), expected[i]) << kWrittenKeys[i];
    EXPECT_EQ(setting("Background"), "<none>"); // Choose Backdrop's key
    EXPECT_EQ(config->m_nPWProtected, 0);
}

// PlayType decides the two backdrop check boxes: 1 checks both, 2 only Use Backdrop, 0 and 7
// neither. Background matters to item 359 only under PlayType 2: values 0 and 2 disable it, 3 and
// 4 enable it. So {"1", "0"} still offers random placement, while {"2", "0"} does not.
TEST_F(Setup, EnablingFollowsPlayTypeAndBackground) {
    struct Case {
        const char* playType;
        const char* background;
        bool use, alternating;               // check boxes shown
        bool choose, alt, interval, placing; // 316, 322, 325 + 323, 359 enabled
    } cases[] = {
        {"0", "0", false, false, false, false, false, true},
        {"1", "0", true, true, true, true, true, true},
        {"2", "0", true, false, true, true, false, false},
        {"2", "2", true, false, true, true, false, false},
        {"2", "3", true, false, true, true, false, true},
        {"2", "4", true, false, true, true, false, true},
        {"7", "0", false, false, false, false, false, true}, // never written: no backdrop
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("PlayType ") + c.playType + " Background " + c.background);
        set("PlayType", c.playType);
        set("Background", c.background);
        open();
        EXPECT_EQ(checked(dlg->m_chkUseBackdrop), c.use);
        EXPECT_EQ(checked(dlg->m_chkAlternating), c.alternating);
        EXPECT_EQ(enabled(316), c.choose);
        EXPECT_EQ(enabled(322), c.alt);
        EXPECT_EQ(enabled(325), c.interval);
        EXPECT_EQ(enabled(323), c.interval);
        // The edit field inside the spin control is a window of its own, so it is checked apart
        // from items 323 and 325.
        EXPECT_EQ(IsWindowEnabled(dlg->m_spinInterval.m_edit) != 0, c.interval);
        EXPECT_EQ(enabled(359), c.placing);
        // Closes this row's dialog before the next row stores its settings, so that two Setup
        // dialogs never exist at once.
        dlg.reset();
    }
}

TEST_F(Setup, ClicksToggleOptionsAndOkWritesWhatShows) {
    set("PlayType", "1");
    set("RandomPlacement", "1");
    open();
    // Unchecking Use Backdrop disables what depends on it and offers random placement.
    click_item(*dlg, 315);
    EXPECT_FALSE(checked(dlg->m_chkUseBackdrop));
    EXPECT_FALSE(enabled(316));
    EXPECT_FALSE(enabled(322));
    EXPECT_FALSE(enabled(323));
    EXPECT_TRUE(enabled(359));
    // Alternating Backdrops keeps its check mark while disabled, so the written PlayType cannot be
    // taken from that box alone.
    EXPECT_TRUE(checked(dlg->m_chkAlternating));
    // One click turns each option round: Random and Overlap go off from their default of on, No
    // Sound goes on, and Random Placement, stored as 1 above, goes off.
    for (int nID : {305, 353, 324, 359})
        click_item(*dlg, nID);
    EXPECT_FALSE(dlg->m_bRandom);
    EXPECT_TRUE(dlg->m_bNoSound);
    EXPECT_FALSE(dlg->m_bOverlap);
    EXPECT_FALSE(dlg->m_bRandomPlacement);

    click_item(*dlg, IDOK);
    // PlayType 0 although Alternating Backdrops is still checked.
    const char* const expected[] = {"1", "0", "0", "0", "0", "10"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(setting(kWrittenKeys[i]), expected[i]) << kWrittenKeys[i];
}

// Starts from the defaults and switches Alternating Backdrops on and off again. Items 323 and 359
// become enabled with it, and the final PlayType must be 2, with no trace of the detour.
TEST_F(Setup, UseBackdropWithoutAlternatingWritesPlayType2) {
    open();
    click_item(*dlg, 315);
    EXPECT_TRUE(enabled(316));
    EXPECT_TRUE(enabled(322));
    EXPECT_FALSE(enabled(323));
    EXPECT_FALSE(enabled(359)); // a supplied picture under one backdrop
    click_item(*dlg, 322);
    EXPECT_TRUE(enabled(323));
    EXPECT_TRUE(enabled(359));
    click_item(*dlg, 322);
    click_item(*dlg, IDOK);
    EXPECT_EQ(setting("PlayType"), "2");
}

// The clicks change options of every kind, the password box among them, yet only the open dialog
// may notice. The keys must still be missing, not merely hold their default values, and the
// editor's member stays 0.
TEST_F(Setup, CancelWritesNothingAndKeepsThePasswordState) {
    open();
    for (int nID : {304, 305, 353, 315, 322, 324})
        click_item(*dlg, nID);
    EXPECT_TRUE(enabled(303)); // Set Password at once
    click_item(*dlg, IDCANCEL);
    for (const char* key : kWrittenKeys)
        EXPECT_EQ(setting(key), "<none>") << key;
    EXPECT_EQ(config->m_nPWProtected, 0);
}

TEST_F(Setup, PasswordStateComesFromAndGoesToTheEditor) {
    // Set before open(), because the check box shows the value the editor holds when the dialog
    // opens.
    config->m_nPWProtected = 1;
    open();
    EXPECT_TRUE(checked(dlg->m_chkPasswordProtected));
    EXPECT_TRUE(enabled(303));
    click_item(*dlg, 304);
    EXPECT_FALSE(enabled(303));
    click_item(*dlg, IDOK);
    EXPECT_EQ(config->m_nPWProtected, 0);
    // The editor stores it only when it ends with OK itself.
    EXPECT_EQ(setting("PWProtected"), "<none>");
}

// The upper limit is inclusive: 100 is shown as stored, while 101 gives one beep and becomes 0. A
// stored 0 is valid and silent, so the beep is what tells a refused value from a real zero. OK
// then writes what is shown, turning a stored 150 into 0.
TEST_F(Setup, StoredIntervalOutsideTheLimitsBeepsAndShowsZero) {
    struct Case {
        const char* stored;
        int shown;
        bool beep;
    } cases[] = {{"0", 0, false}, {"100", 100, false}, {"101", 0, true}, {"150", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        set("Interval", c.stored);
        // beeps() counts over the whole trace, so each row compares against the count taken just
        // before its dialog opens.
        const int before = beeps();
        open();
        EXPECT_EQ(beeps() - before, c.beep ? 1 : 0);
        EXPECT_EQ(dlg->m_spinInterval.GetValue(), c.shown);
        click_item(*dlg, IDOK);
        EXPECT_EQ(setting("Interval"), std::to_string(c.shown));
        dlg.reset();
    }
}

// Typed values are treated differently from stored ones: 250 is brought down to the limit of 100
// instead of falling to 0. PlayType 1 is needed because the interval field is disabled without
// alternating backdrops.
TEST_F(Setup, TypedIntervalIsWrittenAndKeptWithinTheLimits) {
    set("PlayType", "1");
    struct Case {
        const char* typed;
        const char* written;
    } cases[] = {{"25", "25"}, {"250", "100"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        open();
        dlg->m_spinInterval.m_edit.SetFocus();
        // Selects the whole text so that the digits replace it. Otherwise they would be added to
        // the value already shown, which in the second row is the 25 written by the first.
        dlg->m_spinInterval.m_edit.SetSel(0, -1);
        // For digits the virtual-key code equals the ASCII code, so one character can supply both
        // arguments.
        for (const char* p = c.typed; *p; ++p)
            press(static_cast<uint16_t>(*p), static_cast<uint8_t>(*p));
        pump(*dlg);
        click_item(*dlg, IDOK);
        EXPECT_EQ(setting("Interval"), c.written);
        dlg.reset();
    }
}

TEST_F(Setup, HelpOpensTheContentsOfTheProgramsHelpFile) {
    open();
    const int before = traced("\"ev\":\"winhelp\"");
    click_item(*dlg, 320);
    EXPECT_EQ(traced("\"ev\":\"winhelp\""), before + 1);
    EXPECT_GE(traced("vantle.hlp"), 1);
}

// The password dialog is modal, so the SendMessage below returns only after it has closed. The
// code that inspects and closes it must therefore be queued with later() beforehand. Since caption
// starts empty, the final check also proves that this code ran.
TEST_F(Setup, SetPasswordRunsTheLibrarysDialogOwnedBySetup) {
    RegisterChangePasswordClass();
    config->m_nPWProtected = 1;
    open();
    std::string caption;
    HWND owner = 0;
    later([&] {
        const HWND hPw = GetActiveWindow();
        char text[64] = "";
        GetWindowText(hPw, text, sizeof text);
        caption = text;
        owner = GetParent(hPw);
        // Posted, not sent, so that this function returns to the dialog's own message loop before
        // the dialog ends.
        PostMessage(hPw, WM_COMMAND, IDCANCEL, 0);
    });
    // The 16-bit form of WM_COMMAND carries the control's handle in the low word of lParam and the
    // notification code in the high word.
    dlg->SendMessage(WM_COMMAND, 303, MAKELONG(GetDlgItem(*dlg, 303), BN_CLICKED));
    EXPECT_EQ(caption, "Set Password");
    EXPECT_EQ(owner, dlg->m_hWnd);
}

TEST_F(Setup, ChoosingTheWallpaperOffersRandomPlacementAtOnce) {
    set("PlayType", "2");
    open();
    ASSERT_FALSE(enabled(359));
    std::string caption;
    // Must be queued before the click on 316, which does not come back until the nested dialog is
    // closed.
    later([&] {
        const HWND hBackdrop = GetActiveWindow();
        char text[64] = "";
        GetWindowText(hBackdrop, text, sizeof text);
        caption = text;
        // Sent, so the choice has taken effect before the posted OK is handled.
        SendMessage(hBackdrop, WM_COMMAND, 339, MAKELONG(GetDlgItem(hBackdrop, 339), BN_CLICKED));
        PostMessage(hBackdrop, WM_COMMAND, IDOK, 0);
    });
    click_item(*dlg, 316);
    EXPECT_EQ(caption, "Choose Backdrop");
    EXPECT_EQ(setting("Background"), "3");
    // Background is now 3 under PlayType 2, the combination that enables placement. Setup has to
    // look at the setting again when the nested dialog closes, without its own OK.
    EXPECT_TRUE(enabled(359));
}

} // namespace
} // namespace setup_test
