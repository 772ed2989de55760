// Convera: NMR data files. Format detection, the parameter and intensity
// readers of every supported format, the parameter-file scanners they share,
// spectra inside XML documents, and the names of data files and their
// companions.
//
// Reading a data set: NMRCheckFormat, SPECINFO::SetFormat with its result,
// NMRGetParameters, allocation of the buffers from SI (and DF_FID /
// DF_COMPLEX for the imaginary buffer), NMRReadSpectrum. The dispatchers
// report a failure once, in the error box, and return 0; the per-format
// routines return a status (0 success, else the number of a Convera message,
// 256 to 258 for Winkit's common reasons, 4096 + a system error code) and
// report nothing themselves.
#pragma once

#include "convera_export.h"
#include "datafiles/specinfo.h"
#include "winutil/winkit.h"

// Convera's module handle.
CONVERA_API HINSTANCE ConveraModule();

// ---- detection and dispatch ------------------------------------------------

// The fileformat of the file, 0 when no format matches, -1 (after a report)
// when `path` is not a readable string.
CONVERA_API int NMRCheckFormat(const char* path);
// Fills `info` for the format stored in it: 1 done, 0 after a report.
CONVERA_API int NMRGetParameters(HWND owner, const char* path, SPECINFO* info);
// Reads the intensities into the caller's buffers (SI(1) floats each, or
// SI(1) x SI(2) for a 2D FID; `imag` may be null): 1 done, 0 after a report.
CONVERA_API int NMRReadSpectrum(const char* path, SPECINFO* info, float* real, float* imag);
// The output kinds of NMRSaveSpectrum (the entries of the output filter).
enum outfile : unsigned {
  OF_WINNMR = 1,   // WinNMR file group: B.aqs, B.fqs, B.dis and B.fid or B.1r / B.1i (floats)
  OF_TOPSPIN = 2,  // TopSpin directory tree (32-bit integers)
  OF_QUINTAR = 3,  // Quintar ".dat" text file
  OF_ASCII = 4,    // WinNMR ASCII export (NMRSaveASCII)
  OF_JCAMP = 5,    // JCAMP-DX 5.01 spectrum, XYDATA in DIFDUP form (NMRSaveJCAMP)
};

// Writes dimension 1 of a data set, the parameters from `info` and the
// intensities from the caller's buffers (SI(1) floats each; for an FID,
// DF_FID in DataFormat, both buffers are needed): 1 done, 0 after a report
// under "Cannot write spectrum!", and 0 without a report for a kind outside
// 1 to 5. A failed save leaves the files it would have replaced as they were.
CONVERA_API int NMRSaveSpectrum(const char* path, unsigned kind, SPECINFO* info, float* real,
                                float* imag);
// Writes the real part of a one-dimensional spectrum (SI(1) values of
// `real`) as a JCAMP-DX 5.01 file, XYDATA in DIFDUP form; `imag` is not
// used and an FID is refused. 1 done, 0 after a report.
CONVERA_API int NMRSaveJCAMP(const char* path, SPECINFO* info, float* real, float* imag);
// Writes a one-dimensional spectrum or FID (SI(1) values of each buffer; an
// FID needs both, a spectrum's `imag` may be null) as a WinNMR ASCII export.
// 1 done, 0 after a report.
CONVERA_API int NMRSaveASCII(const char* path, SPECINFO* info, float* real, float* imag);
// The DataFormat bits of a data file's name (".fid", "1r", "rr", ...).
CONVERA_API unsigned GetExtensionType(const char* path);

// Format tests: 1 when the file is of the format.
CONVERA_API int NMRIsGenericWinNMR(const char* path);
CONVERA_API int NMRIsUnixWinNMR(const char* path);
CONVERA_API int NMRIsXWinNMR(const char* path);
CONVERA_API int NMRIsJCAMP(const char* path);
CONVERA_API int NMRIsASCIIWinNMR(const char* path);
CONVERA_API int NMRIsSpinsight(const char* path);
CONVERA_API int NMRIsSimpson(const char* path);
CONVERA_API int NMRIsQuintar(const char* path);
CONVERA_API int NMRIsVNMR(const char* path);

// ---- per-format readers (statuses) ------------------------------------------

CONVERA_API int NMRGetParGenWinNMR(const char* path, SPECINFO* info);
CONVERA_API int NMRGetParUnixWinNMR(const char* path, SPECINFO* info);
CONVERA_API int NMRGetParASCIIWinNMR(HWND owner, const char* path, SPECINFO* info);
CONVERA_API int NMRGetParXWinNMR(const char* path, SPECINFO* info);
CONVERA_API int NMRGetParJCAMP(const char* path, SPECINFO* info);
CONVERA_API int NMRGetParSpinsight(const char* path, SPECINFO* info);
CONVERA_API int NMRGetParQuintar(const char* path, SPECINFO* info);
CONVERA_API int NMRGetParSimpson(HWND owner, const char* path, SPECINFO* info);
CONVERA_API int NMRGetParVNMR(const char* path, SPECINFO* info);

