// The class library in one include: run-time classes, strings, serialisation, windows,
// dialogs, controls, device contexts and GDI objects, the application object.
#pragma once

#include "classlib/cstring.h"
#include "classlib/object.h"
#if __has_include("classlib/archive.h")
#include "classlib/archive.h"
#endif
#if __has_include("classlib/file.h")
#include "classlib/file.h"
#endif
#if __has_include("classlib/coblist.h")
#include "classlib/coblist.h"
#endif
#if __has_include("classlib/exceptions.h")
#include "classlib/exceptions.h"
#endif
#include "classlib/controls.h"
#include "classlib/dc.h"
#include "classlib/dialog.h"
#include "classlib/gdiobj.h"
#include "classlib/geometry.h"
#include "classlib/msgmap.h"
#include "classlib/winapp.h"
#include "classlib/wnd.h"
