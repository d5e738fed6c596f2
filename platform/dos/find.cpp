// The DOS directory search (interrupt 21h functions 4Eh and 4Fh) over the virtual
// drives.
//
// A search lists its directory once, at find first, and keeps the listing in a table
// keyed by the address of its disk transfer area; the DTA's reserved bytes carry a
// stamp that find next checks. A new find first on the same DTA replaces the old
// search, and a search that runs out of entries is dropped, so the table holds at most
// one search per DTA in use.
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "dosfind.h"
#include "kernel/drives.h"

namespace {

constexpr BYTE kStamp0 = 'V';
constexpr BYTE kStamp1 = 'F';

struct Search {
    uint32_t id = 0;
    char pattern[11] = {}; // upper-cased 8.3 fields, padded with spaces, '?' wildcards
    WORD attributes = 0;
    std::vector<kernel::DirEntry> entries;
    size_t next = 0;
};

std::mutex g_mutex;
std::unordered_map<const void*, Search> g_searches;
uint32_t g_nextId = 1;

// DOS's upper case for names in code page 437: ASCII letters and the accented small
// letters that have a capital in the code page.
char dos_upper(char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<char>(c - 0x20);
    }
    switch (static_cast<unsigned char>(c)) {
    case 0x81:
        return static_cast<char>(0x9A); // u diaeresis
    case 0x82:
        return static_cast<char>(0x90); // e acute
    case 0x84:
        return static_cast<char>(0x8E); // a diaeresis
    case 0x86:
        return static_cast<char>(0x8F); // a ring
    case 0x87:
        return static_cast<char>(0x80); // c cedilla
    case 0x91:
        return static_cast<char>(0x92); // ae
    case 0x94:
        return static_cast<char>(0x99); // o diaeresis
    case 0xA4:
        return static_cast<char>(0xA5); // n tilde
    default:
        return c;
    }
}

// Splits "NAME.EXT" into the 11 blank-padded fields. Returns false when the name has
// no 8.3 form (too long a part, more than one dot, a blank, or no name part).
bool to_fields(const std::string& name, char fields[11]) {
    std::memset(fields, ' ', 11);
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos ||
        name.find(' ') != std::string::npos) {
        return false;
    }
    for (size_t i = 0; i < base.size(); ++i) {
        fields[i] = dos_upper(base[i]);
    }
    for (size_t i = 0; i < ext.size(); ++i) {
        fields[8 + i] = dos_upper(ext[i]);
    }
    return true;
}

// Parses a wildcard pattern into fields as DOS does: characters after a field is full
// are ignored, '*' fills the rest of its field with '?'.
bool pattern_fields(const std::string& pattern, char fields[11]) {
    std::memset(fields, ' ', 11);
    if (pattern.empty()) {
        return false;
    }
    size_t i = 0;
    auto fill = [&](int start, int width) {
        int n = 0;
        while (i < pattern.size() && pattern[i] != '.') {
            const char c = pattern[i++];
            if (c == '*') {
                while (n < width) {
                    fields[start + n++] = '?';
                }
            } else if (n < width) {
                fields[start + n++] = dos_upper(c);
            }
        }
    };
    fill(0, 8);
    if (i < pattern.size() && pattern[i] == '.') {
        ++i;
        fill(8, 3);
        if (i < pattern.size()) {
            return false; // a second dot
        }
    }
    return true;
}

bool fields_match(const char pattern[11], const char name[11]) {
    for (int i = 0; i < 11; ++i) {
        if (pattern[i] != '?' && pattern[i] != name[i]) {
            return false;
        }
    }
    return true;
}

// Which entries a search with these attributes may report.
bool attributes_allow(WORD wanted, BYTE have) {
    if (wanted == _A_VOLID) {
        return (have & _A_VOLID) != 0;
    }
    if (have & _A_VOLID) {
        return false;
    }
    const BYTE special = have & (_A_HIDDEN | _A_SYSTEM | _A_SUBDIR);
    return (special & ~wanted) == 0;
}

void store_stamp(DOSFINDDTA* dta, uint32_t id) {
    std::memset(dta->reserved, 0, sizeof dta->reserved);
    dta->reserved[0] = kStamp0;
    dta->reserved[1] = kStamp1;
    std::memcpy(dta->reserved + 2, &id, sizeof id);
}

