// The PDF viewer of the tests of the PDF help: the stand-in viewer program
// (tests/standin/viewer_standin.cpp), copied under the names of the real
// viewers, associated with ".pdf" in the registry while an association
// object lives; and the manual that a Help button opens in it.
#pragma once

#include <cstddef>
#include <string>

#include "winutil/winkit.h"

namespace qtest {

// The stand-in viewer beside the test program.
std::string standinViewer();

// The program the shell opens ".pdf" files with, while it lives; the
// association the prefix had is put back when it goes.
class PdfAssociation {
 public:
  PdfAssociation();
  ~PdfAssociation();
  PdfAssociation(const PdfAssociation&) = delete;
  PdfAssociation& operator=(const PdfAssociation&) = delete;
  // ".pdf" opened by `program`.
  bool use(const std::string& program);
  // ".pdf" known, but opened by no program.
  bool none();

 private:
  std::string saved_;
  bool hadKey_ = false;
};

// A manual for Help to open, and the viewer that logs what it was given,
// all in `folder` while this lives: the stand-in viewer copied as
// "SumatraPDF.exe" (a viewer that takes a destination on its command line)
// and associated with ".pdf", QUINTAR_VIEWER_LOG naming "viewer.log", and
// the manual `manualName`, written as a bare PDF unless it is there
// already. When it goes, QUINTAR_VIEWER_LOG is removed and the association
// the prefix had is put back.
class StandinManual {
 public:
  explicit StandinManual(const std::string& folder, const std::string& manualName = "viewer.pdf");
  ~StandinManual();
  StandinManual(const StandinManual&) = delete;
  StandinManual& operator=(const StandinManual&) = delete;

  // Empty when the viewer is in place and associated; what failed otherwise.
  const std::string& why() const { return why_; }
  const std::string& manual() const { return manual_; }
  const std::string& log() const { return log_; }
  // The log once it holds at least `lines` lines; what it holds after 15 s
  // otherwise.
  std::string awaitLog(std::size_t lines = 1) const;

  // Help records without an owner: `help` names the manual, `none` no manual.
  QVHELPINFO help{};
  QVHELPINFO none{};

 private:
  PdfAssociation association_;
  std::string manual_, log_, why_;
};

}  // namespace qtest
