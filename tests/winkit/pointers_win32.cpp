// The window pointer store on a real window: the two properties it keeps,
// pointers of every width read back whole, and its error boxes.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/capture.h"
#include "winutil/winkit.h"

namespace {

using Lines = std::vector<std::string>;
// The box a read shows when its name has no stored properties, error 7 with code 8; each case of
// the first test expects exactly one, from the read after removal.
const Lines kNotPresent = {"Error: 7 - Code: 8", "Could not store or retrieve Pointer!",
                           "Requested property not present!"};

// Each test gets its own hidden 10 by 10 popup STATIC window, made in the constructor and
// destroyed with the fixture, while ui_ collects the error boxes the store shows.
class PointerStore : public ::testing::Test {
 protected:
  PointerStore()
      : window_(CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              nullptr)) {}
  ~PointerStore() override { DestroyWindow(window_); }
  // Reads a window property directly, past the store, so a test can see each half as stored; an
  // absent property reads as 0.
  std::uintptr_t property(const std::string& name) {
    return reinterpret_cast<std::uintptr_t>(GetPropA(window_, name.c_str()));
  }
  HWND window_;
  qtest::UiCapture ui_;
};

// Stored, read back whole, kept as the upper bits and the lower 16 bits in
// "nameHI" and "nameLO", and gone after removal.
TEST_F(PointerStore, PointersReadBackWhole) {
  int local = 0;
  const std::string long45(45, 'n');
  struct Case {
    const char* name;
    std::string properties;  // the name the properties are formed with
    std::uintptr_t pointer;
  };
  // The third pointer reaches above 32 bits on a 64-bit build; the null and the empty name both
  // use "HI" and "LO"; the 45-character name forms its properties from its first 39 characters.
  const Case cases[] = {
      {"Data", "Data", 0x12345678u},
      {"Data", "Data", reinterpret_cast<std::uintptr_t>(&local)},
      {"Data", "Data", static_cast<std::uintptr_t>(0x00007FF6DEADBEEFull)},
      {"Low", "Low", 0xFFFFu},
      {"High", "High", 0x10000u},
      {nullptr, "", 0xABCD0001u},
      {"", "", 0x42u},
      {long45.c_str(), long45.substr(0, 39), 0x5000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " " + std::to_string(c.pointer));
    void* p = reinterpret_cast<void*>(c.pointer);
    ASSERT_TRUE(CVTuckPointer(window_, c.name, p));
    EXPECT_EQ(CVGetPointer(window_, c.name), p);
    // For 0x12345678, "DataHI" holds 0x1234 and "DataLO" 0x5678; 0xFFFF leaves HI at 0 and 0x10000
    // leaves LO at 0, so each half is checked on its own.
    EXPECT_EQ(property(c.properties + "HI"), c.pointer >> 16);
    EXPECT_EQ(property(c.properties + "LO"), c.pointer & 0xFFFF);
    EXPECT_TRUE(CVRemovePointer(window_, c.name));
    EXPECT_EQ(property(c.properties + "HI"), 0u);
    EXPECT_EQ(property(c.properties + "LO"), 0u);
    // Removal shows no box; only the read of the removed name does, and the clear lets the next
    // case expect exactly one.
    EXPECT_TRUE(ui_.boxes().empty());
    EXPECT_EQ(CVGetPointer(window_, c.name), nullptr);
    EXPECT_EQ(ui_.only().lines(), kNotPresent);
    ui_.clear();
  }
}

// Names differ only after their 39th character share one store; a stored
// null pointer reads as none; another name's pointer is not this one's.
TEST_F(PointerStore, NamesAndNullPointers) {
  int a = 0, b = 0;
  const std::string first = std::string(39, 'x') + "first",
                    second = std::string(39, 'x') + "second";
  ASSERT_TRUE(CVTuckPointer(window_, first.c_str(), &a));
  // Both names share their first 39 characters, so the second reads what the first stored.
  EXPECT_EQ(CVGetPointer(window_, second.c_str()), &a);
  ASSERT_TRUE(CVTuckPointer(window_, "Data", &b));
  EXPECT_EQ(CVGetPointer(window_, "Data"), &b);
  EXPECT_EQ(CVGetPointer(window_, "Other"), nullptr);
  // Storing null succeeds, but reading it back shows the same box as the read of "Other", which is
  // why two kNotPresent boxes are expected.
  ASSERT_TRUE(CVTuckPointer(window_, "Data", nullptr));
  EXPECT_EQ(CVGetPointer(window_, "Data"), nullptr);
  EXPECT_EQ(ui_.shown(), (std::vector<Lines>{kNotPresent, kNotPresent}));
  // These removals take the properties off before the fixture destroys the window; their results
  // are not checked.
  CVRemovePointer(window_, first.c_str());
  CVRemovePointer(window_, "Data");
}

TEST_F(PointerStore, RefusedHandlesAndNames) {
  int value = 0;
  HWND notAWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x7FFF1234));
  // A name at address 8, which cannot be read; the store reports it with code 257.
  const char* unreadable = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(8));
  const Lines pointerNotWindow = {"Error: 7 - Code: 6", "Could not store or retrieve Pointer!",
                                  "Not a valid window handle!"};
  const Lines removeNotWindow = {"Error: 256 - Code: 6", "Call with invalid argument!",
                                 "Not a valid window handle!"};
  const Lines pointerBadName = {"Error: 7 - Code: 257", "Could not store or retrieve Pointer!",
                                "Invalid data pointer!"};
  const Lines removeBadName = {"Error: 256 - Code: 257", "Call with invalid argument!",
                               "Invalid data pointer!"};
  EXPECT_FALSE(CVTuckPointer(notAWindow, "Data", &value));
  EXPECT_EQ(CVGetPointer(notAWindow, "Data"), nullptr);
  EXPECT_FALSE(CVRemovePointer(notAWindow, "Data"));
  EXPECT_FALSE(CVTuckPointer(window_, unreadable, &value));
  EXPECT_EQ(CVGetPointer(window_, unreadable), nullptr);
  EXPECT_FALSE(CVRemovePointer(window_, unreadable));
  // Storing and reading report error 7 and removal error 256; the code is 6 for the handle and 257
  // for the name.
  EXPECT_EQ(ui_.shown(), (std::vector<Lines>{pointerNotWindow, pointerNotWindow, removeNotWindow,
                                             pointerBadName, pointerBadName, removeBadName}));
}

}  // namespace