CONVERA_API int NMRReadWinNMR(const char* path, SPECINFO* info, float* real, float* imag);
CONVERA_API int NMRReadWinNMRASCII(const char* path, SPECINFO* info, float* real, float* imag);
CONVERA_API int NMRReadXWinNMR(const char* path, SPECINFO* info, float* real, float* imag);
CONVERA_API int NMRReadJCAMP(const char* path, SPECINFO* info, float* real, float* imag);
CONVERA_API int NMRReadSpinsight(const char* path, SPECINFO* info, float* real, float* imag);
CONVERA_API int NMRReadSimpson(const char* path, SPECINFO* info, float* real, float* imag);
CONVERA_API int NMRReadVNMR(const char* path, SPECINFO* info, float* real, float* imag);
CONVERA_API int NMRReadQuintar(const char* path, SPECINFO* info, float* real);

// The whole matrix of 2D processed data, after NMRGetParameters: SI(2) rows
// (F1, the indirect dimension, from proc2s) of SI(1) values (F2, from procs)
// into `matrix`, row after row, the first row and column at the limits F1
// of their dimensions. The file's submatrices (XDIM of both dimensions) are
// put back into rows; the values are multiplied by the scale factor
// 2^NC_proc (do not apply GetNC(2) again). `count` is the number of floats
// `matrix` holds, at least SI(1) x SI(2). NMRReadXWinNMRMatrix reads the
// named file of a TopSpin / XWinNMR tree (2rr, 2ii, rr, ii ...) and returns
// a status: 1151 not 2D processed data, 1152 an XDIM that is not a divisor
// of SI between 1 and SI, 115 sizes of more than 2^28 points, 132 a buffer
// too small, 118 a file shorter than the matrix, 126 a value that is no
// number. NMRReadMatrix dispatches by the format of `info`: 1 done, 0 after
// a report (104 for a format without 2D processed data).
CONVERA_API int NMRReadXWinNMRMatrix(const char* path, SPECINFO* info, float* matrix, long count);
CONVERA_API int NMRReadMatrix(const char* path, SPECINFO* info, float* matrix, long count);

// Bruker-style acquisition and processing parameter files (acqus / procs,
// and the ".aqs" / ".fqs" files of Unix-type WinNMR) into one dimension.
// ReadUXFQSParas must follow ReadUXAQSParas for the same record.
CONVERA_API int ReadUXAQSParas(const char* path, NMRDIMENSION* dim);
CONVERA_API int ReadUXFQSParas(const char* path, NMRDIMENSION* dim);

// JCAMP-DX: one XY block from the file's position after its ##XYDATA=
// record into `y`, and one token of an ordinate line.
CONVERA_API unsigned Jcamp_evalXYBlock(HANDLE file, float* y, float firstX, float lastX,
                                       long nPoints, float xFactor, float yFactor,
                                       long firstIndex, char step);
CONVERA_API char* nxval(char* text, double* value, long* count, int compressed);

// ---- parameter-file scanning --------------------------------------------------

// The whole file in a new zero-terminated buffer (the handle is closed in
// every case); null when the file is empty or memory cannot be had. Release
// it with NMRFreeBuffer.
CONVERA_API char* NMRAllocRead(HANDLE file, long* length);
CONVERA_API void NMRFreeBuffer(char* buffer);
// One line of `buf` into `out` without its line feed; the number of
// characters copied, 1 when none.
CONVERA_API long GetLine(char* out, long outSize, const char* buf, long remaining);
// The first line beginning with `key`: a pointer just after the key, or null.
CONVERA_API const char* Search(const char* key, const char* buf, long length);
// key=value lookups by the identifier of the key in Convera's table.
CONVERA_API int ReadParLong(const char* buf, long length, int id, long* out);
CONVERA_API int ReadParDouble(const char* buf, long length, int id, double* out);
// ##$NAME= lookups by the identifier of NAME.
CONVERA_API const char* SearchUnixPar(int id, const char* buf, long length);
CONVERA_API int ReadUXNMRLong(const char* buf, long length, int id, long* out);
CONVERA_API int ReadUXNMRFloat(const char* buf, long length, int id, float* out);
CONVERA_API int ReadUXNMRDouble(const char* buf, long length, int id, double* out);
// Lookups in binary WinNMR parameter files (28-byte records).
CONVERA_API int ReadWinNMRLong(const char* buf, long length, int id, long* out);
CONVERA_API int ReadWinNMRFloat(const char* buf, long length, int id, float* out);
CONVERA_API int ReadWinNMRDouble(const char* buf, long length, int id, double* out);

// ---- spectra in XML documents -----------------------------------------------------

