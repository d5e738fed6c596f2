// Text output and measurement: CreateFont, TextOut, ExtTextOut, the extent and metric
// queries, and DrawText with its formats (alignment, word breaks, tabs, "&" mnemonics).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gdi/font.h"
#include "gdi/objects.h"
#include "host/host.h"

using namespace gdi;

namespace {

// Turns text calls on a DC into pixels and measurements. Public functions look up the DC, get its
// font face, and work from per-character advances, so measuring and drawing agree on widths.
// ExtTextOut and DrawText do the layout in the DC's own coordinates, add the DC offsets, and pass
// each run to text_run, which paints background, glyphs and bars in that order. DrawText first
// splits text into paragraphs, strips prefixes, wraps and measures, and only then draws. The face
// is resolved at first use and kept in the font object, so creating a font does no matching.
FontFace* face_of(DcObj* dc) {
    FontObj* f = font_of(dc->state.font);
    if (!f) {
        f = font_of(stock_object(SYSTEM_FONT));
    }
    if (!f->face) {
        f->face = FontFace::resolve(f->lf);
    }
    return f->face;
}

// Returns a reference into the live font object, with the same fallback to the system font as
// face_of, so style flags and face come from the same font.
const LOGFONT& logfont_of(DcObj* dc) {
    FontObj* f = font_of(dc->state.font);
    if (!f) {
        f = font_of(stock_object(SYSTEM_FONT));
    }
    return f->lf;
}

// Bytes are cast to uint8_t before the lookup because char may be signed: 0xE9 must index glyph
// 233, not a negative one. Tabs get no special treatment here; Layout::width handles those.
int text_width(FontFace* face, const char* s, int n) {
    int w = 0;
    for (int i = 0; i < n; ++i) {
        w += face->advance(static_cast<uint8_t>(s[i]));
    }
    return w;
}

// Blends the glyphs of a run whose pen starts at (x, baseline), in surface coordinates,
// clipped to the DC and to `limit`. `dx`, when given, replaces the glyph advances.
void draw_glyphs(DcObj* dc, FontFace* face, int x, int baseline, const char* s, int n,
                 const INT* dx, const Rect& limit) {
    // With no pixel memory there is nothing to blend into, so the function leaves before it
    // computes clip or colour.
    Surface surf = dc_surface(dc);
    if (!surf.pixels) {
        return;
    }
    const Region& clip = dc_clip(dc);
    uint32_t fg = resolve_color(dc, dc->state.text_color);
    bool mono = dc_is_mono(dc);
    int fr = (fg >> 16) & 0xFF, fgc = (fg >> 8) & 0xFF, fb = fg & 0xFF;
    Rect touched;
    int pen = x;
    for (int i = 0; i < n; ++i) {
        const Glyph& g = face->glyph(static_cast<uint8_t>(s[i]));
        // The glyph box in surface coordinates: g.top counts upward from the baseline, so it is
        // subtracted. With baseline 20 and g.top 9 the box starts at row 11.
        Rect gr(pen + g.left, baseline - g.top, pen + g.left + g.width,
                baseline - g.top + g.height);
        gr = gr.intersect(limit);
        if (!gr.empty() && !g.alpha.empty()) {
            // The clip's rectangles never overlap, so a pixel is blended at most once per glyph.
            // Blending it twice would make soft edges too heavy.
            for (const Rect& c : clip) {
                Rect q = c.intersect(gr);
                for (int y = q.top; y < q.bottom; ++y) {
                    uint32_t* row = surf.pixels + static_cast<size_t>(y) * surf.stride;
                    // The coverage row is counted from the unclipped top of the glyph and g.width
                    // is its stride, so a glyph cut off by the clip or limit still reads the
                    // matching part of its bitmap.
                    const uint8_t* a =
                        g.alpha.data() + static_cast<size_t>(y - (baseline - g.top)) * g.width;
                    // The unclipped left edge, for the same reason: px - gx0 is the column inside
                    // the glyph even when q starts further right.
                    const int gx0 = pen + g.left;
                    for (int px = q.left; px < q.right; ++px) {
                        int al = a[px - gx0];
                        if (al == 0) {
                            continue;
                        }
                        // A monochrome surface cannot hold a mixed colour, so coverage is cut at
                        // half: 128 and above sets the pixel, 127 and below leaves it.
                        if (mono) {
                            if (al >= 128) {
                                row[px] = fg;
                            }
                            continue;
                        }
                        if (al == 255) {
                            row[px] = fg;
                            continue;
                        }
                        uint32_t d = row[px];
                        int dr = (d >> 16) & 0xFF, dg = (d >> 8) & 0xFF, db = d & 0xFF;
                        // Weighted average of text and existing colour; adding 127 rounds to
                        // nearest rather than down. For black on white at coverage 128: (0 * 128 +
                        // 255 * 127 + 127) / 255 = 127.
                        dr = (fr * al + dr * (255 - al) + 127) / 255;
                        dg = (fgc * al + dg * (255 - al) + 127) / 255;
                        db = (fb * al + db * (255 - al) + 127) / 255;
                        row[px] = (uint32_t(dr) << 16) | (uint32_t(dg) << 8) | uint32_t(db);
                    }
                }
            }
            // Grows one bounding box over the drawn glyphs, already cut to the limit but not to
            // the clip, so it may cover more than the pixels changed. The empty case is separate
            // because a union with the all-zero Rect would stretch the box to the origin.
            touched =
                touched.empty()
                    ? gr
                    : Rect(std::min(touched.left, gr.left), std::min(touched.top, gr.top),
                           std::max(touched.right, gr.right), std::max(touched.bottom, gr.bottom));
        }
        // The pen moves even when the glyph was blank or clipped away, so later characters keep
        // their places.
        pen += dx ? dx[i] : g.advance;
    }
    dc_touched(dc, touched);
}

// A horizontal bar in the text colour (underline, strike-out, mnemonic), within `limit`.
void text_bar(DcObj* dc, int x0, int x1, int y, int thickness, const Rect& limit) {
    // The intersection may be empty, for instance when the bar lies below the limit; fill_solid
    // then receives an all-zero Rect.
    Rect r = Rect(x0, y, x1, y + thickness).intersect(limit);
    fill_solid(dc, r, resolve_color(dc, dc->state.text_color), R2_COPYPEN);
}

// Stands for no limit: about a million pixels each way, so intersecting leaves ordinary
// coordinates unchanged, while its width and height still fit easily in an int.
const Rect kNoLimit(-1 << 20, -1 << 20, 1 << 20, 1 << 20);

// One run of text: optional opaque background, glyphs, underline and strike-out. (x, top)
// is the top-left of the cell in surface coordinates.
void text_run(DcObj* dc, int x, int top, const char* s, int n, const INT* dx, int width,
              bool opaque, const Rect& limit) {
    FontFace* face = face_of(dc);
    // The background has to go down before the glyphs, or it would cover them. It spans the full
    // cell height and the given width, not just the inked pixels.
    if (opaque) {
        Rect bg = Rect(x, top, x + width, top + face->height).intersect(limit);
        fill_solid(dc, bg, resolve_color(dc, dc->state.bk_color), R2_COPYPEN);
    }
    int baseline = top + face->ascent;
    draw_glyphs(dc, face, x, baseline, s, n, dx, limit);
    const LOGFONT& lf = logfont_of(dc);
    // Bars come last, so they lie over the glyphs. The underline offset is measured down from the
    // baseline and the strike-out offset up from it; both bars share the underline thickness.
    if (lf.lfUnderline) {
        text_bar(dc, x, x + width, baseline + face->underline_offset, face->underline_thickness,
                 limit);
    }
    if (lf.lfStrikeOut) {
        text_bar(dc, x, x + width, baseline - face->strikeout_offset, face->underline_thickness,
                 limit);
    }
}

// A negative count means the string is NUL-terminated; otherwise the count is taken as given and
// no terminator is needed.
int str_len(LPCSTR s, int n) {
    return n < 0 ? static_cast<int>(std::strlen(s)) : n;
}

} // namespace

