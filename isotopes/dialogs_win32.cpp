// The nuclear-properties dialogs: the isotope table ("Nuclear Properties"),
// the periodic system and the dipolar coupling calculator, from Isotopia's
// templates 1 to 3.
//
// Decisions of this implementation:
// - The table's rows and its header are drawn in the system's fixed-pitch
//   ANSI font. When that font is too wide for a row to fit the table's
//   width, the dialog grows to fit it as it opens (and the buttons at its
//   right edge move with it), so that no column is cut off; it is then
//   centred. The header starts where the table's text starts, so that its
//   titles stand over their columns.
// - Enter takes the value being edited: the field (table, periodic system)
//   or the distance (calculator) is read and checked as if it had been
//   left, and its changed flag is cleared so that leaving it afterwards
//   does not ask again.
// - Help opens the manual only for a help record that can be read whole
//   and whose path is not empty; the periodic system has no Help button.
// - Button icons are loaded as the dialog's own images at the size that
//   fits the button (16 or 32 pixels) and destroyed when it closes.
// - Copy puts the calculator's constant on the clipboard through the hidden
//   field's own copy command, so the clipboard gets the text as shown.
// - When a program or test has replaced the platform's value-entry service,
//   the dialogs ask through that service instead of showing themselves.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "isotopes/nuclear.h"
#include "resources/isotopia/isotopia_res.h"
#include "winutil/platform/module_entry.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace {

const char* const kTableHelp = "WH:NUCLPROP";
const char* const kRDDHelp = "WH:CALCD";

// The manual of a help record, or null when there is none.
const char* manualOf(const QVHELPINFO* help) {
  if (!help || !plat::isReadable(help, sizeof *help)) return nullptr;
  if (strnlen(help->path, sizeof help->path) >= sizeof help->path || !help->path[0]) return nullptr;
  return help->path;
}

void setText(HWND dlg, int control, unsigned id) {
  const std::string text = iso::text(id);
  if (control)
    SetDlgItemTextA(dlg, control, text.c_str());
  else
    SetWindowTextA(dlg, text.c_str());
}

// The icon `id` at the size that fits `button`, set as its image.
HICON putIcon(HWND dlg, int button, int id) {
  HWND b = GetDlgItem(dlg, button);
  if (!b) return nullptr;
  RECT r{};
  GetClientRect(b, &r);
  const int room = std::min(r.right - r.left, r.bottom - r.top) - 4;
  const int size = room >= 32 ? 32 : 16;
  auto icon =
      static_cast<HICON>(LoadImageA(ThisModule(), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, 0));
  SendMessageA(b, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
  return icon;
}

void destroyIcons(std::vector<HICON>& icons) {
  for (HICON icon : icons)
    if (icon) DestroyIcon(icon);
  icons.clear();
}

// Reads a field that Enter confirmed: checked (asked again while refused)
// and marked unchanged.
float confirmField(HWND dlg, int control, unsigned promptId) {
  const std::string prompt = iso::text(promptId);
  float v = CVGetDlgFloat(dlg, control, prompt.c_str(), 0, 0, CV_ABOVE_LO);
  SendDlgItemMessageA(dlg, control, EM_SETMODIFY, FALSE, 0);
  return v;
}

// Moves a control by dx, dy and widens it by dw.
void shift(HWND dlg, HWND control, int dx, int dy, int dw) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  MoveWindow(control, r.left + dx, r.top + dy, r.right - r.left + dw, r.bottom - r.top, FALSE);
}

// ---- Nuclear Properties ---------------------------------------------------------

struct TableRecord {
  short z;
  float field;
  QVHELPINFO* help;
  int sort;
  std::vector<char> text;  // the table's text, kept while the dialog lives
  std::vector<HICON> icons;
};

void fillTable(HWND dlg, TableRecord* q) {
  if (q->text.empty()) return;
  NucleiTableText(q->sort, q->field, q->text.data(), static_cast<int>(q->text.size()));
  SetDlgItemTextA(dlg, IDC_TABLE_TEXT, q->text.data());
}

