// The question of Spectrum::ZeroFill: new sizes SI and TD for a complex FID.
// Windows asks in the library's dialog "Zero Filling"; the native build, and
// Windows when a program or test has replaced the platform's value-entry
// service, ask through that service.
#pragma once

#include "winutil/platform/wintypes.h"
#include "winutil/winkit.h"

namespace vt {

// Viewtrace's texts of the question.
constexpr UINT kTextTDPrompt = 28;  // a refused TD
constexpr UINT kTextSIPrompt = 29;  // a refused SI
constexpr UINT kTextZeroFillCaption = 65;
constexpr UINT kTextSILabel = 66;
constexpr UINT kTextTDLabel = 67;

// The topic of the Help button in the Windows Help file.
constexpr DWORD kZeroFillHelpTopic = 111;

// TD must be above 0 and not above the TD held so far (lo 0, hi held TD);
// SI must not be below the TD held (lo held TD).
constexpr UINT kTDChecks = CV_ABOVE_LO | CV_AT_MOST_HI;
constexpr UINT kSIChecks = CV_AT_LEAST_LO;

// Asks for new sizes, starting from *si and *td (td within 1..si): 1 with
// the sizes confirmed in *si and *td, 0 when the user cancelled (both are
// then unchanged). `help` names the Windows Help file of the Help button,
// or is null.
int askZeroFill(HWND owner, QVHELPINFO* help, long* si, long* td);

// The same question through the platform's value-entry service: SI, then
// TD, each asked again with its prompt until it passes; an empty answer
// keeps the value shown. 0 when the service gives no answer.
int askZeroFillByService(HWND owner, long* si, long* td);

}  // namespace vt
