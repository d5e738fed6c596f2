// Font resolution (fontconfig) and glyph rendering (FreeType, 8-bit grey coverage).
#include "gdi/font.h"

#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

// fontconfig keeps a few blocks of its parsed configuration for the life of the process;
// LeakSanitizer (in sanitizer builds) is told that these are not ours. Without the
// sanitizer this function is never called.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace gdi {

namespace {

FT_Library library() {
    // Initialised on the first call. A failed init is stored as null and not retried, and
    // resolve() then takes its no-font branch for every request.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            l = nullptr;
        }
        return l;
    }();
    return lib;
}

std::string lower(const char* s) {
    std::string out;
    for (; *s; ++s) {
        // The cast to unsigned char matters: tolower is undefined for negative values, which is
        // what bytes above 0x7F become where char is signed.
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    }
    return out;
}

// The classic face names mapped onto names fontconfig resolves to metric-compatible
// faces (Liberation Sans for Arial, and so on).
std::string fontconfig_family(const LOGFONT& lf) {
    // The extra zeroed byte guarantees a terminator even when lfFaceName fills all LF_FACESIZE
    // bytes.
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    std::string f = lower(face);
    if (f == "system" || f == "helv" || f == "ms sans serif" || f == "helvetica" ||
        f == "ms shell dlg" || f == "small fonts" || f == "arial") {
        return "Arial";
    }
    if (f == "tms rmn" || f == "ms serif" || f == "times" || f == "times new roman" ||
        f == "roman") {
        return "Times New Roman";
    }
    if (f == "courier" || f == "courier new" || f == "terminal" || f == "fixedsys" ||
        f == "modern") {
        return "Courier New";
    }
    // An unlisted name goes to fontconfig with its original case, and fontconfig picks the nearest
    // substitute if it is not installed.
    if (!f.empty()) {
        return face;
    }
    // Reached only with an empty face name. Pitch is tested before family, so a fixed-pitch
    // request marked FF_ROMAN still gets Courier New.
    int family = lf.lfPitchAndFamily & 0xF0;
    if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH || family == FF_MODERN) {
        return "Courier New";
    }
    if (family == FF_ROMAN) {
        return "Times New Roman";
    }
    return "Arial";
}

using Key = std::tuple<std::string, int, int, bool, int, int>;

} // namespace

uint32_t cp1252_to_unicode(uint8_t ch) {
    static const uint16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Only 0x80..0x9F need the table; every other byte equals its code point. For example 0x80
    // reads high[0], 0x20AC, while 0xE9 is returned unchanged.
    return ch >= 0x80 && ch < 0xA0 ? high[ch - 0x80] : ch;
}

FontFace::~FontFace() {
    // face_ is null for an entry built without a font. The library handle is a plain pointer with
    // no teardown here, so it is still usable when the static cache destroys its faces at exit.
    if (face_) {
        FT_Done_Face(static_cast<FT_Face>(face_));
    }
}

