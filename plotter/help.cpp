// The manual and the About box: the one place where the program hands its
// Help menu, its F1 key, the dialogs' Help buttons and the About command to
// Winkit.

#include "plotter/drafton.h"

void ShowManual(const DRAFTONSTATE& state, const char* destination) {
  // Winkit's PDF help is not part of this build yet: nothing is shown.
  (void)state;
  (void)destination;
}

void ShowAboutBox(HWND main) {
  // Winkit's About box is not part of this build yet: nothing is shown.
  (void)main;
}
