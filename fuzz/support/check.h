// The fuzz targets' assertion: a broken property aborts, so libFuzzer keeps the input.
// (assert() would vanish from a release build.)
#pragma once

#include <cstdlib>

namespace fuzz {

inline void check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

} // namespace fuzz
