// Checks of texts that callers hand to Winkit by address.
#pragma once

#include <cstddef>

#include "winutil/platform/platform.h"

namespace winkit {

// Whether `text` can be read up to its terminating NUL within `limit` bytes;
// with `needEnd` false, a text that goes on beyond `limit` readable bytes
// passes too (its first `limit` bytes are all that will be used). Only the
// bytes the text takes are examined, so a short text at the very end of
// readable memory passes.
inline bool readableText(const char* text, std::size_t limit, bool needEnd = true) {
  if (!text) return false;
  for (std::size_t i = 0; i < limit; ++i) {
    if (!plat::isReadable(text + i, 1)) return false;
    if (text[i] == 0) return true;
  }
  return !needEnd;
}

}  // namespace winkit
