// Runs of the real vantle program in configuration mode on an installed data folder with
// solid-colour clips and their pictures, and readers for the editor's window and files.
#pragma once

#include <string>
#include <vector>

#include "saver_fixture.h"

namespace editor_test {

// The start-up picture stays this long before the editor opens.
constexpr int kSplashMs = 5000;
// A script line that waits until the editor is up.
inline const char* const kAfterSplash = "wait 5300\n";

// A captioned dialog's client area starts this far below its window's top: the dialog
// frame (4) and the caption (20) sharing one border line.
constexpr int kClientTop = 4 + 19;

// A cell's 112 x 75 picture as the strips show it: its bottom rows lie under the band
// that names the clip.
constexpr int kCaptionRows = 13;
constexpr int kShownPictureRows = 75 - kCaptionRows;
constexpr int kShownPicture = 112 * kShownPictureRows;

class Editor : public saver_test::Saver {
public:
    explicit Editor(std::string screen = "640x480") : Saver(std::move(screen)) {}

    // Copies a clip to the library folder with a 112 x 75 picture of one colour beside it;
    // source names the test clip to copy when it differs from the name.
    void library_clip(const std::string& name, uint32_t colour, const std::string& source = "");
    // Runs "/c" with the script on the fixture's screen; shot lines land in the session.
    const host_test::Run& editor(const std::string& script, std::vector<std::string> extra = {});
    // The editor's window line ("Vantle Screen Saver Editor"), or null.
    const shell_test::Event* editor_window() const;
    // The name of a file of drive C: as the program created it (names match without
    // regard to case), or "" when there is none.
    std::string find(const std::string& dir, const std::string& name) const;
};

using saver_test::ReelBytes;
// A window line's rectangle.
saver_test::Box RectOf(const shell_test::Event& e);
// The pixels near a colour inside a screen rectangle: their count and bounding box.
saver_test::Box BoxIn(const saver_test::Shot& shot, uint32_t colour, const saver_test::Box& area,
                      int* count = nullptr);

} // namespace editor_test