// Keeps its own copy of the LOGFONT, so the caller's may go away afterwards. Returns 0 for a null
// pointer.
HFONT CreateFontIndirect(const LOGFONT* lf) {
    if (!lf) {
        return 0;
    }
    auto f = std::make_unique<FontObj>();
    f->lf = *lf;
    // A caller may fill the name array to its last byte; forcing a terminator there keeps later
    // string reads inside the array.
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    return add_object(std::move(f));
}

HFONT CreateFont(INT height, INT width, INT escapement, INT orientation, INT weight, BYTE italic,
                 BYTE underline, BYTE strike, BYTE charset, BYTE out_precision, BYTE clip_precision,
                 BYTE quality, BYTE pitch_family, LPCSTR face) {
    // Zeroing the structure first means the strncpy below, which stops one byte short, leaves the
    // name terminated, and a null face leaves it empty.
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strike;
    lf.lfCharSet = charset;
    lf.lfOutPrecision = out_precision;
    lf.lfClipPrecision = clip_precision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitch_family;
    if (face) {
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    }
    return CreateFontIndirect(&lf);
}

// Returns the previous mode so that the caller can restore it. An invalid DC also gives 0, which
// equals the left, top mode, so the result alone does not tell the two apart.
UINT SetTextAlign(HDC hdc, UINT mode) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    UINT old = dc->state.text_align;
    dc->state.text_align = mode;
    return old;
}

