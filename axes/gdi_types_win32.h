// The GDI handle names of Scalora's interface come from the system headers.
#pragma once

#include "winutil/platform/wintypes.h"
