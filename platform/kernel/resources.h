// The compiled resource tables. tools/rc turns resource scripts into a generated .cpp
// that defines one ResourceTable; the program's own table (every resources/*.rc) is
// `vantle_resources`, linked through the vresources library. Other tables (tests) are
// registered as modules of their own with register_module.
#pragma once

#include "win/types.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace kernel {

struct ResourceEntry {
    uint16_t type_id;      // RT_* number, or 0 when the type is a name
    const char* type_name; // upper-case type name ("DIB") when type_id is 0, else null
    uint16_t name_id;      // numeric name, or 0 when the name is a string
    const char* name;      // upper-case name when name_id is 0, else null
    const uint8_t* data;
    uint32_t size;
};

struct ResourceTable {
    const ResourceEntry* entries;
    size_t count;
};

// The program's module (the instance handle given to its entry point).
HINSTANCE module_instance();
// Registers another table as a module and returns its instance handle (tests).
HINSTANCE register_module(const ResourceTable* table);
// The table of a module; hInstance 0 is the program's module. Null when unknown.
const ResourceTable* module_table(HINSTANCE instance);

// Finds an entry by the classic name/type arguments (strings or MAKEINTRESOURCE ids).
const ResourceEntry* find_resource(HINSTANCE instance, LPCSTR name, LPCSTR type);
// The entry an HRSRC names, or null.
const ResourceEntry* resource_entry(HRSRC hrsrc);

// "DIALOG", "STRING", ... for RT_* numbers, else "#n" (for messages and tests).
std::string resource_type_label(const ResourceEntry& e);

} // namespace kernel

// The program's table, defined in the code generated from resources/*.rc.
extern const kernel::ResourceTable vantle_resources;
