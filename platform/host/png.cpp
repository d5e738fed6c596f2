// Screenshots: the XRGB screen as an 8-bit RGB PNG through libpng.
#include "host/host.h"
#include "host/present.h"

#include <cstdio>
#include <png.h>
#include <vector>

namespace host {

namespace {

// Writes the screen to a PNG file row by row. write_png picks the pixels, and write_pixels encodes
// them and returns false for an empty screen, a file it can't open or a libpng error. A file that
// was opened but not finished is removed again.
bool write_pixels(const std::string& path, const Screen& s) {
    if (!s.pixels || s.width <= 0 || s.height <= 0)
        return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Made before setjmp, so that libpng's jump back on an error doesn't skip its destructor.
    std::vector<png_byte> row(static_cast<size_t>(s.width) * 3);
    bool ok = false;
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, s.width, s.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 3); // screenshots are written often; keep it quick
        png_write_info(png, info);
        for (int y = 0; y < s.height; ++y) {
            const uint32_t* src = s.pixels + static_cast<size_t>(y) * s.width;
            for (int x = 0; x < s.width; ++x) {
                row[x * 3] = static_cast<png_byte>(src[x] >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(src[x]);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    // fclose stands first so that the file is closed after an error too; a failed last flush also
    // counts as failure.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}

} // namespace

bool write_png(const std::string& path) {
    Screen s = screen();
    settle_screen(0, 0, s.width, s.height);
    // A picture drawn at the output's resolution is in the file at that resolution.
    std::vector<uint32_t> sharp;
    // On success s.pixels points into sharp, which must therefore outlive write_pixels; width and
    // height are replaced with it.
    if (sharp_screenshot(&sharp, &s.width, &s.height))
        s.pixels = sharp.data();
    return write_pixels(path, s);
}

} // namespace host
