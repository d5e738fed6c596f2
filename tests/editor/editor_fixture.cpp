// The editor test fixture: clips with pictures, configuration-mode runs and the reel format.
#include "editor_fixture.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace editor_test {

namespace {

// Prepares clips with one-colour pictures, runs the program in configuration mode with a script,
// and reads back its windows, screen shots and files. Clips must be in place before the run, and
// the window lookup works on the events the run recorded. The small byte helpers write
// little-endian numbers for the bitmap headers.
std::string le16(unsigned v) {
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
std::string le32(unsigned v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}

// A bottom-up 24-bit .bmp of one colour.
std::string SolidBmp(int w, int h, uint32_t colour) {
    // Rows are padded to 4 bytes: a width of 5 needs 15 bytes and takes 16.
    const int row = (w * 3 + 3) / 4 * 4;
    const unsigned image = static_cast<unsigned>(row * h);
    std::string b = "BM" + le32(54 + image) + le32(0) + le32(54);
    b += le32(40) + le32(w) + le32(h) + le16(1) + le16(24) + le32(0) + le32(image) + le32(2835) +
         le32(2835) + le32(0) + le32(0);
    std::string line;
    for (int x = 0; x < w; ++x) {
        line += static_cast<char>(colour & 0xFF);
        line += static_cast<char>((colour >> 8) & 0xFF);
        line += static_cast<char>((colour >> 16) & 0xFF);
    }
    line.resize(row, '\0');
    for (int y = 0; y < h; ++y)
        b += line;
    return b;
}

} // namespace

void Editor::library_clip(const std::string& name, uint32_t colour, const std::string& source) {
    // copy_file throws if the target exists, so a clip name can be used once per session.
    std::filesystem::copy_file(saver_test::ClipFolder() / (source.empty() ? name : source),
                               c("VANTLE/MOVIES") / name);
    const std::string stem = name.substr(0, name.rfind('.'));
    std::ofstream(c("VANTLE/MOVIES") / (stem + ".BMP"), std::ios::binary)
        << SolidBmp(112, 75, colour);
}

const host_test::Run& Editor::editor(const std::string& script, std::vector<std::string> extra) {
    extra.insert(extra.end(), {"--screen", screen});
    std::string text;
    // Only shot lines are rewritten, from a bare file name to a path in the session.
    for (const std::string& line : host_test::lines(script))
        text += (line.rfind("shot ", 0) == 0 ? "shot " + shot_path(line.substr(5)) : line) + "\n";
    return vantle(text, "/c", std::move(extra));
}

// The pointer refers into events, so it must not be kept once that list changes.
const shell_test::Event* Editor::editor_window() const {
    for (const shell_test::Event& e : events)
        if (e.ev == "window" && e.str("title") == "Vantle Screen Saver Editor")
            return &e;
    return nullptr;
}

saver_test::Box RectOf(const shell_test::Event& e) {
    saver_test::Box b;
    const size_t at = e.line.find("\"rect\":[");
    if (at != std::string::npos)
        std::sscanf(e.line.c_str() + at + 8, "%d,%d,%d,%d", &b.left, &b.top, &b.right, &b.bottom);
    return b;
}

// Returns the contents of the first file whose name matches, not its name.
std::string Editor::find(const std::string& dir, const std::string& name) const {
    auto lower = [](std::string t) {
        for (char& ch : t)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return t;
    };
    // With the error code, a missing folder gives an empty listing instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(c(dir), ec))
        if (lower(entry.path().filename().string()) == lower(name))
            return read(entry.path());
    return "";
}

saver_test::Box BoxIn(const saver_test::Shot& shot, uint32_t colour, const saver_test::Box& area,
                      int* count) {
    // The box starts inside out, so the first match sets all four sides. Right and bottom are
    // exclusive: a lone pixel at (3, 4) gives 3, 4, 4, 5.
    saver_test::Box b{area.right, area.bottom, area.left, area.top};
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (shot.is(x, y, colour)) {
                ++n;
                b.left = std::min(b.left, x);
                b.top = std::min(b.top, y);
                b.right = std::max(b.right, x + 1);
                b.bottom = std::max(b.bottom, y + 1);
            }
    if (count)
        *count = n;
    return n ? b : saver_test::Box{};
}

} // namespace editor_test