// The content of a spectrum element of an XML document, inside the byte range
// [start, limit) of that element (XmlTagRange's start and end). None of the
// three shows a message; the caller reports.
//
// Reads the parameters into `info`: "dim" (1 or 2) and "fid" are required,
// "complex", "si", "td", "sf", "f1", "f2", "ymin", "ymax" and "filename"
// are applied when present. DataFormat: DF_1D or DF_2D, DF_FID or
// DF_SPECTRUM, and for "complex" DF_COMPLEX (a spectrum also DF_1R | DF_1I).
// 0 done; 313 no "dim", 314 a "dim" other than 1 or 2, 315 no "fid", 115 an
// SI that the range cannot hold, 116 an F1 below F2, 256 an unusable record, or the system's
// error (4096 + error, 258) when the document cannot be read. `owner` is not
// used.
CONVERA_API int XMLGetSpectrumParameters(HANDLE file, HWND owner, SPECINFO* info, long start,
                                         long limit);
// Reads the SI(1) "point" values of the "real" element into `real`, and
// those of the "imag" element that follows it into `imag` when `imag` is
// given and the document holds one: 0 when all were read; 118 when "real" or
// a point is missing or no number (what was read stays in the buffer, the
// rest as the caller left it); 132 when `real` cannot take SI(1) floats; the
// system's error when the document cannot be read. A document without
// "imag" leaves `imag` as the caller initialised it.
CONVERA_API int XMLReadSpectrum(HANDLE file, SPECINFO* info, long start, long limit, float* real,
                                float* imag);
// Appends the parameter elements and the SI(1) points of `real` at `indent`
// blanks (the points one deeper), and for complex data (DF_COMPLEX) those of
// `imag` in an "imag" element after "real": 1 done, 0 when an element could
// not be written or `real` cannot be read (then nothing is written). A file
// name too long for its line is left out.
CONVERA_API int XMLSaveSpectrum(HANDLE file, unsigned indent, SPECINFO* info, float* real,
                                float* imag);

// ---- file names --------------------------------------------------------------

// `in` with its extension or name replaced by companion type `type` (1 to 33).
CONVERA_API int MakeFileName(char* out, const char* in, unsigned type);

// Kind mask of NMRGetInputName: which data the Open dialog offers first.
enum : unsigned {
  NMRK_1D_SPECTRA = 0x1,
  NMRK_FIDS = 0x2,
  NMRK_2D_FIDS = 0x4,
  NMRK_2D_SPECTRA = 0x8,
  NMRK_ALL = 0xF,
};

// The Open Spectrum dialog: 1 with the chosen path in `name` (260 bytes),
// 0 when cancelled or refused. A non-empty `name` gives the folder the
// dialog opens in, otherwise GetInitialPath does; a confirmed choice is
// remembered with UpdateInitialPath. `filter` is a kind mask, which selects
// the dialog's list of file types; `extra` is reserved (pass 0). An
// unwritable `name` is shown as "Error in function GetInputName!" /
// "Invalid data pointer!", no memory for the dialog's texts as
// "Error in function GetInputName!" / "Cannot allocate memory!". A cancelled
// dialog shows nothing and leaves `name` as it was.
CONVERA_API int NMRGetInputName(HWND owner, char* name, QVHELPINFO* settings, unsigned filter,
                                unsigned extra);
// The Save Spectrum dialog, preset to the output kind `kind` (1 to 6, the
// entries of its list of types): the chosen kind 1 to 5 (1 when "All Files"
// was left selected) with the path in `name` (260 bytes), or 0 when
// cancelled or refused. An unwritable `name` is shown as
// "Call with invalid argument!" / "Invalid data pointer!".
CONVERA_API int NMRGetOutputName(HWND owner, char* name, unsigned kind, QVHELPINFO* settings);
// The folder the name dialogs open in, into `dir` (260 bytes): the
// settings' FILES/ExpPath, else FILES/DefPath, when it can take a new file,
// else the default drive. 0 only for an unusable `dir`.
CONVERA_API int GetInitialPath(QVHELPINFO* settings, char* dir);
// Remembers the folder of `file` as FILES/ExpPath of the settings file; a
// record that names no settings file is left alone. Returns 1.
CONVERA_API int UpdateInitialPath(QVHELPINFO* settings, const char* file);
// The default output kind, FILES/OutFile of the settings file (2 when it
// has none; nothing is written).
CONVERA_API int GetOutputDefault(QVHELPINFO* settings);
// 1 when a file can be created in the folder `dir`, else 0; nothing shown.
CONVERA_API int PathExist(const char* dir);
// The drive of the temporary folder, "C:" say, into `out` (3 bytes): 1.
CONVERA_API int GetDefaultDrive(char* out);

// The record of GetFloat: a dialog that asks for one number.
struct GETFLOAT {
  unsigned title;    // string identifiers in Convera's table
  unsigned prompt;
  unsigned label;
  unsigned unit;
  unsigned error;
  float minimum;
  float maximum;
  int checks;        // range flags of the value fields
  int decimals;
  float* value;
};

// Asks for *record->value: 0 after OK, non-zero after Cancel (or when no
// answer can be had).
CONVERA_API int GetFloat(HWND owner, GETFLOAT* record);