// Widens the dialog when the fixed-pitch rows do not fit the table.
void fitTable(HWND dlg, HFONT font) {
  HWND edit = GetDlgItem(dlg, IDC_TABLE_TEXT);
  HDC dc = GetDC(edit);
  HGDIOBJ old = SelectObject(dc, font);
  const std::string header = iso::text(iso::kTextTableHeader);
  const std::string widest(std::max<std::size_t>(header.size(), ISO_TABLE_ROW_MAX - 2) + 1, 'M');
  SIZE need{};
  GetTextExtentPoint32A(dc, widest.c_str(), static_cast<int>(widest.size()), &need);
  SelectObject(dc, old);
  ReleaseDC(edit, dc);
  const LRESULT margins = SendMessageA(edit, EM_GETMARGINS, 0, 0);
  RECT client{};
  GetClientRect(edit, &client);
  const int room = client.right - LOWORD(margins) - HIWORD(margins);
  const int grow = need.cx - room;
  if (grow <= 0) return;
  RECT r{};
  GetWindowRect(dlg, &r);
  MoveWindow(dlg, r.left, r.top, r.right - r.left + grow, r.bottom - r.top, FALSE);
  for (int id : {IDC_TABLE_HEADER, IDC_TABLE_TEXT}) shift(dlg, GetDlgItem(dlg, id), 0, 0, grow);
  for (int id : {IDC_ISO_HELP, IDC_ISO_QUIT}) shift(dlg, GetDlgItem(dlg, id), grow, 0, 0);
  // The separating line spans the dialog.
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (GetDlgCtrlID(c) == -1 || GetDlgCtrlID(c) == 0xFFFF) shift(dlg, c, 0, 0, grow);
}

// Puts the header's text straight above the table's columns: at the left
// edge of the table's text, inside its frame and margin.
void alignHeader(HWND dlg) {
  HWND edit = GetDlgItem(dlg, IDC_TABLE_TEXT), header = GetDlgItem(dlg, IDC_TABLE_HEADER);
  RECT text{};
  SendMessageA(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&text));
  POINT origin{text.left, 0};
  MapWindowPoints(edit, dlg, &origin, 1);
  RECT r{};
  GetWindowRect(header, &r);
  MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
  MoveWindow(header, origin.x, r.top, r.right - origin.x, r.bottom - r.top, FALSE);
}

// The magnetic field of the table and the periodic system: read on Enter
// (asked again until it is above 0), committed when the edited field loses
// the focus. True when the dialog is to show the new field.
bool fieldCommand(HWND dlg, WPARAM wp, float* field) {
  if (LOWORD(wp) == IDOK) {
    *field = confirmField(dlg, IDC_ISO_FIELD, iso::kTextFieldPrompt);
    return true;
  }
  return CVUpdateDlgFloat(dlg, IDC_ISO_FIELD, HIWORD(wp), field, iso::kTextFieldPrompt, 0, 0,
                          CV_ABOVE_LO, 4) != 0;
}

