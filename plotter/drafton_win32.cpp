// Drafton's entry: the program runs its main window until it is closed
// (plotter/shell_win32.h). The command line is ignored.

#include "plotter/shell_win32.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) { return RunDrafton(instance, show); }