UINT GetTextAlign(HDC hdc) {
    DcObj* dc = dc_of(hdc);
    return dc ? dc->state.text_align : 0;
}

// Draws one line of text. The order matters: the rectangle is filled first, even for empty text,
// then the reference point is turned into a top-left corner, and last the current position moves
// if the alignment asks for it.
BOOL ExtTextOut(HDC hdc, INT x, INT y, UINT options, const RECT* rc, LPCSTR s, UINT count,
                const INT* dx) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return FALSE;
    }
    // A null string counts as no characters, whatever count says, which lets a caller use this
    // function just to fill a rectangle.
    int n = s ? static_cast<int>(count) : 0;
    FontFace* face = face_of(dc);
    int ox = dc_off_x(dc), oy = dc_off_y(dc);
    Rect limit = kNoLimit;
    if (rc) {
        Rect r(rc->left + ox, rc->top + oy, rc->right + ox, rc->bottom + oy);
        if (options & ETO_OPAQUE) {
            fill_solid(dc, r, resolve_color(dc, dc->state.bk_color), R2_COPYPEN);
        }
        if (options & ETO_CLIPPED) {
            limit = r;
        }
    }
    if (n == 0) {
        return TRUE;
    }
    int width = 0;
    for (int i = 0; i < n; ++i) {
        // Sums the same advances that draw_glyphs will use, so the background, bars and alignment
        // match where the pen really goes.
        width += dx ? dx[i] : face->advance(static_cast<uint8_t>(s[i]));
    }
    UINT align = dc->state.text_align;
    bool update_cp = (align & TA_UPDATECP) != 0;
    // In update mode the current position replaces both x and y, and the arguments are ignored.
    int lx = update_cp ? dc->state.cur_x : x;
    int ly = update_cp ? dc->state.cur_y : y;
    int left = lx;
    // TA_CENTER contains the TA_RIGHT bit, so masking with it isolates the whole horizontal
    // choice. At lx 100 with width 31, centring gives 100 - 15 = 85 and right alignment gives 69.
    switch (align & TA_CENTER) {
    case TA_CENTER:
        left = lx - width / 2;
        break;
    case TA_RIGHT:
        left = lx - width;
        break;
    default:
        break;
    }
    int top = ly;
    // TA_BASELINE contains the TA_BOTTOM bit, so it must be tested first and by equality;
    // otherwise baseline text would be placed as bottom-aligned.
    if ((align & TA_BASELINE) == TA_BASELINE) {
        top = ly - face->ascent;
    } else if (align & TA_BOTTOM) {
        top = ly - face->height;
    }
    // When ETO_OPAQUE has already filled the caller's rectangle, the run's own background is
    // skipped.
    bool opaque = dc->state.bk_mode == OPAQUE && !(rc && (options & ETO_OPAQUE));
    text_run(dc, left + ox, top + oy, s, n, dx, width, opaque, limit);
    // The position moves to the far end of the text: left-aligned text of width 30 at 10 leaves
    // 40, right-aligned text leaves its left edge, centred text leaves it alone. Values are stored
    // without the DC offset, as they were read.
    if (update_cp) {
        switch (align & TA_CENTER) {
        case TA_RIGHT:
            dc->state.cur_x = left;
            break;
        case TA_CENTER:
            break;
        default:
            dc->state.cur_x = left + width;
            break;
        }
    }
    return TRUE;
}