bool stamp_is(const DOSFINDDTA* dta, uint32_t id) {
    uint32_t stored = 0;
    std::memcpy(&stored, dta->reserved + 2, sizeof stored);
    return dta->reserved[0] == kStamp0 && dta->reserved[1] == kStamp1 && stored == id;
}

// Moves to the next matching entry and fills the DTA; false at the end.
bool advance(Search& search, DOSFINDDTA* dta) {
    while (search.next < search.entries.size()) {
        const kernel::DirEntry& e = search.entries[search.next++];
        // A long name is seen through its short alias, as on a long-name file system.
        const std::string& name = e.alias.empty() ? e.name : e.alias;
        char oem[260];
        if (name.size() >= sizeof oem) {
            continue;
        }
        AnsiToOem(name.c_str(), oem);
        // A name that does not survive the trip to OEM and back cannot be opened again
        // under its DOS name, so DOS does not see it.
        char back[260];
        OemToAnsi(oem, back);
        char fields[11];
        if (name != back || !to_fields(oem, fields)) {
            continue;
        }
        if (!fields_match(search.pattern, fields) ||
            !attributes_allow(search.attributes, e.attributes)) {
            continue;
        }
        dta->attrib = e.attributes;
        dta->wr_time = e.dos_time;
        dta->wr_date = e.dos_date;
        dta->size = e.size;
        std::memset(dta->name, 0, sizeof dta->name);
        std::memcpy(dta->name, oem, std::strlen(oem));
        return true;
    }
    return false;
}

} // namespace

WORD Int21FindFirst(LPCSTR lpszPattern, WORD wAttributes, LPVOID lpDta) {
    auto* dta = static_cast<DOSFINDDTA*>(lpDta);
    if (lpszPattern == nullptr || dta == nullptr) {
        return DOSERR_PATH_NOT_FOUND;
    }
    const size_t len = std::strlen(lpszPattern);
    if (len > 259) {
        return DOSERR_PATH_NOT_FOUND;
    }
    // The directory is looked up in the Windows character set; the name pattern is
    // matched in OEM, like the names it is matched against.
    char ansi[260];
    OemToAnsi(lpszPattern, ansi);
    const std::string path = ansi;
    const std::string oemPath = lpszPattern;
    const size_t cut = path.find_last_of("\\/:");
    std::string dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string last = cut == std::string::npos ? oemPath : oemPath.substr(cut + 1);
    const std::string lastAnsi = cut == std::string::npos ? path : path.substr(cut + 1);
    if (dir.empty() || dir.back() == ':') {
        dir += ".";
    }

    Search search;
    if (!pattern_fields(last, search.pattern)) {
        return DOSERR_PATH_NOT_FOUND;
    }
    std::string probe = lastAnsi;
    for (char& c : probe) {
        if (c == '*' || c == '?') {
            c = 'A';
        }
    }
    if (!kernel::valid_component(probe)) {
        return DOSERR_PATH_NOT_FOUND;
    }
    if (!kernel::list_directory(dir, &search.entries)) {
        return DOSERR_PATH_NOT_FOUND;
    }
    search.attributes = wAttributes;

    std::lock_guard<std::mutex> lock(g_mutex);
    g_searches.erase(dta);
    if (!advance(search, dta)) {
        const bool wild = last.find_first_of("*?") != std::string::npos;
        return wild ? DOSERR_NO_MORE_FILES : DOSERR_FILE_NOT_FOUND;
    }
    search.id = g_nextId++;
    store_stamp(dta, search.id);
    g_searches.emplace(dta, std::move(search));
    return 0;
}

WORD Int21FindNext(LPVOID lpDta) {
    auto* dta = static_cast<DOSFINDDTA*>(lpDta);
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_searches.find(dta);
    if (it == g_searches.end() || !stamp_is(dta, it->second.id)) {
        return DOSERR_NO_MORE_FILES;
    }
    if (!advance(it->second, dta)) {
        g_searches.erase(it);
        return DOSERR_NO_MORE_FILES;
    }
    return 0;
}
