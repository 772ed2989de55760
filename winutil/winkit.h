// Winkit: the package's Windows utility library. The error box of all
// modules, numeric helpers, files and file dialogs, XML element lines,
// settings files with defaults carried as resources, checked numeric dialog
// fields, the PDF manual, the About box, a pointer store in window
// properties, the platform tests, a message window and a progress gauge.
#pragma once

#include <cstddef>
#include <cstdint>

#include "winutil/platform/wintypes.h"
#include "winkit_export.h"

// The help and settings record passed to dialogs and file functions: the
// owner window, then a path (settings file, manual or help file; empty for
// none).
//
// Record sizes on 64-bit Windows: the package is built for x86_64, where a
// window handle and a pointer take 8 bytes. This record is 272 bytes (264 in
// a 32-bit build), StringPack below 32 (16), and the common dialogs' record
// OPENFILENAMEA 152 (88); their members keep their order. None of them is
// ever stored in a file or a resource.
struct QVHELPINFO {
  HWND owner;
  char path[260];
};

// A text reference of the error box: a string number, as a pointer-sized value.
#define CVTEXT(n) (reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(static_cast<WORD>(n))))

// ---- error box -------------------------------------------------------------

// Flag bits of CVErrMess.
enum : UINT {
  CVE_WINKIT = 1,          // numbered texts from Winkit's table
  CVE_CALLER_CONTEXT = 2,  // with CVE_WINKIT: the context from the caller's table
  CVE_CALLER_REASON = 4,   // with CVE_WINKIT: the reason from the caller's table
};

// Shows the modal error box "Error: %d - Code: %d", context, reason, captioned
// with the file name of `module` (the program's for null). Each text is a
// string number (CVTEXT) or the address of a text; the flags select the
// string table. Always returns 0; shows nothing when no memory is left.
WINKIT_API int CVErrMess(HINSTANCE module, LPCSTR context, LPCSTR reason, UINT flags);

// Winkit's own module handle.
WINKIT_API HINSTANCE CVWinkitModule();

// ---- numeric helpers ---------------------------------------------------------

WINKIT_API int CVIsNAN(double x);
WINKIT_API int CVIsINF(double x);
WINKIT_API int CVMakeFloatNAN(float* x);
WINKIT_API int CVIsPow2(unsigned n);
WINKIT_API int CVNextPow2(unsigned n);
WINKIT_API double CVmax(double a, double b);
WINKIT_API double CVmax(double a, double b, double c);
WINKIT_API double CVmin(double a, double b);
WINKIT_API double CVmin(double a, double b, double c);
WINKIT_API double CVmid(double a, double b, double c);
WINKIT_API int CVsignum(double x);

// ---- files and file dialogs ---------------------------------------------------

// Companion-file kinds of CVGetFileName.
enum : UINT {
  CVF_MODULE = 1,    // full path of the module file
  CVF_FOLDER = 2,    // folder of the module, ending in a separator
  CVF_SETTINGS = 3,  // name.ini, beside the module or in the Windows folder
  CVF_HELP = 4,      // name.hlp
  CVF_MANUAL = 5,    // name.pdf
  CVF_DTD = 6,       // quintar.dtd beside the module
  CVF_XSL = 7,       // quintar.xsl
  CVF_CSS = 8,       // quintar.css
};

// Fills `path` (260 bytes) with a companion file of `module`. Returns a system
// error code: 0 done, 2 not found (kinds 3 to 5: the path beside the module is
// left in `path`), 8 no memory, 13 unknown kind.
WINKIT_API int CVGetFileName(HINSTANCE module, char* path, UINT kind);

// Run the common Open / Save As dialog on the caller's record. TRUE when a
// file was chosen; a dialog failure is shown (21 / 22 with the dialog's error
// text) and gives FALSE, a cancel gives FALSE silently.
WINKIT_API BOOL CVFileOpenDlg(HWND owner, OPENFILENAMEA* dialog, char* file, char* fileTitle);
WINKIT_API BOOL CVFileSaveDlg(HWND owner, OPENFILENAMEA* dialog, char* file, char* fileTitle);

// One complete file dialog from string resources of the owner's module: the
// filter `filterId` (its last character separates the entries) and the title
// `titleId`. Bit 0 of `flags` selects Save As.
WINKIT_API BOOL GetUserFileName(HWND owner, char* file, UINT flags, UINT filterId, UINT titleId);

// Copies `source` (or joins "first+second") into `destination`. Every source
// is opened before the destination is created, and a destination that is a
// source under any name (a link, an alias, another spelling) is refused with
// 19. Returns 0 or the number of the Winkit text that says why not (13, 14,
// 16, 18, 19, 20, 48, 257, 258), after showing it under "Could not copy file!".
WINKIT_API int CVCopyFile(char* source, const char* destination, UINT flags);

