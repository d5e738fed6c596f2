// Reading dialog templates in the classic 16-bit layout:
//   DWORD style; BYTE item count; WORD x, y, cx, cy;
//   menu (0: none, 0xFF + WORD: an ordinal, else a zero-terminated name);
//   class (0: the standard dialog class, else a zero-terminated name);
//   caption (zero-terminated);
//   with DS_SETFONT: WORD point size, zero-terminated face name;
// then for each item:
//   WORD x, y, cx, cy; WORD id; DWORD style;
//   class (a byte 0x80 BUTTON, 0x81 EDIT, 0x82 STATIC, 0x83 LISTBOX, 0x84 SCROLLBAR,
//          0x85 COMBOBOX, else a zero-terminated name);
//   text (0xFF + WORD: an ordinal, else zero-terminated); BYTE count of creation data,
//   and those bytes.
// All numbers little-endian, no padding.
#include "user/dialog/internal.h"

#include <cstdio>

namespace dialog::detail {

namespace {

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(size), pos_(0) {}

    bool byte(uint8_t* out) {
        if (pos_ + 1 > end_)
            return false;
        *out = p_[pos_++];
        return true;
    }
    bool word(uint16_t* out) {
        if (pos_ + 2 > end_)
            return false;
        *out = static_cast<uint16_t>(p_[pos_] | (p_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool dword(uint32_t* out) {
        uint16_t lo = 0, hi = 0;
        if (!word(&lo) || !word(&hi))
            return false;
        *out = lo | (static_cast<uint32_t>(hi) << 16);
        return true;
    }
    bool sword(INT* out) {
        uint16_t w = 0;
        if (!word(&w))
            return false;
        *out = static_cast<INT>(w);
        return true;
    }
    bool sz(std::string* out) {
        out->clear();
        for (;;) {
            uint8_t c = 0;
            if (!byte(&c))
                return false;
            if (c == 0)
                return true;
            out->push_back(static_cast<char>(c));
        }
    }
    // A name that may be an ordinal (0xFF + WORD), written "#n".
    bool name_or_ordinal(std::string* out) {
        if (pos_ < end_ && p_[pos_] == 0xFF) {
            ++pos_;
            uint16_t id = 0;
            if (!word(&id))
                return false;
            *out = "#" + std::to_string(id);
            return true;
        }
        return sz(out);
    }
    uint8_t peek() const { return pos_ < end_ ? p_[pos_] : 0; }

private:
    const uint8_t* p_;
    size_t end_;
    size_t pos_;
};

const char* predefined_class(uint8_t code) {
    switch (code) {
    case 0x80:
        return "BUTTON";
    case 0x81:
        return "EDIT";
    case 0x82:
        return "STATIC";
    case 0x83:
        return "LISTBOX";
    case 0x84:
        return "SCROLLBAR";
    case 0x85:
        return "COMBOBOX";
    default:
        return nullptr;
    }
}

} // namespace

bool parse_template(const uint8_t* data, size_t size, Template* out) {
    if (!data)
        return false;
    Reader r(data, size);
    Template t;
    uint8_t count = 0;
    if (!r.dword(&t.style) || !r.byte(&count) || !r.sword(&t.x) || !r.sword(&t.y) ||
        !r.sword(&t.cx) || !r.sword(&t.cy))
        return false;
    if (!r.name_or_ordinal(&t.menu) || !r.sz(&t.class_name) || !r.sz(&t.caption))
        return false;
    if (t.style & DS_SETFONT) {
        t.has_font = true;
        if (!r.word(&t.point_size) || !r.sz(&t.face))
            return false;
    }
    for (int i = 0; i < count; ++i) {
        TemplateItem it;
        if (!r.sword(&it.x) || !r.sword(&it.y) || !r.sword(&it.cx) || !r.sword(&it.cy) ||
            !r.word(&it.id) || !r.dword(&it.style))
            return false;
        if (r.peek() & 0x80) {
            uint8_t code = 0;
            r.byte(&code);
            const char* name = predefined_class(code);
            if (!name)
                return false;
            it.class_name = name;
        } else if (!r.sz(&it.class_name)) {
            return false;
        }
        if (!r.name_or_ordinal(&it.text))
            return false;
        uint8_t extra = 0;
        if (!r.byte(&extra))
            return false;
        for (int k = 0; k < extra; ++k) {
            uint8_t b = 0;
            if (!r.byte(&b))
                return false;
            it.data.push_back(b);
        }
        t.items.push_back(std::move(it));
    }
    *out = std::move(t);
    return true;
}

} // namespace dialog::detail
