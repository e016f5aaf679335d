/*
 * Checks that ErrorLog hands reports to its receiver and appends a line for each to the log file,
 * that CloseMe reaches both as well, and that a log that cannot be written fails the call without
 * losing the report.
 */
#include "runtime/reports/error_log.h"

#include <gtest/gtest.h>

#include <fstream>

#include "base/failure.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/tests/panel_folder_fixture.h"

namespace orlenta::runtime {
namespace {

TEST_F(TempFolder, ErrorLogAppendsEveryReportAndCloses) {
  const std::string log = (root / "Log" / "ErrMessages.log").string();
  ReceivedReports received;
  Faults faults;
  DiskFiles disk(root.string());
  ErrorLog server(disk, log, received, faults, nullptr);
  server.ErrMessage(6, "Overflow", "XOrlenta", "###U:### ###B:false### ###F:0###WerteLesen", true);
  server.ErrMessage(53, "File not found", "PanelServices", "###U:###x", false);
  server.CloseMe();
  ASSERT_EQ(received.reports.size(), 2u);
  EXPECT_EQ(received.closed, 1);
  std::ifstream in(log);
  std::string first, second, third;
  std::getline(in, first);
  std::getline(in, second);
  // CloseMe leaves a line of its own, after those of the two reports.
  std::getline(in, third);
  EXPECT_NE(first.find("number=6 description=\"Overflow\" source=\"XOrlenta\" "
                       "text=\"###U:### ###B:false### ###F:0###WerteLesen\" created=true"),
            std::string::npos)
      << first;
  EXPECT_NE(second.find("created=false"), std::string::npos);
  EXPECT_NE(third.find("CloseMe"), std::string::npos);
}

TEST(ErrorLog, UnwritableLogFailsTheCallAfterRecordingIt) {
  ReceivedReports received;
  Faults faults;
  DiskFiles disk;
  // No folder can be made under /proc, not even by root, so the append must fail; the receiver has
  // to have the report all the same.
  ErrorLog server(disk, "/proc/orlenta-no-such/log", received, faults, nullptr);
  EXPECT_THROW(server.ErrMessage(1, "d", "s", "t", true), Failure);
  EXPECT_EQ(received.reports.size(), 1u);
}

}  // namespace
}  // namespace orlenta::runtime
