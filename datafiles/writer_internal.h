// Pieces shared by Convera's writers of WinNMR groups, TopSpin trees and
// Quintar ".dat" files: their messages, the set of output files that are
// put in place together, the Bruker-style parameter files and the number
// formats.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datafiles/convera_internal.h"

namespace cv {

// Messages of the writers (Convera's table).
enum WriterText : int {
  kCtxCannotCreateAqs = 15,
  kCtxCannotCreateFqs = 18,
  kErrorCreatingParameterFiles = 19,
  kCtxCannotWriteSpectrum = 20,
  kErrorCreatingRealPart = 23,
  kErrorCreatingImagPart = 24,
  kCannotCreateSubdirectory = 310,
};

// Texts of the writers (writers.rc): the fixed lines of the parameter files,
// the number formats of their lines, the names of the files a TopSpin tree
// adds to the reader's and the blocks of the output settings file.
enum WriterString : int {
  kTextTitleLine = 1800,
  kTextJcampLine = 1801,
  kTextDatatypeLine = 1802,
  kTextOriginLine = 1803,
  kTextOwnerLine = 1804,
  kTextLongLine = 1805,   // "##$%s= %ld\r\n"
  kTextFloatLine = 1806,  // "##$%s= %f\r\n"
  kTextLabelLine = 1807,  // "##$%s= <%s>\r\n"
  kTextEndLine = 1808,
  kTextQuintarLabel = 1809,
  kTextPulseProgram = 1810,
  kKeyAunm = 1820,
  kKeyBf1 = 1821,
  kKeyInstrum = 1822,
  kKeyNuc1 = 1823,
  kKeyO1 = 1824,
  kKeyProbhd = 1825,
  kKeyPulprog = 1826,
  kKeySwPpm = 1827,
  kKeyYmaxA = 1828,
  kKeyYminA = 1829,
  kKeyFtMod = 1830,
  kKeySf = 1831,
  kKeySwP = 1832,
  kKeyYmaxP = 1833,
  kKeyYminP = 1834,
  kNameAcqu = 1840,
  kNameProc = 1841,
  kNameOutd = 1842,
  kNamePdata = 1843,
  kTextOutdBlock1 = 1850,  // the four blocks of outd, in order
  kSideSuffix = 1860,      // a file written under its side name
  kBackupSuffix = 1861,    // the file it replaces, while the new one moves in
};

// ---- output files ----------------------------------------------------------

// How the failure of one output file is shown: `context` with `reason` (a
// Convera message, or kSystemReason for the system's error), followed, for
// the parameter files, by "Cannot write spectrum!" with "Error creating
// parameter files!".
struct FailureReport {
  int context;
  int reason;
  bool parameterFiles;
};
constexpr int kSystemReason = -1;

// Shows `r`; the system's error is the last error. Returns 0.
int reportFailure(const FailureReport& r);

// The files of one save. Each file is written under a side name beside its
// target (the target's name with kSideSuffix added); commit() then puts all
// of them in place, each by renaming the file it replaces aside, renaming
// the side file to the target and finally removing the file set aside. A
// save that fails before the commit, or whose commit fails, leaves every
// target as it was: the files of an earlier data set stay whole and no file
// of the failed save is left under a target name. Side files that were not
// put in place are removed when the set goes.
class OutputSet {
 public:
  OutputSet() = default;
  ~OutputSet();
  OutputSet(const OutputSet&) = delete;
  OutputSet& operator=(const OutputSet&) = delete;

  // The side file of `target`, created empty for exclusive writing (a side
  // file left by an earlier save is replaced): its handle, or
  // INVALID_HANDLE_VALUE with the system's error. A target named a second
  // time takes the place of the first (a later write over the same name
  // wins, as it would on the disk). `failure` is shown when the file cannot
  // be put in place.
  HANDLE create(const std::string& target, const FailureReport& failure);

  // Puts every file in place, in the order they were first named: true, or
  // false after the failing file's report, with every target given back its
  // earlier state.
  bool commit();

 private:
  struct Entry {
    std::string target, side, backup;
    FailureReport failure;
    bool hadOld = false;  // the target existed and was renamed aside
    bool placed = false;  // the side file took the target's name
  };
  void rollBack(std::size_t upTo);

