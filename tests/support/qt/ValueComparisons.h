#pragma once

// The layer's points, sizes and rectangles compare member by member already.

#include "platform/base/WinTypes.h"
