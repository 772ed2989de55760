// Drafton's plot layouts: the records that shape a plot (page position and
// size, window limits, thinning, pen and line style, axis and labels, logo
// and text block) and their sections in settings files.
//
// A layout is kept in a settings file as one section ("SINGLE" or
// "MULTIPLE") of key=value lines, one key per field named below. The trace
// pen and the axis pen share the key "pen": saving writes the trace pen and
// then the axis pen under it, so the file holds the axis pen, and loading
// gives both pens that value. Loading limits both pens to 1 to 12.
#pragma once

#include "winutil/platform/wintypes.h"

// Output dialects (PLOTLAYOUT::outputformat).
enum : int {
  PLOT_HPGL = 0,
  PLOT_POSTSCRIPT = 1,
  PLOT_WMF = 2,  // offered by the dialog, never written
};

// Axis units (AXISPAR::units).
enum : int { UNITS_PPM = 0, UNITS_HZ = 1, UNITS_S = 2, UNITS_PTS = 3 };

// Line styles (TRACEPAR::linestyle): 0 solid, 1 to 6 dash patterns, 7 a
// circle at every plotted point.
enum : int { STYLE_SOLID = 0, STYLE_CIRCLES = 7 };

// Pens of the trace and the axis.
enum : int { PEN_FIRST = 1, PEN_LAST = 12 };

constexpr int kLayoutName = 260;    // a name: up to 259 characters
constexpr int kLayoutLegend = 40;   // the legend: up to 39 characters

// The file, dialect, page placement and decorations of a plot.
struct PLOTLAYOUT {
  int hpgliw;        // HPGL header with "IW;"
  int rotate;        // rotate the plot by 90 degrees
  int absolute;      // absolute intensity mode
  int append;        // append to an existing output file
  int updatef1f2;    // plot the whole spectrum, scale the axis to it
  int outputformat;  // PLOT_HPGL, PLOT_POSTSCRIPT, PLOT_WMF
  int speed;         // HPGL plot speed; PostScript line width in half-points
  float OX, OY;      // lengths in cm of the multiple-spectra layout
  float logox, logoy, logoheight;   // logo position and height in cm
  float textx, texty, textsize;     // first text line and character height in cm
  char reference[kLayoutName];      // reference spectrum (multiple spectra); no key
  char outputpath[kLayoutName];     // output file name
  char layoutfile[kLayoutName];     // settings file last loaded from or saved to; no key
  char textpath[kLayoutName];       // text file of the text block
};

// The trace: pen, style, thinning, clipping, window and page box.
struct TRACEPAR {
  int maxyaction;  // above the upper limit: 0 lift pen, 1 straight line
  int pen;         // 1 to 12
  int linestyle;   // 0 to 7
  int spacing;     // pattern length in percent
  int skipmode;    // 0 skip, 1 average, 2 absmax
  int cyscaling;   // 0 highest peak, 1 highest peak between cyf1 and cyf2
  int skippoints;  // points skipped between plotted points
  float radius;    // circle radius in cm (style 7)
  float F1, F2;    // window limits in axis units (left, right)
  float xoffset, yoffset;  // left edge and base line in cm
  float CX;        // plot width in cm
  float CY;        // height of the intensity range in cm
  float cyf1, cyf2;  // range of cyscaling 1
  float MAXY;      // upper plot limit above the base line in cm
};

// The axis under the trace.
struct AXISPAR {
  int suppress;        // 1: no axis
  int units;           // UNITS_PPM, UNITS_HZ, UNITS_S, UNITS_PTS
  int pen;             // 1 to 12
  int decimals;        // decimal places of the labels
  int labelincrement;  // a labelled major tick every this many ticks
  float divisor;       // label values are divided by it
  float axisyoffset;   // axis line relative to the base line in cm
  float ticklength;    // minor tick length in cm; negative points down
  float scaling;       // major tick length as a multiple of ticklength
  float tickincrement; // tick spacing in axis units
  float labelheight;   // character height of labels and legend in cm
  char legend[kLayoutLegend];
};

// One layout; `spectrum` (key "lastpath") is used by the single layout only.
struct LAYOUT {
  PLOTLAYOUT plot;
  TRACEPAR trace;
  AXISPAR axis;
  char spectrum[kLayoutName];
};

// The layouts of the program's state: the single layout that the dialog
// edits, the multiple-spectra layout read at start-up, and the working copy
// that each plot job takes of the single layout.
struct PLOTSTATE {
  LAYOUT single;
  LAYOUT multiple;
  LAYOUT work;
};

// Layout sections of LoadLayout.
enum : int { LAYOUT_SINGLE = 0, LAYOUT_MULTIPLE = 1 };

