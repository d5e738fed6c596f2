// cp1252 <-> UTF-8, and JSON string quoting for the trace.
#include "host/host.h"
#include "host/internal.h"

namespace host {

namespace {

// Unicode for cp1252 0x80..0x9F. The five bytes the code page leaves undefined map to
// the C1 control of the same value, as the classic conversion functions do, so that
// every byte survives a round trip.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks the shortest form for cp, so 0x20AC becomes E2 82 AC. The callers here pass only results
// of cp1252_to_unicode, which stay below 0x10000; cp itself is not checked for surrogates or
// range.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[*i]; returns nullopt (and skips one byte) when the
// bytes there are not a well-formed, shortest-form sequence.
std::optional<uint32_t> next_code_point(std::string_view s, size_t* i) {
    // The caller must ensure *i < s.size(), since this byte is read before any bounds check.
    auto b = static_cast<uint8_t>(s[*i]);
    // The lead byte's high bits give the length; 0 marks a stray continuation byte (0x80..0xBF) or
    // 0xF8 and above.
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || *i + len > s.size()) {
        ++*i;
        return std::nullopt;
    }
    // The mask strips the length bits from the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
    // for four.
    uint32_t cp = len == 1 ? b : b & (0x7F >> len);
    for (int k = 1; k < len; ++k) {
        auto c = static_cast<uint8_t>(s[*i + k]);
        if ((c & 0xC0) != 0x80) {
            // Stepping past the lead byte alone lets the byte that broke the sequence be decoded
            // afresh: E2 41 yields one failure, then 'A'.
            ++*i;
            return std::nullopt;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point each length may encode, indexed by len. C0 80 decodes to 0, below 0x80,
    // and is rejected as overlong.
    static constexpr uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++*i;
        return std::nullopt;
    }
    *i += len;
    return cp;
}

} // namespace

uint32_t cp1252_to_unicode(uint8_t c) {
    return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c;
}

std::optional<uint8_t> unicode_to_cp1252(uint32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<uint8_t>(cp);
    // U+0080..U+009F also come here, so only the five C1 values present in the table convert;
    // U+0080 itself yields nullopt.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return static_cast<uint8_t>(0x80 + i);
    return std::nullopt;
}

std::string cp1252_to_utf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        append_utf8(out, cp1252_to_unicode(static_cast<uint8_t>(c)));
    return out;
}

bool utf8_to_cp1252(std::string_view s, std::string* out) {
    // s must not view *out, which is emptied before s is read.
    out->clear();
    bool all = true;
    for (size_t i = 0; i < s.size();) {
        std::optional<uint8_t> c;
        if (auto cp = next_code_point(s, &i))
            c = unicode_to_cp1252(*cp);
        if (!c) {
            all = false;
            c = '?';
        }
        *out += static_cast<char>(*c);
    }
    return all;
}

std::string json_quote_cp1252(std::string_view s) {
    std::string out = "\"";
    for (char ch : s) {
        // Unsigned, so that bytes from 0x80 up don't turn negative where char is signed and pass
        // the c < 0x20 test below.
        auto c = static_cast<uint8_t>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                static constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[c >> 4];
                out += kHex[c & 15];
            } else {
                append_utf8(out, cp1252_to_unicode(c));
            }
        }
    }
    out += '"';
    return out;
}

} // namespace host
