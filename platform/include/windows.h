// The classic desktop API of this platform: types, KERNEL, GDI, USER and the dialog
// manager. Program code includes this header (and the media, file-expansion, DOS and
// class-library headers where it needs them), never a platform-internal one.
#pragma once

#include "win/gdi.h"
#include "win/kernel.h"
#include "win/types.h"
#include "win/user.h"
#if __has_include("win/dialog.h")
#include "win/dialog.h"
#endif
