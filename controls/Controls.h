// The control toolkit in one include.
#pragma once

#include "controls/DibButton.h"
#include "controls/DibToggleButton.h"
#include "controls/Draw3d.h"
#include "controls/SpinControl.h"
