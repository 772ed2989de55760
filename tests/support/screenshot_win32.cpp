#include "support/screenshot_win32.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qtest {
namespace {

std::string screenshotFolder() {
  if (const char* set = std::getenv("QUINTAR_SCREENSHOTS"); set && *set) return set;
  char program[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, program, sizeof program);
  std::string folder = program;
  folder.resize(folder.find_last_of("\\/") == std::string::npos ? 0 : folder.find_last_of("\\/"));
  std::size_t up = folder.find_last_of("\\/");  // from bin up to the build folder
  if (up != std::string::npos) folder.resize(up);
  return folder + "\\screenshots";
}

bool writeBmp(const std::string& path, int width, int height, const std::vector<unsigned char>& rows) {
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;  // bottom-up rows, as GetDIBits gave them
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  info.biSizeImage = static_cast<DWORD>(rows.size());
  BITMAPFILEHEADER file = {};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof info;
  file.bfSize = file.bfOffBits + info.biSizeImage;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(&file, sizeof file, 1, f) == 1 && std::fwrite(&info, sizeof info, 1, f) == 1 &&
            std::fwrite(rows.data(), 1, rows.size(), f) == rows.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

std::string saveScreenshot(HWND window, const std::string& name) {
  if (!IsWindow(window)) return "";
  if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNORMAL);
  RedrawWindow(window, nullptr, nullptr,
               RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  // Let the X driver put the painted surface on the screen.
  DWORD until = GetTickCount() + 100;
  for (DWORD now = GetTickCount(); now < until; now = GetTickCount()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, until - now, QS_PAINT);
    UpdateWindow(window);
  }
  RECT r;
  GetWindowRect(window, &r);
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return "";

  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ before = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, before);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~static_cast<std::size_t>(3);
  std::vector<unsigned char> rows(stride * static_cast<std::size_t>(height));
  int got = GetDIBits(memory, bitmap, 0, static_cast<UINT>(height), rows.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  if (got != height) return "";

  const std::string folder = screenshotFolder();
  CreateDirectoryA(folder.c_str(), nullptr);  // fails harmlessly when it is there
  const std::string path = folder + "\\" + name + ".bmp";
  return writeBmp(path, width, height, rows) ? path : "";
}

}  // namespace qtest
