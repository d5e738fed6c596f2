// Resource lookup over the compiled tables: FindResource, LoadResource, LoadString and
// LoadAccelerators. Loaded resources are global-memory copies shared by use count.
#include "kernel/resources.h"

#include "kernel/text.h"
#include "win/kernel.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

namespace kernel {
namespace {

// Turns name and type arguments into table entries, and entries into handles. A lookup normalises
// both arguments to a Key and scans one module's table. FindResource then gives the entry a stable
// HRSRC, which LoadResource turns into a counted memory block that FreeResource releases. One
// State shared by the calls ties these handles together, so a block has to go back through
// FreeResource for its count to stay true.
struct Loaded {
    HGLOBAL handle = 0;
    int uses = 0;
};

struct State {
    // Instance n is at index n - 1; entries are only appended, so instances already given out stay
    // valid.
    std::vector<const ResourceTable*> modules{&vantle_resources};
    std::vector<const ResourceEntry*> hrsrcs{nullptr}; // HRSRC n -> entry; 0 is null
    std::map<const ResourceEntry*, HRSRC> by_entry;
    std::map<HRSRC, Loaded> loaded;
    // The way back from a memory block to its count, since FreeResource is given only the block.
    std::map<HGLOBAL, HRSRC> by_handle;
};

State& state() {
    static State s;
    return s;
}

// A name or type argument: a MAKEINTRESOURCE id, "#123", or a string.
struct Key {
    // Nonzero means compare by id; 0 leaves the comparison to the name.
    uint16_t id = 0;
    std::string name;
};

// "#123" becomes id 123, but "#12A" (trailing text) and "#70000" (above 0xFFFF) stay names,
// upper-cased.
Key key_of(LPCSTR p) {
    Key k;
    if (IS_INTRESOURCE(p)) {
        k.id = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
        return k;
    }
    if (p[0] == '#') {
        char* end = nullptr;
        unsigned long v = std::strtoul(p + 1, &end, 10);
        if (end && *end == 0 && v <= 0xFFFF) {
            k.id = static_cast<uint16_t>(v);
            return k;
        }
    }
    k.name = upper(p);
    return k;
}

// The table's name is compared exactly with the upper-cased key, so lookups ignore the caller's
// case only if the table holds upper-case names.
bool matches(uint16_t id, const char* name, const Key& k) {
    if (k.id) {
        return id == k.id;
    }
    return name && k.name == name;
}

} // namespace

HINSTANCE module_instance() {
    return 1;
}

// The size after the push is the new instance: the first table registered gets 2, as the built-in
// one holds 1.
HINSTANCE register_module(const ResourceTable* table) {
    State& s = state();
    s.modules.push_back(table);
    return static_cast<HINSTANCE>(s.modules.size());
}

const ResourceTable* module_table(HINSTANCE instance) {
    State& s = state();
    // Instance 0 means the built-in table, the same one as instance 1.
    if (instance == 0) {
        return s.modules[0];
    }
    if (instance > s.modules.size()) {
        return nullptr;
    }
    return s.modules[instance - 1];
}

const ResourceEntry* find_resource(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    const ResourceTable* t = module_table(instance);
    if (!t || !name || !type) {
        return nullptr;
    }
    Key n = key_of(name), ty = key_of(type);
    for (size_t i = 0; i < t->count; ++i) {
        const ResourceEntry& e = t->entries[i];
        if (matches(e.type_id, e.type_name, ty) && matches(e.name_id, e.name, n)) {
            return &e;
        }
    }
    return nullptr;
}

const ResourceEntry* resource_entry(HRSRC hrsrc) {
    State& s = state();
    return hrsrc < s.hrsrcs.size() ? s.hrsrcs[hrsrc] : nullptr;
}

// Type 5 gives "DIALOG", a type past the table such as 12 gives "#12", and type 0 gives the
// entry's own type name.
std::string resource_type_label(const ResourceEntry& e) {
    static const char* const kNames[] = {"",     "CURSOR",       "BITMAP", "ICON",
                                         "MENU", "DIALOG",       "STRING", "FONTDIR",
                                         "FONT", "ACCELERATORS", "RCDATA"};
    if (e.type_id == 0) {
        return e.type_name ? e.type_name : "";
    }
    if (e.type_id < sizeof kNames / sizeof kNames[0]) {
        return kNames[e.type_id];
    }
    return "#" + std::to_string(e.type_id);
}

} // namespace kernel

