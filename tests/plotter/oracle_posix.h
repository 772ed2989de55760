// Native tests that run Ghostscript or hp2xx themselves. A missing reader is
// a failure of such a test, never a skip.
#pragma once

namespace plottest {

bool haveGhostscript();
bool haveHp2xx();

}  // namespace plottest

#define QTEST_REQUIRE_GHOSTSCRIPT() \
  ASSERT_TRUE(plottest::haveGhostscript()) << "Ghostscript is not installed (scripts/setup.sh --all installs it)"
#define QTEST_REQUIRE_HP2XX() \
  ASSERT_TRUE(plottest::haveHp2xx()) << "hp2xx is not installed (scripts/setup.sh --all installs it)"
