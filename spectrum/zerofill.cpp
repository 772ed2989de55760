// The Zero Filling question through the platform's value-entry service (the
// terminal of the native build, or a program's or test's own answerer).
//
// Decisions of this implementation:
// - SI is asked first and TD second, in the order of the dialog's fields;
//   both are checked against the TD held when the question began, as the
//   dialog's fields are, so an accepted pair always has SI >= TD.
// - The question shows the current value in brackets, and an empty answer
//   keeps it; a value asked for again after a refusal is read as a dialog
//   field is (an empty text is 0).
// - A refused value is asked for again through Winkit's re-entry request
//   with the field's prompt; when that request gets no answer (no terminal),
//   the whole question counts as cancelled.

#include <cstdio>
#include <string>

#include "spectrum/zerofill.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"

namespace vt {
namespace {

constexpr int kTextSize = 280;  // a text of at most 279 characters
constexpr int kAnswerSize = 80;

std::string text(UINT id) {
  char buffer[kTextSize];
  if (plat::loadString(ThisModule(), id, buffer, sizeof buffer) <= 0) return std::string();
  return buffer;
}

// Asks for one whole number until it passes the checks; false when no
// answer comes.
bool askLong(HWND owner, const std::string& caption, UINT labelId, long shown, UINT promptId,
             long lo, long hi, UINT checks, long* value) {
  char answer[kAnswerSize];
  std::snprintf(answer, sizeof answer, "%ld", shown);
  std::string question = text(labelId) + " [" + answer + "]";
  answer[0] = 0;
  if (!plat::ui().askValue(owner, caption.c_str(), question.c_str(), answer, sizeof answer))
    return false;
  long v = answer[0] ? CVParseLong(answer) : shown;
  char prompt[kTextSize] = "";
  if (plat::loadString(ThisModule(), promptId, prompt, sizeof prompt) <= 0) prompt[0] = 0;
  while (!CVInRangeLong(v, lo, hi, checks)) {
    std::snprintf(answer, sizeof answer, "%ld", v);
    StringPack pack{prompt, kTextSize, answer, kAnswerSize};
    MSG request = {};
    request.hwnd = owner;
    request.lParam = reinterpret_cast<LPARAM>(&pack);
    if (CVParamError(&request) != 0) return false;
    v = CVParseLong(answer);
  }
  *value = v;
  return true;
}

}  // namespace

int askZeroFillByService(HWND owner, long* si, long* td) {
  const std::string caption = text(kTextZeroFillCaption);
  const long heldTD = *td;
  long newSI = 0, newTD = 0;
  if (!askLong(owner, caption, kTextSILabel, *si, kTextSIPrompt, heldTD, 0, kSIChecks, &newSI))
    return 0;
  if (!askLong(owner, caption, kTextTDLabel, heldTD, kTextTDPrompt, 0, heldTD, kTDChecks, &newTD))
    return 0;
  *si = newSI;
  *td = newTD;
  return 1;
}

}  // namespace vt
