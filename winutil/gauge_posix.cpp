// The message window and the progress gauge of the native build, which has
// no windows: the message is a line on standard error, the gauge a progress
// line there. Nothing can be cancelled by the user.
//
// Decisions of this implementation:
// - CVCreateMessageBox writes its caption as one line and returns null (no
//   window); CVCloseMessageBox and CVMessageProc do nothing.
// - CVGetGauge takes any owner (there is no window to disable); a record
//   that cannot be written gives null. The handle it returns names the
//   gauge for CVGaugeProc and CVPumpGaugeMessages only.
// - The progress line is "title: text  45%" (without the parts that are
//   null or empty). On a terminal it is redrawn in place whenever the
//   percentage or the text changes; otherwise a new line is written when the
//   text changes or the percentage reaches another tenth, so that a log
//   holds at most eleven lines per text. Percentages are limited to 0..100.
// - The gauge reads `percent` and `text` from its record whenever it draws:
//   CVPumpGaugeMessages draws, and so do the commands 100 (which sets
//   `percent` from the high word) and 888 of CVGaugeProc, called directly
//   with WM_COMMAND as on Windows. Command 2 sets `cancelled` to 1, ends the
//   line and forgets the gauge; the user never cancels.

#include <unistd.h>

#include <cstdio>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "winutil/platform/platform.h"
#include "winutil/readable.h"
#include "winutil/winkit.h"

namespace {

struct Gauge {
  GAUGEINFO* record = nullptr;
  bool terminal = false;
  bool drawn = false;
  int percent = 0;  // as last shown
  std::string text;
  std::size_t width = 0;  // of the line on the terminal
};

std::mutex& lock() {
  static std::mutex m;
  return m;
}

std::map<HWND, Gauge>& gauges() {
  static std::map<HWND, Gauge> live;
  return live;
}

std::string textOf(const char* text) {
  return text && winkit::readableText(text, 4096) ? std::string(text) : std::string();
}

void draw(Gauge& gauge) {
  const GAUGEINFO& g = *gauge.record;
  int p = g.percent < 0 ? 0 : (g.percent > 100 ? 100 : g.percent);
  std::string text = textOf(g.text);
  bool changed = !gauge.drawn || text != gauge.text;
  if (!gauge.terminal)
    changed = changed || p / 10 != gauge.percent / 10;
  else
    changed = changed || p != gauge.percent;
  if (!changed) return;
  std::string title = textOf(g.title);
  std::string line = title;
  if (!title.empty() && !text.empty()) line += ": ";
  line += text;
  char number[16];
  std::snprintf(number, sizeof number, "%s%3d%%", line.empty() ? "" : " ", p);
  line += number;
  if (gauge.terminal) {
    std::string shown = line;
    if (shown.size() < gauge.width) shown.append(gauge.width - shown.size(), ' ');
    std::fprintf(stderr, "\r%s", shown.c_str());
    gauge.width = line.size();
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
  std::fflush(stderr);
  gauge.drawn = true;
  gauge.percent = p;
  gauge.text = text;
}

}  // namespace

HWND CVCreateMessageBox(HWND, LPCSTR caption, LPARAM) {
  if (winkit::readableText(caption, MAX_PATH) && *caption) {
    std::fprintf(stderr, "%s\n", caption);
    std::fflush(stderr);
  }
  return nullptr;
}

INT_PTR CALLBACK CVMessageProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

int CVCloseMessageBox(HWND) { return 1; }

HWND CVGetGauge(GAUGEINFO* gauge) {
  if (!plat::isWritable(gauge, sizeof *gauge)) return nullptr;
  static std::uintptr_t next = 0;
  std::lock_guard<std::mutex> g(lock());
  // Handles that are never addresses of anything.
  HWND handle = reinterpret_cast<HWND>(++next * 16 + 1);
  gauge->cancelled = 0;
  Gauge made;
  made.record = gauge;
  made.terminal = ::isatty(STDERR_FILENO) != 0;
  Gauge& kept = gauges().emplace(handle, made).first->second;
  draw(kept);
  return handle;
}

INT_PTR CALLBACK CVGaugeProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  std::lock_guard<std::mutex> g(lock());
  auto it = gauges().find(window);
  if (it == gauges().end() || message != WM_COMMAND) return FALSE;
  Gauge& gauge = it->second;
  switch (LOWORD(wParam)) {
    case CV_GAUGE_CANCEL:
      gauge.record->cancelled = 1;
      if (gauge.terminal && gauge.drawn) std::fputc('\n', stderr);
      std::fflush(stderr);
      gauges().erase(it);
      return TRUE;
    case CV_GAUGE_PERCENT:
      gauge.record->percent = HIWORD(wParam);
      draw(gauge);
      return TRUE;
    case CV_GAUGE_TEXT:
      draw(gauge);
      return TRUE;
  }
  return FALSE;
}

int CVPumpGaugeMessages(HWND gauge) {
  std::lock_guard<std::mutex> g(lock());
  auto it = gauges().find(gauge);
  if (it != gauges().end()) draw(it->second);
  return 1;
}
