#pragma once
// A test that cannot run on this machine skips, saying why; under CI=true, where every test can
// run (as root on Debian 12 after scripts/install-deps), the same is a failure, so that a skip
// never hides a test that CI is there to run. What only root can do skips with GTEST_SKIP in
// CI's run as an unprivileged user.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace orlenta::ci {

inline bool runsEveryTest() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace orlenta::ci

// Returns from the test (or its SetUp) as GTEST_SKIP does.
#define ORLENTA_SKIP_OUTSIDE_CI(reason)                                               \
  do {                                                                                \
    if (::orlenta::ci::runsEveryTest())                                               \
      GTEST_FAIL() << "skipped under CI=true, where this test is to run: " << reason; \
    GTEST_SKIP() << reason;                                                           \
  } while (false)