// The low 32 bits of the size of an open file.
WINKIT_API DWORD CVFileLength(HANDLE file);

// Reads the next line (with its line end) from the file's position into
// `line` (at most size - 1 bytes); null at the end of the file.
WINKIT_API char* CVlgets(char* line, int size, HANDLE file);

// Converts a path in place into a path of upper-case 8.3 names: 1 done, 0
// when nothing usable is left or the 8.3 form does not fit (the path is then
// unchanged). The 8.3 form can be longer than the text ("ABCDEFGHI" gives
// "ABCDEFGH.I"): `path` must be a path buffer of 260 bytes (MAX_PATH),
// whatever the length of its text.
WINKIT_API int CVMakeValidDosName(char* path);
// The same for a buffer of `size` bytes; a form longer than 259 characters
// never fits.
WINKIT_API int CVMakeValidDosName(char* path, std::size_t size);

// ---- XML element lines --------------------------------------------------------

// One element of an XML document file, as XMLGetOpenCloseTag finds it: the
// range [start, end) holds its content and its closing tag, so a caller
// passes start and end to the parameter readers to search inside it.
struct XmlTagRange {
  long reserved;   // neither read nor written by the XML functions
  long start;      // offset of the first byte after the opening tag
  long end;        // offset of the first byte after the closing tag
  char tag[260];   // the element's name, set by the caller
};

// Writers: append one line at the file's position, indented by `indent`
// blanks and ended by CR LF. Each returns 0, 47 when the line would not fit
// its 260-byte buffer (nothing is written), 48 when fewer bytes were written
// than the line holds, or 257 for a text that cannot be read. Numbers are
// written "%ld" (Bool as 1 or 0) and "%f" (six decimals).
WINKIT_API int WriteString(HANDLE file, const char* text);  // `text` as it is
// Fills `out` with `count` blanks and a NUL.
WINKIT_API void PaddSpaces(char* out, unsigned count);
WINKIT_API int XMLWriteOpenTag(HANDLE file, const char* tag, unsigned indent);   // <tag>
WINKIT_API int XMLWriteCloseTag(HANDLE file, const char* tag, unsigned indent);  // </tag>
// <tag>value</tag>; the value is not escaped.
WINKIT_API int XMLWriteString(HANDLE file, const char* value, const char* tag, unsigned indent);
WINKIT_API int XMLWriteLong(HANDLE file, long value, const char* tag, unsigned indent);
WINKIT_API int XMLWriteBool(HANDLE file, BOOL value, const char* tag, unsigned indent);
WINKIT_API int XMLWriteFloat(HANDLE file, float value, const char* tag, unsigned indent);
// <tag attributes>value</tag>
WINKIT_API int XMLWriteAttribFloat(HANDLE file, float value, const char* tag,
                                   const char* attributes, unsigned indent);

// Readers: find an element by its literal opening tag ("<tag>", or "<tag
// attributes>") in the lines of the file (read 259 bytes at most at a time),
// compared byte for byte. 1 when found and converted, else 0 with the
// output unchanged; the last error is then 0 when the element is not there
// or holds no number, else the error of the file operation that failed.
//
// XMLGetOpenCloseTag: from `start` (a negative start continues from the
// file's position), through the lines that begin before `limit` (no limit
// when it is 0 or less), the element range->tag; the closing tag may be on a
// later line. Fills range->start and range->end.
WINKIT_API int XMLGetOpenCloseTag(HANDLE file, long start, long limit, XmlTagRange* range);
// The parameter readers search the first line from `start` and further lines
// while they begin before `limit` (compared unsigned: 0 searches one line).
// The value follows the opening tag on its line: "%ld" for Long, Int and Bool
// (stored as 1 or 0), "%f" for Float; String takes the text up to the closing
// tag on the same line, which must fit `size` bytes with its NUL.
WINKIT_API int XMLGetParameterLong(HANDLE file, long start, unsigned long limit, long* value,
                                   const char* tag);
WINKIT_API int XMLGetParameterInt(HANDLE file, long start, unsigned long limit, int* value,
                                  const char* tag);
WINKIT_API int XMLGetParameterBool(HANDLE file, long start, unsigned long limit, BOOL* value,
                                   const char* tag);
WINKIT_API int XMLGetParameterFloat(HANDLE file, long start, unsigned long limit, float* value,
                                    const char* tag);