BOOL TextOut(HDC hdc, INT x, INT y, LPCSTR s, INT n) {
    // Null text or a negative count draws nothing, and success then depends only on the DC. Unlike
    // in DrawText, a negative count here does not mean NUL-terminated.
    if (!s || n < 0) {
        return dc_of(hdc) ? TRUE : FALSE;
    }
    return ExtTextOut(hdc, x, y, 0, nullptr, s, static_cast<UINT>(n), nullptr);
}

BOOL GetTextExtentPoint(HDC hdc, LPCSTR s, INT n, SIZE* size) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !size) {
        return FALSE;
    }
    FontFace* face = face_of(dc);
    // A null string or negative count measures as zero wide, yet the call succeeds and still
    // reports the font's height.
    int len = s ? std::max<int>(n, 0) : 0;
    size->cx = static_cast<INT>(text_width(face, s, len));
    size->cy = static_cast<INT>(face->height);
    return TRUE;
}

DWORD GetTextExtent(HDC hdc, LPCSTR s, INT n) {
    SIZE sz{0, 0};
    if (!GetTextExtentPoint(hdc, s, n, &sz)) {
        return 0;
    }
    // Width goes in the low word and height in the high word, each cut to 16 bits: a width of
    // 70000 comes back as 4464. Use GetTextExtentPoint for long text.
    return MAKELONG(static_cast<WORD>(sz.cx), static_cast<WORD>(sz.cy));
}

// Sizes come from the resolved face, while weight, style and character set echo what the logical
// font asked for.
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !tm) {
        return FALSE;
    }
    FontFace* face = face_of(dc);
    const LOGFONT& lf = logfont_of(dc);
    *tm = TEXTMETRIC{};
    tm->tmHeight = static_cast<INT>(face->height);
    tm->tmAscent = static_cast<INT>(face->ascent);
    tm->tmDescent = static_cast<INT>(face->descent);
    tm->tmInternalLeading = static_cast<INT>(face->internal_leading);
    tm->tmExternalLeading = static_cast<INT>(face->external_leading);
    tm->tmAveCharWidth = static_cast<INT>(face->ave_char_width);
    tm->tmMaxCharWidth = static_cast<INT>(face->max_char_width);
    // Zero means the program did not care about the weight, so the normal weight is reported
    // instead.
    tm->tmWeight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
    tm->tmItalic = lf.lfItalic ? 1 : 0;
    tm->tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm->tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    // The high four bits hold the family. If the program left it open, one is picked from the
    // face: modern for fixed pitch, swiss otherwise.
    BYTE family = lf.lfPitchAndFamily & 0xF0;
    if (family == FF_DONTCARE) {
        family = face->fixed_pitch ? FF_MODERN : FF_SWISS;
    }
    // TMPF_FIXED_PITCH has the reverse sense of its name: in the Windows API the set bit means
    // variable pitch, so it is added only for proportional faces.
    tm->tmPitchAndFamily = static_cast<BYTE>(family | TMPF_VECTOR | TMPF_TRUETYPE |
                                             (face->fixed_pitch ? 0 : TMPF_FIXED_PITCH));
    tm->tmCharSet = lf.lfCharSet;
    tm->tmOverhang = 0;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}

