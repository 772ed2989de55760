// An XML document file for tests of the element lines: written by the test
// or by the writers, kept open for reading and writing in a temporary folder.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "support/files.h"
#include "winutil/platform/platform.h"
#include "winutil/winkit.h"

namespace qtest {

class Document {
 public:
  explicit Document(const std::string& bytes = "") : path_(dir_.file("doc.xml")) {
    writeBytes(path_, bytes);
    file_.reset(plat::ops().openFile(path_.c_str(), plat::Access::ReadWrite,
                                     plat::Share::ReadWrite, plat::Disposition::OpenExisting));
  }
  HANDLE get() const { return file_.get(); }
  std::string bytes() const { return readBytes(path_); }
  std::int64_t position() const {
    std::int64_t p = -1;
    plat::ops().seekFile(file_.get(), 0, plat::Seek::Current, &p);
    return p;
  }
  // The range of the first element `tag` (start and end -1 when there is none).
  XmlTagRange element(const char* tag) const {
    XmlTagRange r{};
    r.start = r.end = -1;
    std::strncpy(r.tag, tag, sizeof r.tag - 1);
    if (!XMLGetOpenCloseTag(file_.get(), 0, 0, &r)) r.start = r.end = -1;
    return r;
  }

 private:
  TempDir dir_;
  std::string path_;
  plat::File file_;
};

}  // namespace qtest