WINKIT_API int XMLGetParameterString(HANDLE file, long start, unsigned long limit, char* value,
                                     std::size_t size, const char* tag);
// With `seek` FALSE the search continues from the file's position instead of
// `start`, so that a run of consecutive elements is read without searching
// from the start each time.
WINKIT_API int XMLGetParameterAttribFloat(HANDLE file, long start, unsigned long limit,
                                          float* value, const char* tag, const char* attributes,
                                          BOOL seek);

// ---- settings files -------------------------------------------------------

WINKIT_API int CVGetIniDatum(HINSTANCE module, UINT datumId, int index, const char* section,
                             float* value, QVHELPINFO* settings, BOOL writeBack);
WINKIT_API BOOL CVGetDefResourceString(HINSTANCE module, UINT datumId, char* name);
WINKIT_API BOOL CVWriteIniDefString(HINSTANCE module, UINT datumId, int index, double value,
                                    int decimals, const char* section, const char* iniFile);
WINKIT_API float CVGetIniFloat(const char* section, const char* key, float defaultValue,
                               const char* iniFile);
WINKIT_API COLORREF CVGetIniRGB(const char* section, const char* key, COLORREF defaultColour,
                                const char* iniFile);
WINKIT_API BOOL CVWriteIniRGB(const char* section, const char* key, COLORREF colour,
                              const char* iniFile);
WINKIT_API BOOL CVWritePrivateInt(const char* iniFile, const char* section, const char* key,
                                  long value);
WINKIT_API BOOL CVWritePrivateDouble(const char* iniFile, const char* section, const char* key,
                                     double value);

// ---- dialog value fields ----------------------------------------------------

// Range flags of the Get and Update functions.
enum : UINT {
  CV_ABOVE_LO = 1,     // v > lo
  CV_AT_LEAST_LO = 2,  // v >= lo (wins over CV_ABOVE_LO)
  CV_AT_MOST_HI = 4,   // v <= hi
  CV_BELOW_HI = 8,     // v < hi (CV_AT_MOST_HI wins)
};

// The record a re-entry prompt works on.
struct StringPack {
  const char* prompt;
  int promptSize;
  char* buffer;
  int bufferSize;
};

WINKIT_API double CVGetDlgDouble(HWND dialog, int control, LPCSTR prompt, double lo, double hi,
                                 UINT flags);
WINKIT_API float CVGetDlgFloat(HWND dialog, int control, LPCSTR prompt, float lo, float hi,
                               UINT flags);
WINKIT_API long CVGetDlgLong(HWND dialog, int control, LPCSTR prompt, long lo, long hi,
                             UINT flags);
WINKIT_API int CVSetDlgDouble(HWND dialog, int control, double value, int decimals);
WINKIT_API int CVSetDlgFloat(HWND dialog, int control, float value, int decimals);
WINKIT_API int CVSetDlgLong(HWND dialog, int control, long value);
WINKIT_API int CVUpdateDlgDouble(HWND dialog, int control, UINT notification, double* value,
                                 UINT promptId, double lo, double hi, UINT flags, int decimals);
WINKIT_API int CVUpdateDlgFloat(HWND dialog, int control, UINT notification, float* value,
                                UINT promptId, float lo, float hi, UINT flags, int decimals);
WINKIT_API int CVUpdateDlgLong(HWND dialog, int control, UINT notification, long* value,
                               UINT promptId, long lo, long hi, UINT flags);

// Fixed-point text of `value` with `decimals` digits into `text` (80 bytes);
// null when `text` is not writable or the text does not fit.
WINKIT_API char* CVFloatToString(double value, char* text, int decimals);

// Asks again for a refused value (the "WARNING !!" dialog) until the user
// confirms one; `request->lParam` points to the StringPack.
WINKIT_API int CVParamError(MSG* request);

// Centres a window on the primary screen.
WINKIT_API BOOL CVCenterDialog(HWND window);

// ---- range checks shared by the field functions ---------------------------

// Whether `v` passes the range flags; a comparison with NaN fails.
WINKIT_API bool CVInRange(double v, double lo, double hi, UINT flags);
WINKIT_API bool CVInRangeLong(long v, long lo, long hi, UINT flags);
// The value of a field's text: strtod, an empty text 0.
WINKIT_API double CVParseDouble(const char* text);
// The value of a long field's text: atol, times 1024 after a final K or k.
WINKIT_API long CVParseLong(char* text);

// ---- PDF help, About box, pointer store and platform tests ----------------