INT GetTextFace(HDC hdc, INT count, LPSTR out) {
    DcObj* dc = dc_of(hdc);
    if (!dc) {
        return 0;
    }
    const LOGFONT& lf = logfont_of(dc);
    // The logical face name as the program asked for it (the host face behind it is an
    // implementation detail); a font made without a name reports the face chosen.
    std::string name(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    if (name.empty()) {
        name = face_of(dc)->family;
    }
    // Without a usable buffer the result is the size needed, terminator included; after a copy it
    // is the number of characters without the terminator. A five-letter name gives 6 for the
    // query, and with count 4 copies three letters and returns 3.
    if (!out || count <= 0) {
        return static_cast<INT>(name.size() + 1);
    }
    int n = std::min<int>(static_cast<int>(name.size()), count - 1);
    std::memcpy(out, name.data(), n);
    out[n] = 0;
    return static_cast<INT>(n);
}

BOOL GetCharWidth(HDC hdc, UINT first, UINT last, INT* out) {
    DcObj* dc = dc_of(hdc);
    // The buffer must hold last - first + 1 entries; asking for 65 to 67 fills out[0] to out[2].
    // Codes stop at 255 because glyphs are looked up by a single byte.
    if (!dc || !out || first > last || last > 255) {
        return FALSE;
    }
    FontFace* face = face_of(dc);
    for (UINT c = first; c <= last; ++c) {
        out[c - first] = static_cast<INT>(face->advance(static_cast<uint8_t>(c)));
    }
    return TRUE;
}

// ---- DrawText -------------------------------------------------------------------------------

namespace {

// The underline indices count characters of this line's own text, so wrap has to rebase them when
// it cuts a paragraph. The width stays 0 until DrawText measures the finished lines.
struct TextLine {
    std::string text;           // prefixes removed
    std::vector<int> underline; // indices of mnemonic characters
    int width = 0;
};

// Measuring settings shared by wrapping and drawing, so that both place tabs alike. The face is
// borrowed from the font object.
struct Layout {
    FontFace* face;
    UINT format;
    int tab_width; // pixels between tab stops

    bool expand_tabs() const { return format & DT_EXPANDTABS; }

    // Width of `s`, with tabs advancing to the next stop when expanded (else zero-width).
    int width(const std::string& s, size_t n) const {
        int w = 0;
        for (size_t i = 0; i < n; ++i) {
            uint8_t c = static_cast<uint8_t>(s[i]);
            if (c == '\t') {
                if (expand_tabs() && tab_width > 0) {
                    // Moves to the next stop strictly after w: with stops every 40 pixels, 30 goes
                    // to 40 and 40 goes to 80. Stops count from the start of the line, so callers
                    // must measure from there.
                    w = (w / tab_width + 1) * tab_width;
                }
                continue;
            }
            w += face->advance(c);
        }
        return w;
    }
};

// Removes "&" prefixes: "&x" underlines x, "&&" is a literal "&".
TextLine strip_prefixes(const std::string& raw, bool prefixes) {
    TextLine line;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (prefixes && c == '&') {
            // The doubled form is tested first, so the second "&" is consumed here and cannot
            // start a mnemonic of its own.
            if (i + 1 < raw.size() && raw[i + 1] == '&') {
                line.text += '&';
                ++i;
                continue;
            }
            // The index is where the next character will land in the stripped text: "Save &As"
            // gives "Save As" with index 5. A lone "&" at the end is dropped without an index, so
            // an index always has a character behind it.
            if (i + 1 < raw.size()) {
                line.underline.push_back(static_cast<int>(line.text.size()));
            }
            continue;
        }
        line.text += c;
    }
    return line;
}

// Splits a paragraph (prefixes already removed) into lines of at most `limit` pixels,
// breaking at spaces; a word wider than the limit stays whole on its own line.
void wrap(const Layout& lay, TextLine para, int limit, std::vector<TextLine>& out) {
    // Refers to the function's own copy of the paragraph, which stays unchanged while lines are
    // cut from it.
    const std::string& t = para.text;
    size_t start = 0;
    while (true) {
        // The longest run of whole words from `start` that fits.
        size_t end = start, best = std::string::npos;
        while (true) {
            // One step takes any spaces plus the word after them, so the width tested includes the
            // gap. At 10 pixels a character and limit 50, "aa bb cc" tries 20, 50, then 80, and
            // yields "aa bb" and "cc".
            size_t word_end = end;
            while (word_end < t.size() && t[word_end] == ' ') {
                ++word_end;
            }
            while (word_end < t.size() && t[word_end] != ' ') {
                ++word_end;
            }
            if (word_end == end) {
                break;
            }
            int w = lay.width(t.substr(start, word_end - start), word_end - start);
            // The first word is accepted even when too wide. This guarantees that each line
            // consumes something, so the outer loop ends at any limit, even zero or below.
            if (w > limit && best != std::string::npos) {
                break;
            }
            best = word_end;
            end = word_end;
            if (w > limit) {
                break; // one word alone wider than the limit
            }
            if (word_end >= t.size()) {
                break;
            }
        }
        if (best == std::string::npos) {
            best = t.size();
        }
        TextLine line;
        line.text = t.substr(start, best - start);
        // Hands over the indices that fall inside this line, end excluded, and shifts them to its
        // start. An index on a dropped space ends up in no line.
        for (int u : para.underline) {
            if (u >= static_cast<int>(start) && u < static_cast<int>(best)) {
                line.underline.push_back(u - static_cast<int>(start));
            }
        }
        out.push_back(std::move(line));
        // Spaces at a break are dropped.
        start = best;
        while (start < t.size() && t[start] == ' ') {
            ++start;
        }
        if (start >= t.size()) {
            break;
        }
    }
}

} // namespace

