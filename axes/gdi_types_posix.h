// The GDI handle names of Scalora's interface for the native build, where
// the platform layer offers no device contexts: the handles are opaque and
// an axis holds none.
#pragma once

struct HFONT__;
using HFONT = HFONT__*;