void openTable(HWND dlg, TableRecord* q) {
  setText(dlg, 0, iso::kTextTableCaption);
  setText(dlg, IDC_TABLE_HEADER, iso::kTextTableHeader);
  auto font = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
  SendDlgItemMessageA(dlg, IDC_TABLE_HEADER, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendDlgItemMessageA(dlg, IDC_TABLE_TEXT, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  fitTable(dlg, font);
  alignHeader(dlg);
  CVCenterDialog(dlg);
  CVSetDlgFloat(dlg, IDC_ISO_FIELD, q->field, 6);
  for (int k = 0; k < ISO_SORTS; ++k) {
    const std::string name = iso::text(iso::kTextSortNames + static_cast<unsigned>(k));
    SendDlgItemMessageA(dlg, IDC_TABLE_SORT, CB_ADDSTRING, 0,
                        reinterpret_cast<LPARAM>(name.c_str()));
  }
  SendDlgItemMessageA(dlg, IDC_TABLE_SORT, CB_SETCURSEL, 0, 0);
  q->sort = 0;
  // The table stays empty when it cannot be loaded.
  if (iso::table()) q->text.assign(ISO_TABLE_TEXT_SIZE, 0);
  fillTable(dlg, q);
  q->icons.push_back(putIcon(dlg, IDC_ISO_HELP, IDI_ISOTOPIA_HELP));
  q->icons.push_back(putIcon(dlg, IDC_ISO_QUIT, IDI_ISOTOPIA_QUIT));
  HWND table = GetDlgItem(dlg, IDC_TABLE_TEXT);
  SetFocus(table);
  SendMessageA(table, EM_SETSEL, 0, 0);
}

INT_PTR CALLBACK tableProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* q = reinterpret_cast<TableRecord*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      openTable(dlg, reinterpret_cast<TableRecord*>(lp));
      return FALSE;  // the focus is on the table
    case WM_COMMAND:
      if (!q) return FALSE;
      switch (LOWORD(wp)) {
        case IDOK:
        case IDC_ISO_FIELD:
          if (fieldCommand(dlg, wp, &q->field)) fillTable(dlg, q);
          return TRUE;
        case IDC_TABLE_SORT:
          if (HIWORD(wp) == CBN_SELCHANGE) {
            LRESULT k = SendDlgItemMessageA(dlg, IDC_TABLE_SORT, CB_GETCURSEL, 0, 0);
            if (k >= 0 && k < ISO_SORTS) q->sort = static_cast<int>(k);
            fillTable(dlg, q);
          }
          return TRUE;
        case IDC_ISO_HELP:
          if (const char* manual = manualOf(q->help)) DisplayPDFHelp(manual, kTableHelp);
          return TRUE;
        case IDC_ISO_QUIT:
          EndDialog(dlg, 1);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (q) {
        destroyIcons(q->icons);
        std::vector<char>().swap(q->text);
      }
      return FALSE;
  }
  return FALSE;
}

// ---- Periodic System of Elements ------------------------------------------------

struct ElementsRecord {
  short z;
  float field;
  QVHELPINFO* help;
  std::vector<HICON> icons;
};

void showElement(HWND dlg, const ElementsRecord* q) {
  const iso::ElementView v = iso::elementView(q->z, q->field);
  for (int i = 0; i < 3; ++i) {
    const bool shown = i < v.isotopes;
    const iso::ElementColumn& c = v.column[i];
    SetDlgItemTextA(dlg, IDC_PSE_LABEL1 + i, shown ? c.label.c_str() : "");
    SetDlgItemTextA(dlg, IDC_PSE_NA1 + i, shown ? c.abundance.c_str() : "");
    SetDlgItemTextA(dlg, IDC_PSE_SPIN1 + i, shown ? c.spin.c_str() : "");
    SetDlgItemTextA(dlg, IDC_PSE_FREQ1 + i, shown ? c.frequency.c_str() : "");
  }
  SetDlgItemTextA(dlg, IDC_PSE_NAME, v.name.c_str());
  SetDlgItemInt(dlg, IDC_PSE_Z, static_cast<UINT>(v.z), FALSE);
}

void openElements(HWND dlg, ElementsRecord* q) {
  setText(dlg, 0, iso::kTextPSECaption);
  CVCenterDialog(dlg);
  CVSetDlgFloat(dlg, IDC_ISO_FIELD, q->field, 6);
  q->icons.push_back(putIcon(dlg, IDC_ISO_QUIT, IDI_ISOTOPIA_QUIT));
  for (int z = 1; z <= iso::kLastElement; ++z)
    q->icons.push_back(putIcon(dlg, IDC_PSE_ELEMENT0 + z, IDI_ISOTOPIA_ELEMENT0 + z));
  showElement(dlg, q);
}

INT_PTR CALLBACK elementsProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* q = reinterpret_cast<ElementsRecord*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      openElements(dlg, reinterpret_cast<ElementsRecord*>(lp));
      return TRUE;
    case WM_COMMAND: {
      if (!q) return FALSE;
      const int id = LOWORD(wp);
      if (id > IDC_PSE_ELEMENT0 && id <= IDC_PSE_ELEMENT0 + iso::kLastElement) {
        q->z = static_cast<short>(id - IDC_PSE_ELEMENT0);
        showElement(dlg, q);
        return TRUE;
      }
      switch (id) {
        case IDOK:
        case IDC_ISO_FIELD:
          if (fieldCommand(dlg, wp, &q->field)) showElement(dlg, q);
          return TRUE;
        case IDC_ISO_QUIT:
          EndDialog(dlg, 1);
          return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      if (q) destroyIcons(q->icons);
      return FALSE;
  }
  return FALSE;
}

// ---- Calculate Dipolar Coupling Constant ----------------------------------------

struct CouplingRecord {
  QVHELPINFO* help;
  float distance;
  std::vector<HICON> icons;
};

unsigned selected(HWND dlg, int list) {
  LRESULT k = SendDlgItemMessageA(dlg, list, CB_GETCURSEL, 0, 0);
  return k < 0 ? 1u : static_cast<unsigned>(k) + 1;  // the lists leave out "NONE"
}

void compute(HWND dlg, CouplingRecord* q) {
  const std::string prompt = iso::text(iso::kTextDistancePrompt);
  q->distance = CVGetDlgFloat(dlg, IDC_RDD_DISTANCE, prompt.c_str(), 0, 0, CV_ABOVE_LO);
  const std::string d = iso::constantText(selected(dlg, IDC_RDD_NUCLEUS1),
                                          selected(dlg, IDC_RDD_NUCLEUS2), q->distance);
  SetDlgItemTextA(dlg, IDC_RDD_CONSTANT, d.c_str());
  SetDlgItemTextA(dlg, IDC_RDD_CONSTANT_COPY, d.c_str());
}

void openCoupling(HWND dlg, CouplingRecord* q) {
  setText(dlg, 0, iso::kTextRDDCaption);
  CVCenterDialog(dlg);
  for (int list : {IDC_RDD_NUCLEUS1, IDC_RDD_NUCLEUS2}) {
    InitNucleiListLabels(dlg, list, ISO_ALL_BUT_NONE);
    SendDlgItemMessageA(dlg, list, CB_SETCURSEL, 0, 0);
  }
  CVSetDlgFloat(dlg, IDC_RDD_DISTANCE, 1.0f, 3);
  q->icons.push_back(putIcon(dlg, IDC_RDD_COPY, IDI_ISOTOPIA_COPY));
  q->icons.push_back(putIcon(dlg, IDC_ISO_HELP, IDI_ISOTOPIA_HELP));
  q->icons.push_back(putIcon(dlg, IDC_RDD_QUIT, IDI_ISOTOPIA_QUIT));
  compute(dlg, q);
}

INT_PTR CALLBACK couplingProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  auto* q = reinterpret_cast<CouplingRecord*>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dlg, DWLP_USER, lp);
      openCoupling(dlg, reinterpret_cast<CouplingRecord*>(lp));
      return TRUE;
    case WM_COMMAND:
      if (!q) return FALSE;
      switch (LOWORD(wp)) {
        case IDC_RDD_NUCLEUS1:
        case IDC_RDD_NUCLEUS2:
          if (HIWORD(wp) == CBN_SELCHANGE) compute(dlg, q);
          return TRUE;
        case IDOK:
          compute(dlg, q);
          SendDlgItemMessageA(dlg, IDC_RDD_DISTANCE, EM_SETMODIFY, FALSE, 0);
          return TRUE;
        case IDC_RDD_DISTANCE:
          if (CVUpdateDlgFloat(dlg, IDC_RDD_DISTANCE, HIWORD(wp), &q->distance,
                               iso::kTextDistancePrompt, 0, 0, CV_ABOVE_LO, 3))
            compute(dlg, q);
          return TRUE;
        case IDC_RDD_COPY: {
          HWND copy = GetDlgItem(dlg, IDC_RDD_CONSTANT_COPY);
          SendMessageA(copy, EM_SETSEL, 0, -1);
          SendMessageA(copy, WM_COPY, 0, 0);
          return TRUE;
        }
        case IDC_ISO_HELP:
          if (const char* manual = manualOf(q->help)) DisplayPDFHelp(manual, kRDDHelp);
          return TRUE;
        case IDC_RDD_QUIT:
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
      }
      return FALSE;
    case WM_DESTROY:
      if (q) destroyIcons(q->icons);
      return FALSE;
  }
  return FALSE;
}

}  // namespace

int NucleiTable(float field, QVHELPINFO* help, HWND owner) {
  if (iso::serviceReplaced()) return iso::nucleiTableByService(owner, field);
  TableRecord q{1, iso::usableField(field), help, 0, {}, {}};
  DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_NUCLEI_TABLE), owner, tableProc,
                  reinterpret_cast<LPARAM>(&q));
  return 1;
}

int PSE(float field, QVHELPINFO* help, HWND owner) {
  if (iso::serviceReplaced()) return iso::pseByService(owner, field);
  ElementsRecord q{1, iso::usableField(field), help, {}};
  DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_PSE), owner, elementsProc,
                  reinterpret_cast<LPARAM>(&q));
  return 1;
}

int CalculateRDD(QVHELPINFO* help, HWND owner) {
  if (iso::serviceReplaced()) return iso::rddByService(owner);
  CouplingRecord q{help, 1.0f, {}};
  return static_cast<int>(DialogBoxParamA(ThisModule(), MAKEINTRESOURCEA(IDD_CALCULATE_RDD), owner,
                                          couplingProc, reinterpret_cast<LPARAM>(&q)));
}
