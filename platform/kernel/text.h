// cp1252 character rules shared by the kernel and the rest of the platform: case
// conversion and comparison without regard to case, as the classic platform's
// language driver did them for the Windows character set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kernel {

uint8_t to_upper(uint8_t c);
uint8_t to_lower(uint8_t c);
bool is_alpha(uint8_t c);
bool is_upper(uint8_t c);
bool is_lower(uint8_t c);
std::string upper(std::string_view s);
// True when a and b are equal without regard to case.
bool iequals(std::string_view a, std::string_view b);
// <0, 0, >0 comparing without regard to case (upper-case forms, byte order).
int icompare(std::string_view a, std::string_view b);

} // namespace kernel
