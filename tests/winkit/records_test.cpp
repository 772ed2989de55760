// The records that cross the library boundary with pointer-sized members:
// their sizes on this build are those the exported header states, with the
// members in their documented order.
#include <gtest/gtest.h>

#include <cstddef>

#include "winutil/winkit.h"

namespace {

TEST(RecordLayout, PointerSizedMembersKeepTheirOrder) {
  constexpr bool wide = sizeof(void*) == 8;
  EXPECT_EQ(offsetof(QVHELPINFO, path), sizeof(HWND));
  EXPECT_EQ(sizeof(QVHELPINFO), wide ? 272u : 264u);
  EXPECT_EQ(offsetof(StringPack, buffer), wide ? 16u : 8u);
  EXPECT_EQ(sizeof(StringPack), wide ? 32u : 16u);
  EXPECT_EQ(sizeof(OPENFILENAMEA), wide ? 152u : 88u);
}

}  // namespace
