// The Zero Filling question of the native build, which has no dialogs: the
// platform's value-entry service answers it.

#include "spectrum/zerofill.h"

namespace vt {

int askZeroFill(HWND owner, QVHELPINFO*, long* si, long* td) {
  return askZeroFillByService(owner, si, td);
}

}  // namespace vt
