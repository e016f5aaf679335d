// Whatever escapes orlenta-panel ends it with a report and a status of its own, never an abort.

#include "app/last_resort.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "base/failure.h"
#include "base/tests/row_name.h"

namespace orlenta::app {
namespace {

// Feeds lastResort a table of small programs, one that returns and three that throw, and compares
// its status and everything it wrote to standard error with the row.
struct Escape {
  const char* name;
  std::function<int()> program;
  int status;
  const char* report;  // the line on standard error
};

void PrintTo(const Escape& e, std::ostream* os) {
  *os << e.name;
}

// The lambdas that only throw name int as their result, since they would otherwise deduce void and
// not fit std::function<int()>.
const Escape kEscapes[] = {
    {"Status", [] { return 5; }, 5, ""},
    {"Failure", []() -> int { throw Failure(53, "Panel folder not found: /x", "PanelRuntime"); }, 2,
     "orlenta-panel: Panel folder not found: /x\n"},
    {"OutOfMemory", []() -> int { throw std::bad_alloc(); }, kInternalError,
     "orlenta-panel: internal error: std::bad_alloc\n"},
    {"NoException", []() -> int { throw 7; }, kInternalError,
     "orlenta-panel: internal error: an exception of unknown kind\n"},
};

class LastResort : public testing::TestWithParam<Escape> {};

TEST_P(LastResort, ReportsWhatEscapedAndEndsWithItsStatus) {
  const Escape& e = GetParam();
  // The capture has to begin before the call; as the whole text is compared, the empty report of
  // the "Status" row means nothing may be printed.
  testing::internal::CaptureStderr();
  const int status = lastResort(e.program);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), e.report);
  EXPECT_EQ(status, e.status);
}

INSTANTIATE_TEST_SUITE_P(Escapes, LastResort, testing::ValuesIn(kEscapes), table_test::rowName);

}  // namespace
}  // namespace orlenta::app
