#include "saver_fixture.h"