// The cache owns the result and erases nothing, so the pointer stays valid until exit and callers
// must not delete it. It is not null even when no font is found: that outcome is cached too, with
// made-up metrics.
FontFace* FontFace::resolve(const LOGFONT& lf) {
    static std::map<Key, std::unique_ptr<FontFace>> cache;
    std::string family = fontconfig_family(lf);
    int weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    int height = lf.lfHeight == 0 ? 16 : lf.lfHeight; // the default: a 16-pixel cell
    bool italic = lf.lfItalic != 0;
    int lang = lf.lfCharSet == SHIFTJIS_CHARSET ? 1 : 0;
    int width = std::max<int>(lf.lfWidth, 0);
    // The key holds normalised values, so "Helv" and "Arial", or weights 0 and FW_NORMAL, share
    // one entry. Any new LOGFONT field that affects the result must be added here, or different
    // requests will share a face.
    Key key{family, weight, height, italic, lang, width};
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second.get();
    }
    std::unique_ptr<FontFace> f(new FontFace());
    f->family = family;

    FT_Face face = nullptr;
    if (library() && FcInit()) {
        FcPattern* pat = FcPatternCreate();
        FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // fontconfig has its own weight scale, so the 100..900 style value has to be converted.
        FcPatternAddInteger(pat, FC_WEIGHT, FcWeightFromOpenType(weight));
        FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
        if (lang) {
            FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
        }
        // FcFontMatch expects both substitutions to have run on the pattern: the first applies the
        // configured aliases, the second fills in unset properties.
        FcConfigSubstitute(nullptr, pat, FcMatchPattern);
        FcDefaultSubstitute(pat);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pat, &result);
        if (match) {
            FcChar8* file = nullptr;
            int index = 0;
            FcChar8* fam = nullptr;
            // The strings returned for file and fam belong to match, so they must be used or
            // copied before FcPatternDestroy below.
            if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                if (FT_New_Face(library(), reinterpret_cast<const char*>(file), index, &face) !=
                    0) {
                    face = nullptr;
                }
            }
            if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch) {
                f->family = reinterpret_cast<const char*>(fam);
            }
            FcPatternDestroy(match);
        }
        FcPatternDestroy(pat);
    }

    if (face) {
        f->face_ = face;
        // glyph() looks characters up by Unicode code point, so that charmap must be the active
        // one.
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
        // Bold and slant are synthesised only when the matched file lacks them; otherwise a real
        // bold or italic face would be thickened or slanted twice.
        f->embolden_ = weight >= FW_SEMIBOLD && !(face->style_flags & FT_STYLE_FLAG_BOLD);
        f->oblique_ = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
        f->fixed_pitch = FT_IS_FIXED_WIDTH(face);
        // Faces that are not scalable report 0 units per em; the substitute avoids a division by
        // zero.
        double upem = face->units_per_EM ? face->units_per_EM : 2048;
        // FreeType gives the descender as a negative number below the baseline, hence the sign
        // change.
        double win_a = face->ascender, win_d = -face->descender;
        double line_gap = face->height - (face->ascender - face->descender);
        double avg = 0;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                win_a = os2->usWinAscent;
                win_d = os2->usWinDescent;
            }
            avg = os2->xAvgCharWidth;
        }
        double em;
        // Example with upem 2048, win_a 1854, win_d 434. Height 16 gives em = 16 * 2048 / 2288 =
        // 14.3, ascent 13, descent 3 and internal leading 2. Height -16 sets em to 16, giving
        // ascent 14, descent 3, a 17-pixel cell and internal leading 1.
        if (height > 0) {
            // A positive height is the cell: ascent + descent.
            em = height * upem / (win_a + win_d);
            double s = em / upem;
            f->ascent = static_cast<int>(std::lround(win_a * s));
            // Taken as the remainder rather than rounded separately, so ascent + descent is
            // exactly the requested height.
            f->descent = height - f->ascent;
        } else {
            em = -height;
            double s = em / upem;
            f->ascent = static_cast<int>(std::lround(win_a * s));
            f->descent = static_cast<int>(std::lround(win_d * s));
        }
        double s = em / upem;
        f->height = f->ascent + f->descent;
        f->internal_leading = f->height - static_cast<int>(std::lround(em));
        // The face's own line spacing beyond the cell; it can come out negative, so the next line
        // clamps it at 0.
        double ext = (face->ascender - face->descender + std::max(0.0, line_gap)) - (win_a + win_d);
        f->external_leading = std::max(0, static_cast<int>(std::lround(ext * s)));
        // A requested average width scales the glyphs horizontally.
        double em_x = em;
        if (width > 0 && avg > 0) {
            // avg * s is the natural average width in pixels, so a natural width of 7 and a
            // request of 14 doubles em_x while the vertical size stays put.
            em_x = em * width / (avg * s);
        }
        // Sizes are in 1/64 points, and at 72 dpi one point is one pixel.
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::lround(em_x * 64)),
                         static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
        s = em_x / upem; // horizontal metrics below
        double sy = em / upem;
        f->max_char_width = static_cast<int>(std::lround(face->max_advance_width * s));
        // The underline position is negative below the baseline; it is flipped to a downward
        // offset and kept at 1 or more.
        int ul = static_cast<int>(std::lround(-face->underline_position * sy));
        f->underline_offset = std::max(1, ul);
        f->underline_thickness =
            std::max(1, static_cast<int>(std::lround(face->underline_thickness * sy)));
        f->strikeout_offset = std::max(1, f->ascent / 3);
        if (avg > 0) {
            f->ave_char_width = std::max(1, static_cast<int>(std::lround(avg * s)));
        } else {
            // This renders a glyph, so it must follow FT_Set_Char_Size and the setting of the
            // synthesis flags: the result stays in the glyph cache.
            f->ave_char_width = std::max(1, f->advance('x'));
        }
        if (f->embolden_) {
            f->max_char_width += 1;
        }
    } else {
        // No font at all on this system: keep the metrics so layout still works.
        int h = height > 0 ? height : -height + 3;
        f->height = h;
        f->ascent = h * 4 / 5;
        f->descent = h - f->ascent;
        f->ave_char_width = std::max(1, h / 2);
        f->max_char_width = h;
    }
    FontFace* raw = f.get();
    cache.emplace(key, std::move(f));
    return raw;
}

const Glyph& FontFace::glyph(uint8_t ch) {
    // Glyphs live in a fixed array inside the face, so the returned reference stays valid as long
    // as the face does.
    Glyph& g = glyphs_[ch];
    if (g.loaded) {
        return g;
    }
    // Set before anything can fail, so a glyph that cannot be loaded or rendered is not tried
    // again on each call.
    g.loaded = true;
    FT_Face face = static_cast<FT_Face>(face_);
    if (!face) {
        g.advance = ch < 32 ? 0 : ave_char_width;
        return g;
    }
    FT_UInt index = FT_Get_Char_Index(face, cp1252_to_unicode(ch));
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) {
        g.advance = ave_char_width;
        return g;
    }
    FT_GlyphSlot slot = face->glyph;
    // Both effects change the outline, so they must precede rendering. Emboldening also widens the
    // advance, which is why the advance is read after it.
    if (oblique_) {
        FT_GlyphSlot_Oblique(slot);
    }
    if (embolden_) {
        FT_GlyphSlot_Embolden(slot);
    }
    // Rounds from 1/64 pixel to the nearest pixel: 480 (7.5 pixels) becomes 512 >> 6 = 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) {
        return g;
    }
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bm.width);
    g.height = static_cast<int>(bm.rows);
    g.alpha.resize(static_cast<size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y) {
        // The source rows may be padded to pitch bytes, while alpha is packed at exactly width
        // bytes per row, so rows are copied one at a time.
        const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
        // Glyphs stored in the font as bitmaps can arrive with one bit per pixel, leftmost pixel
        // in the highest bit: x = 10 tests mask 0x20 of byte 1.
        if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < g.width; ++x) {
                g.alpha[static_cast<size_t>(y) * g.width + x] =
                    (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
            }
        } else {
            std::memcpy(g.alpha.data() + static_cast<size_t>(y) * g.width, row, g.width);
        }
    }
    return g;
}

} // namespace gdi