  std::vector<Entry> entries_;
  bool committed_ = false;
};

// A data file of a save, written as a side file of `set`. Failures are shown
// once, under "Cannot write spectrum!": a file that cannot be created (or
// put in place) with `createReason`, a failed write or close with "Disk
// full?".
class DataFile {
 public:
  DataFile(OutputSet& set, const std::string& target, int createReason);
  DataFile(const DataFile&) = delete;
  DataFile& operator=(const DataFile&) = delete;
  // Whether the file was created; false after the report.
  bool created() const { return file_.ok(); }
  // Appends `count` bytes: false after the report.
  bool write(const void* bytes, std::size_t count);
  // Closes the complete file: false after the report.
  bool finish();

 private:
  plat::File file_;
};

// Writes `bytes` to the open file: false (with the system's error as the
// last error, 112 "disk full" when the write was short) when not all of
// them were written.
bool writeAll(HANDLE file, const void* bytes, std::size_t count);

// Closes a written file: false with the system's error when the close
// failed (data that were held back may be lost).
bool closeWritten(HANDLE file);

// The status of a failed operation of the system: 4096 + the last error
// (4096 + 29, "Write fault!", when the system gave none).
int systemWriteStatus();

// The number of complex points of an FID that the writers take from the
// caller's buffers: TD(1) when it lies within 1 .. SI(1), else SI(1).
long fidPoints(const SPECINFO& info);

// Checks the arguments of a writer: a path that is a text of 1 to 259
// characters, a readable record, a real buffer of `count` floats and, when
// `needImag`, an imaginary one. 0, or the status that refuses them (257,
// 256, 132, 133).
int checkArguments(const char* path, const SPECINFO* info, const float* real, const float* imag,
                   long count, bool needImag);

// ---- parameter files --------------------------------------------------------

// The integer exponent of the scale factor 2^e that a TopSpin data file
// carries (NC of acqus, NC_proc of procs); 0 adds no NC line to acqus.
struct ParameterValues {
  long aqMod;       // the AQ_mod value written
  long ncExponent;  // NC (acquisition) or NC_proc (processing)
  long fidPoints;   // the complex points of an FID's data file: TD is twice this
};

// The text of the acquisition parameter file (B.aqs, acqus) and of the
// processing parameter file (B.fqs, procs) of dimension 1 of `info`.
std::string acquisitionText(const SPECINFO& info, const ParameterValues& values);
std::string processingText(const SPECINFO& info, const ParameterValues& values);

// Writes a parameter file of `text` as the side file of `target` in `set`.
// A file that cannot be created (or put in place) reports `context` with
// the system's error, a write that fails `context` with 17 "Disk full?";
// false after that report. `context` 15 and 18 are the acquisition and
// processing files, whose failures the caller follows with 20 and 19; 20
// is a file of the writer's own (a copy, outd), whose failure is reported
// with 19 ("Error creating parameter files!"), or 17 for a failed write.
bool writeParameterFile(OutputSet& set, const std::string& target, const std::string& text,
                        int context);

// The writers of the output kinds (1 done, 0 after the report).
int NMRSaveWinNMR(const char* path, SPECINFO* info, float* real, float* imag);
int NMRSaveTopSpin(const char* path, SPECINFO* info, float* real, float* imag);
int NMRSaveQuintar(const char* path, SPECINFO* info, float* real, float* imag);

// ---- numbers ------------------------------------------------------------------

// Appends `v` as "%f" writes it when the reader's conversion of that text
// (strtod, then to float) gives `v` back; otherwise with the nine
// significant digits that give every float back ("%.9g"), which the
// readers of the text formats take as well.
void appendFloat(std::string& out, float v);
// Whether "%f" of `v` reads back as `v`: the text "%f" writes is v rounded
// to six decimals, k / 10^6 with k = round(v x 10^6), which is exact in
// double arithmetic (a float times 10^6 needs at most 38 bits).
bool fixedHolds(float v);

// ---- integer data ------------------------------------------------------------------

// How floats become the 32-bit integers of a TopSpin data file: divided by
// 2^exponent, truncated (exponent 0 of data that are integers already) or
// rounded to the nearest integer.
struct IntegerScale {
  int exponent = 0;
  bool truncate = true;
  bool finite = true;  // no value is NaN or infinite
};

// The scale of the values of both buffers (either may be null): exponent 0
// when every finite value is an integer that 32 bits hold, else the power
// of two that brings the largest magnitude just below 2^31.
IntegerScale chooseScale(const float* a, long na, const float* b, long nb);
// The words of `n` values of `a` (interleaved with those of `b` when it is
// given) under `scale`, into `out`; NaN gives 0, an infinite value the
// integer of its sign farthest from 0.
void toWords(const float* a, const float* b, long n, const IntegerScale& scale, std::int32_t* out);

}  // namespace cv
