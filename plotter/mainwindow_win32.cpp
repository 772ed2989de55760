// Drafton's main window: an empty frame with menu 1; every command runs to
// completion in a modal dialog or the plot job.
//
// Decisions of this implementation:
// - The window keeps the state's pointer in its extra bytes, which are
//   pointer-sized (8 bytes on 64-bit Windows).
// - While a command runs (a dialog is open, a plot is being made), further
//   commands are ignored, and a close request waits until the command has
//   ended: the state that the command works on must not be freed under it.
// - DraftonStateOf answers only for windows of the program's class; any
//   other window has no state (and the entry points give 56).

#include <cstring>
#include <new>

#include "plotter/shell_win32.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace {

constexpr int kClassSize = 64;

// What the window knows beside the state: whether a command runs and
// whether a close request waits for it.
struct MainWindow {
  DRAFTONSTATE* state = nullptr;
  int running = 0;
  bool closePending = false;
};

MainWindow* recordOf(HWND window) {
  return reinterpret_cast<MainWindow*>(GetWindowLongPtrA(window, 0));
}

bool ourClass(HWND window) {
  char mine[kClassSize], theirs[kClassSize] = "";
  DraftonText(IDS_DRAFTON_CLASS, mine, sizeof mine);
  return IsWindow(window) && GetClassNameA(window, theirs, sizeof theirs) > 0 &&
         std::strcmp(mine, theirs) == 0;
}

void closeMain(HWND window) {
  MainWindow* w = recordOf(window);
  if (w) {
    EndDrafton(w->state);
    delete w;
  }
  SetWindowLongPtrA(window, 0, 0);
  DestroyWindow(window);
}

LRESULT CALLBACK mainProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE: {
      auto* w = new (std::nothrow) MainWindow();
      if (!w) return -1;
      w->state = StartDrafton(ThisModule());
      if (!w->state) {
        delete w;
        return -1;
      }
      SetWindowLongPtrA(window, 0, reinterpret_cast<LONG_PTR>(w));
      return 0;
    }
    case WM_COMMAND: {
      MainWindow* w = recordOf(window);
      if (!w || w->running) return 0;
      ++w->running;
      DraftonCommand(window, *w->state, LOWORD(wp), DraftonWindowsUi());
      --w->running;
      if (!w->running && w->closePending) closeMain(window);
      return 0;
    }
    case WM_CLOSE: {
      MainWindow* w = recordOf(window);
      if (w && w->running) {
        w->closePending = true;
        return 0;
      }
      closeMain(window);
      return 0;
    }
    case WM_DESTROY: {
      // Close the program's help file in the Windows help engine.
      char help[MAX_PATH] = "";
      CVGetFileName(ThisModule(), help, CVF_HELP);
      WinHelpA(window, help, HELP_QUIT, 0);
      PostQuitMessage(0);
      return 0;
    }
    case WM_QUERYENDSESSION:
      return TRUE;
  }
  return DefWindowProcA(window, msg, wp, lp);
}

void showManual(HWND, const DRAFTONSTATE& state, const char* destination) {
  ShowManual(state, destination);
}

void closeWindow(HWND main) { SendMessageA(main, WM_CLOSE, 0, 0); }

}  // namespace

const DRAFTONUI& DraftonWindowsUi() {
  static const DRAFTONUI ui = {RunPlotDialog, RunLogoDialog, RunTextDialog,
                               showManual,    ShowAboutBox,  closeWindow};
  return ui;
}

DRAFTONSTATE* DraftonStateOf(HWND main) {
  if (!ourClass(main)) return nullptr;
  MainWindow* w = recordOf(main);
  return w ? w->state : nullptr;
}

int PlotSingleSpectrum(HWND main) { return PlotCommand(DraftonStateOf(main), main); }

int AddLogo(HWND main) { return LogoCommand(DraftonStateOf(main), main, RunLogoDialog); }

int AddText(HWND main) { return TextCommand(DraftonStateOf(main), main, RunTextDialog); }

int RunDrafton(HINSTANCE instance, int show) {
  char className[kClassSize], title[kClassSize * 2];
  DraftonText(IDS_DRAFTON_CLASS, className, sizeof className);
  DraftonText(IDS_DRAFTON_TITLE, title, sizeof title);

  WNDCLASSA wc = {};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = mainProc;
  wc.cbWndExtra = sizeof(LONG_PTR);
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_DRAFTON));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszMenuName = MAKEINTRESOURCEA(IDM_DRAFTON);
  wc.lpszClassName = className;
  if (!RegisterClassA(&wc)) return 1;

  HWND window = CreateWindowA(className, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                              nullptr, instance, nullptr);
  if (!window) return 1;
  HACCEL accelerators = LoadAcceleratorsA(instance, MAKEINTRESOURCEA(IDA_DRAFTON));
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!TranslateAcceleratorA(window, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return static_cast<int>(msg.wParam);
}
