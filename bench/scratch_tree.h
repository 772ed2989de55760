// A folder tree in the temporary folder for a benchmark's generated data
// files, removed with everything written into it when the object ends.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "winutil/platform/platform.h"

class ScratchTree {
 public:
  // The folder "<temp>NAME-<tick>" and the sub-folders `folders` (relative,
  // with "/", parents first).
  ScratchTree(const char* name, std::vector<std::string> folders) : folders_(std::move(folders)) {
    char temp[MAX_PATH] = "";
    plat::ops().tempFolder(temp, sizeof temp);
    auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
    root_ = std::string(temp) + name + "-" + std::to_string(tick % 1000000007);
    sep_ = root_.find('/') != std::string::npos ? "/" : "\\";
    plat::ops().createDirectory(root_.c_str());
    for (const std::string& d : folders_) plat::ops().createDirectory(path(d).c_str());
  }
  ~ScratchTree() {
    for (const std::string& f : files_) plat::ops().deleteFile(path(f).c_str());
    for (auto d = folders_.rbegin(); d != folders_.rend(); ++d)
      plat::ops().removeDirectory(path(*d).c_str());
    plat::ops().removeDirectory(root_.c_str());
  }
  ScratchTree(const ScratchTree&) = delete;
  ScratchTree& operator=(const ScratchTree&) = delete;

  // The path of `rel` ("/" between its parts) below the tree; the tree
  // itself for "".
  std::string path(const std::string& rel) const {
    std::string r = rel;
    for (char& c : r)
      if (c == '/') c = sep_[0];
    return r.empty() ? root_ : root_ + sep_ + r;
  }
  // Writes `bytes` into the file `rel`, removed with the tree.
  void write(const std::string& rel, const std::string& bytes) {
    plat::File f(plat::openFile(path(rel).c_str(), plat::Access::Write, plat::Share::Exclusive,
                                plat::Disposition::CreateAlways));
    DWORD put = 0;
    if (f.ok()) plat::writeFile(f.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &put);
    remember(rel);
  }
  // A file that something else writes into the tree, removed with it.
  void remember(const std::string& rel) { files_.push_back(rel); }

 private:
  std::string root_, sep_;
  std::vector<std::string> folders_, files_;
};