// Data resources of the program's "GENERAL" settings (INIDATUM records):
// "portable" (default 0) and "digits", the decimal places with which dialogs
// show real values (default 3).
enum : UINT { DATUM_PORTABLE = 2, DATUM_DIGITS = 3 };

// String numbers of the settings sections.
enum : UINT { TEXT_SECTION_SINGLE = 200, TEXT_SECTION_MULTIPLE = 201, TEXT_SECTION_GENERAL = 202 };

// String numbers of the layout's settings keys (the key names of the
// program's string table), in the order of the table of LayoutFields.
enum LayoutKey : UINT {
  KEY_LASTPATH = 210,
  KEY_OUTPUTPATH,
  KEY_APPEND,
  KEY_ROTATE,
  KEY_LOGOX,
  KEY_LOGOY,
  KEY_LOGOHEIGHT,
  KEY_TEXTX,
  KEY_TEXTY,
  KEY_TEXTSIZE,
  KEY_TEXTPATH,
  KEY_OUTPUTFORMAT,
  KEY_HPGLIW,
  KEY_ABSOLUTE,
  KEY_SPEED,
  KEY_UPDATEF1F2,
  KEY_OX,
  KEY_OY,
  KEY_MAXYACTION,
  KEY_PEN,  // the trace pen and the axis pen
  KEY_LINESTYLE,
  KEY_SPACING,
  KEY_F1,
  KEY_F2,
  KEY_XOFFSET,
  KEY_YOFFSET,
  KEY_CX,
  KEY_CY,
  KEY_CYF1,
  KEY_CYF2,
  KEY_CYSCALING,
  KEY_MAXY,
  KEY_SKIPPOINTS,
  KEY_SKIPMODE,
  KEY_RADIUS,
  KEY_SUPPRESS,
  KEY_UNITS,
  KEY_DECIMALS,
  KEY_AXISYOFFSET,
  KEY_TICKLENGTH,
  KEY_SCALING,
  KEY_TICKINCREMENT,
  KEY_LABELINCREMENT,
  KEY_DIVISOR,
  KEY_LABELHEIGHT,
  KEY_LEGEND,
};

// How a layout field is kept in a settings file.
enum LayoutFieldKind : int {
  FIELD_INTEGER,  // int, decimal text
  FIELD_PEN,      // int, decimal text; limited to 1 to 12 when loaded
  FIELD_WHOLE,    // int written as a real and truncated when loaded (labelincrement)
  FIELD_REAL,     // float, "%g"
  FIELD_NAME,     // text of up to 259 characters (kLayoutName bytes)
  FIELD_LEGEND,   // text of up to 39 characters (kLayoutLegend bytes)
};

// Where a field is loaded from and whether it is saved (LAYOUTFIELD::use).
enum : int { FIELD_IN_SINGLE = 1, FIELD_IN_MULTIPLE = 2, FIELD_SAVED = 4 };

// One keyed field of a layout.
struct LAYOUTFIELD {
  LayoutKey key;
  LayoutFieldKind kind;
  int use;                   // FIELD_IN_SINGLE, FIELD_IN_MULTIPLE, FIELD_SAVED
  void* (*at)(LAYOUT& layout);  // the field in `layout`: an int, a float or a text
};

// The keyed fields of a layout, the one list that LoadLayout and SaveLayout
// go through, in the order of saving: "lastpath" first, "OX" and "OY" (of
// the multiple-spectra layout, never saved) after "updatef1f2", and the key
// "pen" twice, for the trace pen and then the axis pen. `*count` receives
// the number of entries.
const LAYOUTFIELD* LayoutFields(int* count);

// Sets every field to its default: the values a file without the section
// gives, empty names and the legend "[ppm]".
void SetLayoutDefaults(LAYOUT* layout);

// Reads section "SINGLE" (which = LAYOUT_SINGLE, with the spectrum file name)
// or "MULTIPLE" (LAYOUT_MULTIPLE, with OX and OY) of `file` into `layout`.
// Missing files and keys give the defaults; the reference spectrum keeps its
// value and the layout file field becomes `file`. Returns 1; 0 without
// touching the layout when `layout` is null, `which` is neither section, or
// `file` is null or longer than 259 characters.
int LoadLayout(const char* file, LAYOUT* layout, int which);

// Writes `single` as section "SINGLE" of `file`; keys the file already
// holds keep their place. The layout file field becomes `file`. Returns 1
// whether or not the writes succeed; 0 with nothing written when `single` is
// null or `file` is null, empty or longer than 259 characters.
int SaveLayout(LAYOUT* single, const char* file);
