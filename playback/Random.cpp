#include "playback/Random.h"

namespace {

DWORD g_state = 1;

} // namespace

void SeedRandom(DWORD dwSeed) {
    g_state = dwSeed;
}

INT NextRandom() {
    // A linear congruential generator on 32 bits, giving 15 bits of its upper half.
    g_state = g_state * 214013u + 2531011u;
    return static_cast<INT>((g_state >> 16) & 0x7FFF);
}
