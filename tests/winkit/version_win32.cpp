// Every program and library of the package carries the package's version
// block: the one version number, the product, and its own file name.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "quintar_version.h"

namespace {

std::string programFolder() {
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, sizeof self);
  std::string folder = self;
  return folder.substr(0, folder.find_last_of("\\/"));
}

TEST(VersionBlocks, EveryDeliverableCarriesThePackageVersion) {
  const char* files[] = {"Winkit.dll",  "Convera.dll", "Viewtrace.dll",
                         "Scalora.dll", "Calcura.dll", "Isotopia.dll",
                         "Drafton.exe", "quintar.exe", "quintar_tests.exe"};
  const DWORD ms = (QUINTAR_VERSION_MAJOR << 16) | QUINTAR_VERSION_MINOR;
  const DWORD ls = static_cast<DWORD>(QUINTAR_VERSION_PATCH) << 16;
  for (const char* file : files) {
    SCOPED_TRACE(file);
    std::string path = programFolder() + "\\" + file;
    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeA(path.c_str(), &unused);
    ASSERT_GT(size, 0u) << "no version block";
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, ms);
    EXPECT_EQ(fixed->dwFileVersionLS, ls);
    EXPECT_EQ(fixed->dwProductVersionMS, ms);
    EXPECT_EQ(fixed->dwProductVersionLS, ls);
    const bool library = std::string(file).find(".dll") != std::string::npos;
    EXPECT_EQ(fixed->dwFileType,
              library ? static_cast<DWORD>(VFT_DLL) : static_cast<DWORD>(VFT_APP));
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", translation[0],
                  translation[1]);
    auto text = [&](const char* name) {
      char* value = nullptr;
      UINT n = 0;
      std::string query = std::string(prefix) + name;
      return VerQueryValueA(block.data(), query.c_str(), reinterpret_cast<void**>(&value), &n) &&
                     n > 0
                 ? std::string(value)
                 : std::string("(missing)");
    };
    EXPECT_EQ(text("CompanyName"), QUINTAR_COMPANY_NAME);
    EXPECT_NE(text("FileDescription"), "(missing)");
    EXPECT_NE(text("FileDescription"), "");
    EXPECT_EQ(text("FileVersion"), QUINTAR_VERSION_TEXT);
    EXPECT_EQ(text("ProductVersion"), QUINTAR_VERSION_TEXT);
    EXPECT_EQ(text("ProductName"), "Quintar");
    EXPECT_EQ(text("LegalCopyright"), QUINTAR_COPYRIGHT);
    EXPECT_EQ(text("OriginalFilename"), file);
  }
}

}  // namespace
