// A text file that the spectrum writers build under a temporary name beside
// its destination and move into place only when it is complete, so that a
// failed save never leaves a half-written file where a good one was.
#pragma once

#include <cstddef>
#include <string>

#include "datafiles/specinfo.h"
#include "winutil/platform/platform.h"

namespace cv {

// Messages of the writers (Convera's table).
enum WriterText : int {
  kCtxWriteSpectrum = 20,    // "Cannot write spectrum!"
  kWriteFidAsJcamp = 1214,   // an FID offered to the JCAMP-DX writer
  kWriteNot1D = 1215,        // data of more than one dimension
};

// The checks every writer makes before it creates anything: 0, or 257 for
// an unusable path or record, 1215 for a record that has not exactly one
// dimension, 115 for fewer than `minPoints` points, 132 for a real buffer
// that cannot be read for SI(1) values, 117 for a spectrometer frequency that
// is not a positive number.
int checkSave(const char* path, SPECINFO* info, const float* real, long minPoints);
// Whether the first `count` values are finite numbers.
bool allFinite(const float* values, long count);

class OutputFile {
 public:
  OutputFile() = default;
  // Removes the temporary file of a save that was not committed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens a new temporary file in the folder of `destination`: 0, or the
  // status of the failure (the system's error; 4096 + 5 for a destination
  // that is a folder or read-only, which the save could not replace; 258
  // without memory for the buffer).
  int create(const char* destination);

  // Appends text. After a failed write nothing more is written; status()
  // tells why.
  void put(const char* text, std::size_t length);
  void put(const std::string& text) { put(text.data(), text.size()); }
  // Room for `length` bytes (at most kRoom) at the end of the buffer;
  // advance() then takes the bytes written there.
  static constexpr std::size_t kRoom = 256;
  char* room(std::size_t length);
  void advance(std::size_t length) { used_ += length; }

  // 0 while every write succeeded, else 17 ("Disk full?").
  int status() const { return status_; }

  // Writes what is buffered, closes the file and puts it in place of the
  // destination: 0, or the status of the failure. After a failure the
  // temporary file is gone and the destination is what it was.
  int commit();

 private:
  void flush();
  void discard();

  plat::File file_;
  std::string destination_, temporary_;
  char* buffer_ = nullptr;
  std::size_t used_ = 0;
  int status_ = 0;
};

// The shortest text that reads back as exactly `v`, into `out` (at least 32
// bytes, not terminated): its length.
std::size_t shortest(float v, char* out);
std::size_t shortest(double v, char* out);
std::string shortest(float v);
std::string shortest(double v);

}  // namespace cv
