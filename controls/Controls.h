// The control toolkit in one include.
#pragma once

#include "dibbutton.h"
#include "draw3d.h"
#include "spin.h"
#include "toggles.h"