// Lays out the whole text before it draws, since the height and the alignment depend on the
// finished lines. Returns the height in pixels, or 0 for a bad DC or null pointer.
INT DrawText(HDC hdc, LPCSTR s, INT count, RECT* rc, UINT format) {
    DcObj* dc = dc_of(hdc);
    if (!dc || !s || !rc) {
        return 0;
    }
    int n = str_len(s, count);
    Layout lay;
    lay.face = face_of(dc);
    lay.format = format;
    // With DT_TABSTOP the second byte is a count of average characters: 0x0480 means 4, so an
    // average width of 7 puts stops every 28 pixels. A count of zero falls back to 8.
    int tab_chars = (format & DT_TABSTOP) ? ((format >> 8) & 0xFF) : 8;
    if (format & DT_TABSTOP) {
        // The high byte holds the tab size, so the flags that live there are off.
        format &= 0x00FF;
    }
    lay.tab_width = lay.face->ave_char_width * (tab_chars ? tab_chars : 8);
    bool prefixes = !(format & DT_NOPREFIX);
    bool single = format & DT_SINGLELINE;
    int line_height =
        lay.face->height + ((format & DT_EXTERNALLEADING) ? lay.face->external_leading : 0);
    int limit = rc->right - rc->left;

    // Paragraphs: split at CR, LF or CR LF unless single-line.
    std::vector<std::string> paras;
    std::string cur;
    for (int i = 0; i < n; ++i) {
        char c = s[i];
        // Outside single-line mode a CR, LF or CR LF pair ends one paragraph. The i + 1 < n test
        // keeps the look-ahead inside a string that may have no terminator.
        if (!single && (c == '\r' || c == '\n')) {
            paras.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < n && s[i + 1] == '\n') {
                ++i;
            }
            continue;
        }
        // Single-line text drops line ends without putting a space in their place, so the words on
        // both sides join.
        if (single && (c == '\r' || c == '\n')) {
            continue;
        }
        cur += c;
    }
    // A final line end adds no blank line: "a\n" is one line, "a\n\nb" is three, and "\n" alone is
    // one empty line.
    if (!cur.empty() || paras.empty()) {
        paras.push_back(cur);
    }
    // Empty text has height 0, so the empty paragraph added just above is taken out again.
    if (n == 0) {
        paras.clear();
    }

    std::vector<TextLine> lines;
    for (const std::string& p : paras) {
        // Prefixes go before wrapping so that an "&" takes up no width. Empty paragraphs skip wrap
        // and stay as one blank line.
        TextLine tl = strip_prefixes(p, prefixes);
        if ((format & DT_WORDBREAK) && !single && !tl.text.empty()) {
            wrap(lay, std::move(tl), limit, lines);
        } else {
            lines.push_back(std::move(tl));
        }
    }
    int max_width = 0;
    for (TextLine& l : lines) {
        l.width = lay.width(l.text, l.text.size());
        max_width = std::max(max_width, l.width);
    }
    int total = static_cast<int>(lines.size()) * line_height;

    // Only measures: the left and top edges stay, right and bottom are moved to fit. The result
    // can be wider than the original rectangle when one word exceeds it.
    if (format & DT_CALCRECT) {
        rc->right = static_cast<INT>(rc->left + max_width);
        rc->bottom = static_cast<INT>(rc->top + total);
        return static_cast<INT>(total);
    }

    int y = rc->top;
    // Vertical placement applies only to single-line text. In a rectangle from 10 to 50 with line
    // height 16, centring gives (60 - 16) / 2 = 22, leaving 12 pixels above and below.
    if (single) {
        if (format & DT_VCENTER) {
            y = (rc->top + rc->bottom - total) / 2;
        } else if (format & DT_BOTTOM) {
            y = rc->bottom - total;
        }
    }
    int ox = dc_off_x(dc), oy = dc_off_y(dc);
    Rect limit_rect = kNoLimit;
    if (!(format & DT_NOCLIP)) {
        limit_rect = Rect(rc->left + ox, rc->top + oy, rc->right + ox, rc->bottom + oy);
    }
    bool opaque = dc->state.bk_mode == OPAQUE;
    FontFace* face = lay.face;
    int line_y = y;
    for (const TextLine& l : lines) {
        int x = rc->left;
        if (format & DT_CENTER) {
            x = (rc->left + rc->right - l.width) / 2;
        } else if (format & DT_RIGHT) {
            x = rc->right - l.width;
        }
        // Draw the line piece by piece between tabs.
        size_t seg = 0;
        // The test includes the end position, so the loop stops by setting seg past the text. An
        // empty line passes once and draws nothing.
        while (seg <= l.text.size()) {
            size_t tab = l.text.find('\t', seg);
            if (tab == std::string::npos) {
                tab = l.text.size();
            }
            // Measured from the start of the line, not from the last piece, because the tab stops
            // count from there.
            int seg_x = x + lay.width(l.text, seg);
            int seg_w = text_width(face, l.text.data() + seg, static_cast<int>(tab - seg));
            if (tab > seg) {
                text_run(dc, seg_x + ox, line_y + oy, l.text.data() + seg,
                         static_cast<int>(tab - seg), nullptr, seg_w, opaque, limit_rect);
            }
            seg = tab + 1;
        }
        // Mnemonic bars are drawn after the line's pieces, so a later opaque background cannot
        // cover them.
        for (int u : l.underline) {
            int ux = x + lay.width(l.text, u);
            int uw = face->advance(static_cast<uint8_t>(l.text[u]));
            text_bar(dc, ux + ox, ux + uw + ox, line_y + face->ascent + face->underline_offset + oy,
                     face->underline_thickness, limit_rect);
        }
        line_y += line_height;
    }
    // For centred or bottom text the result runs from the rectangle's top to the end of the text:
    // with top 10, y 22 and height 16 it is 28.
    if (single && (format & (DT_VCENTER | DT_BOTTOM))) {
        return static_cast<INT>(y + total - rc->top);
    }
    return static_cast<INT>(total);
}
