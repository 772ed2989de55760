// Scanning pieces that Convera's readers share beyond the exported lookups:
// label normalisation, the JCAMP-DX labelled-record lookup and label-line
// seeking in text files. They are exported only so that the tests and fuzz
// targets can reach them; they are no part of Convera's interface.
#pragma once

#include "convera_export.h"
#include "winutil/platform/wintypes.h"

namespace cv {

// Upper case, then every blank, minus sign, slash, backslash, underscore,
// tab, carriage return and line feed removed, in place: "##.ACQUISITION
// MODE=" becomes "##.ACQUISITIONMODE=", "NMR FID" becomes "NMRFID".
CONVERA_API void normaliseLabel(char* text);

// The value of the first labelled record "##LABEL=" of an open file whose
// normalised label starts with the normalised "##label=": the file is
// rewound and read line by line (199 characters per read); the blanks after
// the "=" are skipped and the rest of the line, its line break included, goes
// into `dest` (at most capacity - 1 characters, terminated). False when no
// record matches, the label is longer than 54 characters or an argument is
// unusable; `dest` is then an empty text when it is writable.
CONVERA_API bool findJcampLabel(HANDLE file, const char* label, char* dest, int capacity);
// The same with the label text of Convera's table entry `labelId`; false
// when the table has no such text.
CONVERA_API bool findJcampRecord(HANDLE file, int labelId, char* dest, int capacity);

// The outcome of a labelled-record lookup: found, not in the file, or the
// file could not be positioned, sized or read (the last error tells why).
enum class Lookup { Found, Missing, Failed };
// findJcampRecord that tells a file it could not read from a missing record.
// After Found the file is positioned after the record; a lookup that cannot
// leave it there has Failed.
CONVERA_API Lookup lookupJcampRecord(HANDLE file, int labelId, char* dest, int capacity);

// The size of the line area of seekLabelLine.
constexpr int kLabelLineSize = 80;

// Rewinds the file and reads lines of at most 79 characters into `line`
// (kLabelLineSize bytes) until the n-th line (n from 1) that contains `label`
// (case-sensitive). Found leaves that line in `line` and the file after it;
// otherwise `line` is an empty text. Missing when no such line is there (or
// an argument is unusable), Failed when the file could not be positioned,
// sized or read, or left after the line (the last error tells why).
CONVERA_API Lookup lookupLabelLine(HANDLE file, const char* label, int n, char* line);
// The same as a status: 0 found, 118 ("Premature end of data file
// encoutered!") when no such line is there, the system's error (4096 + the
// last error, 258 for want of memory) when the file could not be read.
CONVERA_API int seekLabelLine(HANDLE file, const char* label, int n, char* line);

}  // namespace cv