// Opens the PDF manual `file` at the named destination `destination` (null
// or empty: at its start) in the viewer the system associates with it:
// Adobe Acrobat or Reader through DDE, PDF-XChange Viewer and Sumatra PDF
// through their command lines, any other viewer with the file alone. The
// native build hands the file to the desktop's opener (xdg-open). Returns 0
// when the request was handed over; otherwise shows "Cannot display desired
// PDF file!" with the reason and returns its Winkit text number: 257 for a
// text that cannot be read, 18 for an empty name, 43 for a name that does
// not end in ".pdf", ".fdf" or ".xfdf", 49 for a missing file and 44 when
// there is no viewer. What the viewer does with the request is not examined.
WINKIT_API int DisplayPDFHelp(const char* file, const char* destination);

// The About box request, filled by the program. The owner window's module
// supplies the dialog template, the version block and the extra text; a
// control identifier of 0 leaves its item out. The template's OK button has
// the identifier 1 and the icon style. On 64-bit Windows the owner takes 8
// bytes and the record 48 (40 in a 32-bit build).
struct ABOUTINFO {
  HWND owner;
  UINT templateId;      // low 16 bits: the template in the owner's module
  int descriptionCtl;   // FileDescription of the version block
  int legalCtl;         // LegalCopyright
  int versionCtl;       // FileVersion
  int textCtl;          // the extra text ...
  UINT textId;          // ... string textId of the owner's module
  int systemCtl;        // "Windows  NT, Intel 586 " and the like
  int memoryCtl;        // "1024K"
  int resourcesCtl;     // 100 minus the memory load, "63%"
};

// Runs the About box modally and returns the dialog's result (0 after OK);
// a record that cannot be read shows "Call with invalid argument!" /
// "Invalid data pointer!" and gives 0. The native build writes the texts
// of the program's version block and the system on standard output.
WINKIT_API int ShowAbout(ABOUTINFO* about);

// A pointer kept in the two window properties "nameHI" and "nameLO" (the
// name cut to 39 characters; none for a null name). TRUE when stored;
// errors show "Could not store or retrieve Pointer!" with the reason.
WINKIT_API BOOL CVTuckPointer(HWND window, const char* name, void* pointer);
// The stored pointer; null with "Requested property not present!" when
// there is none (a stored null pointer reads as none).
WINKIT_API void* CVGetPointer(HWND window, const char* name);
// Removes both properties; FALSE only for a handle that is not a window.
WINKIT_API BOOL CVRemovePointer(HWND window, const char* name);

// Non-zero on that platform of Windows (NT, 95/98/Me, Win32s); 0 when the
// version cannot be read, and always 0 in the native build.
WINKIT_API int IsWindowsNT();
WINKIT_API int IsWindows9x();
WINKIT_API int IsWindows3x();

// ---- message window and progress gauge ------------------------------------

// The gauge record, owned by the caller and shared with the gauge window for
// its whole life.
struct GAUGEINFO {
  HWND owner;          // disabled while the gauge runs
  BOOL cancelled;      // 0 when the gauge opens, 1 once it is cancelled
  int percent;         // progress shown; above 100 shows as 100
  const char* title;   // caption, or null for "Gauge"
  const char* text;    // text above the bar, or null
  RECT bar;            // the bar in the gauge's client coordinates (filled by the gauge)
  MSG msg;             // work area of CVPumpGaugeMessages
};

// Commands of the gauge (the first parameter's low word) and of the message
// window.
enum : UINT {
  CV_GAUGE_CANCEL = 2,    // cancel: `cancelled` 1, the owner enabled, the gauge destroyed
  CV_GAUGE_PERCENT = 100, // the high word is the new percentage
  CV_GAUGE_TEXT = 888,    // show `text` again
  CV_MESSAGE_TEXT = 888,  // message window: the second parameter is the new text
};

// A modeless window that shows a text while the program works (the caller
// fills its text control 888); closed with CVCloseMessageBox. The native
// build writes the caption as a line on standard error and returns null.
WINKIT_API HWND CVCreateMessageBox(HWND owner, LPCSTR caption, LPARAM extra);
WINKIT_API INT_PTR CALLBACK CVMessageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Destroys the message window if it is one still; always 1.
WINKIT_API int CVCloseMessageBox(HWND window);

// A modeless progress gauge with a Cancel button for the record, or null
// for a record that cannot be written or an owner that is not a window. The
// native build ignores the owner and draws a progress line on standard
// error, which the user cannot cancel.
WINKIT_API HWND CVGetGauge(GAUGEINFO* gauge);
WINKIT_API INT_PTR CALLBACK CVGaugeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Handles the messages waiting in the thread's queue, so that the Cancel
// button works during a long computation; always 1.
WINKIT_API int CVPumpGaugeMessages(HWND gauge);
