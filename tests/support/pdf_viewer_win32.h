// The PDF viewer of the tests of the PDF help: the stand-in viewer program
// (tests/standin/viewer_standin.cpp), copied under the names of the real
// viewers, associated with ".pdf" in the registry while an association
// object lives.
#pragma once

#include <string>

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

}  // namespace qtest
