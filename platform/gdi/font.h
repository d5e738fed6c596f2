// Fonts: a LOGFONT resolved through fontconfig to a FreeType face at a pixel size, with
// the classic text metrics and a cache of rendered cp1252 glyphs. Measuring and drawing
// read the same glyph advances, so a measured width is the width drawn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "win/gdi.h"

namespace gdi {

struct Glyph {
    bool loaded = false;
    int advance = 0;       // pixels
    int left = 0, top = 0; // bitmap offset from the pen position (top: above baseline)
    int width = 0, height = 0;
    std::vector<uint8_t> alpha; // width x height coverage, 0..255
};

class FontFace {
public:
    ~FontFace();

    int height = 16; // ascent + descent
    int ascent = 13;
    int descent = 3;
    int internal_leading = 0;
    int external_leading = 0;
    int ave_char_width = 7;
    int max_char_width = 14;
    int underline_offset = 1; // below the baseline
    int underline_thickness = 1;
    int strikeout_offset = 4; // above the baseline
    bool fixed_pitch = false;
    std::string family; // the face fontconfig chose

    const Glyph& glyph(uint8_t ch);
    int advance(uint8_t ch) { return glyph(ch).advance; }

    // Resolves a LOGFONT (cached: equal requests share one face).
    static FontFace* resolve(const LOGFONT& lf);

private:
    FontFace() = default;
    void* face_ = nullptr; // FT_Face
    bool embolden_ = false;
    bool oblique_ = false;
    std::array<Glyph, 256> glyphs_{};
};

// Unicode code point of a cp1252 byte.
uint32_t cp1252_to_unicode(uint8_t ch);

} // namespace gdi
