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

// Where the editor's client area lies on the screen (from its window line in the trace,
// with the dialog frame of 4 pixels and the caption of 20).
struct ClientOrigin {
    int x = 0, y = 0;
};

class Editor : public saver_test::Saver {
public:
    explicit Editor(std::string screen = "640x480") : Saver(std::move(screen)) {}

    // Copies a clip to the library folder with a 112 x 75 picture of one colour beside it.
    void library_clip(const std::string& name, uint32_t colour);
    // Runs "/c" with the script on the fixture's screen; shot lines land in the session.
    const host_test::Run& editor(const std::string& script, std::vector<std::string> extra = {});
    // The editor's window line ("Vantle Screen Saver Editor"), or null.
    const shell_test::Event* editor_window() const;
    ClientOrigin client() const;
    // A script line that clicks a client point of the editor.
    std::string click(int x, int y) const;
};

// The bytes of a reel file holding these clips (DOS paths), as the program writes it.
std::string ReelBytes(const std::vector<std::string>& paths);
// A window line's rectangle.
saver_test::Box RectOf(const shell_test::Event& e);

} // namespace editor_test
