// The program's single pseudo-random generator: values 0 to 32767, the same sequence for
// the same seed on every machine. The players seed it, the saver's play loop draws from it.
#pragma once

#include <windows.h>

void SeedRandom(DWORD dwSeed);
// The next value, 0 to 32767.
INT NextRandom();