HRSRC FindResource(HINSTANCE hInstance, LPCSTR lpszName, LPCSTR lpszType) {
    const kernel::ResourceEntry* e = kernel::find_resource(hInstance, lpszName, lpszType);
    if (!e) {
        return 0;
    }
    kernel::State& s = kernel::state();
    // An entry found before keeps its HRSRC, so repeated lookups share one loaded copy and do not
    // use up handles.
    auto it = s.by_entry.find(e);
    if (it != s.by_entry.end()) {
        return it->second;
    }
    // Handles stop at 0xFFFE; further new entries are reported as not found.
    if (s.hrsrcs.size() >= 0xFFFF) {
        return 0;
    }
    HRSRC h = static_cast<HRSRC>(s.hrsrcs.size());
    s.hrsrcs.push_back(e);
    s.by_entry[e] = h;
    return h;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC hrsrc) {
    const kernel::ResourceEntry* e = kernel::resource_entry(hrsrc);
    if (!e) {
        return 0;
    }
    kernel::State& s = kernel::state();
    // The lookup creates a record with no uses, which must be erased again if the allocation
    // fails.
    kernel::Loaded& l = s.loaded[hrsrc];
    if (l.uses > 0) {
        ++l.uses;
        return l.handle;
    }
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, e->size);
    if (!h) {
        s.loaded.erase(hrsrc);
        return 0;
    }
    if (e->size) {
        std::memcpy(GlobalLock(h), e->data, e->size);
        GlobalUnlock(h);
    }
    l.handle = h;
    l.uses = 1;
    s.by_handle[h] = hrsrc;
    return h;
}

void* LockResource(HGLOBAL hglb) {
    return GlobalLock(hglb);
}
BOOL UnlockResource(HGLOBAL hglb) {
    return GlobalUnlock(hglb);
}

BOOL FreeResource(HGLOBAL hglb) {
    kernel::State& s = kernel::state();
    auto it = s.by_handle.find(hglb);
    // A block that LoadResource did not hand out, or one already released, is left alone and
    // answered with TRUE.
    if (it == s.by_handle.end()) {
        return TRUE;
    }
    kernel::Loaded& l = s.loaded[it->second];
    // After two loads the first call only lowers the count to 1; the second frees the block and
    // both records.
    if (--l.uses <= 0) {
        GlobalFree(l.handle);
        s.loaded.erase(it->second);
        s.by_handle.erase(it);
    }
    return FALSE;
}

DWORD SizeofResource(HINSTANCE, HRSRC hrsrc) {
    const kernel::ResourceEntry* e = kernel::resource_entry(hrsrc);
    return e ? e->size : 0;
}

INT LoadString(HINSTANCE hInstance, UINT uID, LPSTR lpszBuffer, INT cchBuffer) {
    if (!lpszBuffer || cchBuffer <= 0) {
        return 0;
    }
    const kernel::ResourceEntry* e =
        kernel::find_resource(hInstance, MAKEINTRESOURCE(uID), RT_STRING);
    if (!e) {
        lpszBuffer[0] = 0;
        return 0;
    }
    // One byte is kept for the final zero: a 10-byte string in a buffer of 5 is cut to 4 bytes,
    // and 4 is returned.
    size_t n = std::min<size_t>(e->size, static_cast<size_t>(cchBuffer) - 1);
    std::memcpy(lpszBuffer, e->data, n);
    lpszBuffer[n] = 0;
    return static_cast<INT>(n);
}

// Each successful call adds a use to the shared block, to be matched by one FreeResource.
HACCEL LoadAccelerators(HINSTANCE hInstance, LPCSTR lpszTableName) {
    HRSRC r = FindResource(hInstance, lpszTableName, RT_ACCELERATOR);
    return r ? LoadResource(hInstance, r) : 0;
}

HMODULE GetModuleHandle(LPCSTR) {
    return kernel::module_instance();
}
