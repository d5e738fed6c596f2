// Pictures of both dialogs as the user sees them (setup.png, backdrop.png and
// backdrop_user.png in the test's build folder), with a few pixels checked: the dialog
// face, the preview's picture and where the movie frame stands.
#include <scrnsave.h>

#include <memory>

#include "backdrops/BackdropDialog.h"
#include "editor/SetupDialog.h"
#include "fixture.h"
#include "framework/ConfigDialog.h"

namespace setup_test {
namespace {

std::string shot_path(const char* name) {
    return std::string(VANTLE_BUILD_ROOT) + "/tests/setup/" + name;
}

class Screens : public SetupTest {};

TEST_F(Screens, SetupDialog) {
    set("PlayType", "1");
    set("Interval", "25");
    CConfigDialog config;
    ASSERT_TRUE(config.Create(DLG_SCRNSAVECONFIGURE));
    config.ShowWindow(SW_HIDE);
    config.m_nPWProtected = 1;
    CSetupDialog dlg("SetupDialog", &config);
    ASSERT_TRUE(dlg.Create("SetupDialog", &config));
    pump(dlg);
    EXPECT_EQ(client_px(dlg, 2, 2), 0xC0C0C0u);
    ASSERT_TRUE(host::write_png(shot_path("setup.png")));
}

TEST_F(Screens, BackdropDialog) {
    const std::string path = write_bmp("PICS/SCENE.BMP", 640, 480, 0x3060A0);
    set("Bitmap0", (path + " 160 120").c_str());
    CBackdropDialog dlg("SetBackdropDialog", nullptr);
    ASSERT_TRUE(dlg.Create("SetBackdropDialog"));
    pump(dlg);
    // A 640 x 480 picture on an 800 x 600 screen: centred, with black around it.
    EXPECT_EQ(client_px(dlg.m_wndPreview, 30, 30), 0x3060A0u);
    EXPECT_EQ(client_px(dlg.m_wndPreview, 5, 5), 0x000000u);
    // The frame stands at (160, 120) of the 640 x 480 area, read back through the scales.
    const CPoint pt = dlg.m_wndPreview.GetFramePosition();
    EXPECT_EQ(pt, CPoint(161, 120));
    ASSERT_TRUE(host::write_png(shot_path("backdrop.png")));
}

TEST_F(Screens, BackdropDialogWithAUserPicture) {
    const std::string path = write_bmp("PICS/TILE.BMP", 64, 64, 0x40A040);
    set("Background", "4");
    set("Tiled", "1");
    set("BackgroundPath", "c:\\pics\\tile.bmp");
    set("History0", "c:\\pics\\tile.bmp");
    set("History1", "c:\\pics\\scene.bmp");
    CBackdropDialog dlg("SetBackdropDialog", nullptr);
    ASSERT_TRUE(dlg.Create("SetBackdropDialog"));
    pump(dlg);
    dlg.m_wndPreview.m_pFrame->SetFocus();
    pump(dlg);
    EXPECT_EQ(client_px(dlg.m_wndPreview, 220, 170), 0x40A040u); // tiled to the corner
    ASSERT_TRUE(host::write_png(shot_path("backdrop_user.png")));
}

} // namespace
} // namespace setup_test
