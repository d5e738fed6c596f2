// Predefined symbols of the resource compiler.
#pragma once

#include <cstdint>
#include <string>

namespace rc {

// The classic value of a style, id or virtual-key name; false when it is not one.
bool builtin_symbol(const std::string& name, uint32_t* value);

} // namespace rc
