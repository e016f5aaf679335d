// Logs that grow without bound fill the panel's disk; the audit must still never lose a line.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/tests/test_folders.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/panel_lock.h"

namespace orlenta::runtime {
namespace {

namespace fs = std::filesystem;
using disk_test::readFile;
using disk_test::TempFolder;

std::string line(int i) {
  return "line " + std::to_string(i) + "\n";
}

TEST(LogRotation, AKeptLogMovesAsideAndTheOldestGoes) {
  TempFolder folder;
  DiskFiles disk(folder.path());
  const Rotation rotation{20, 2};
  for (int i = 1; i <= 8; ++i) disk.append(folder / "Log/E.log", line(i), rotation);
  // Two lines (14 bytes) fit under 20; the third starts the next file.
  EXPECT_EQ(readFile(folder / "Log/E.log"), line(7) + line(8));
  EXPECT_EQ(readFile(folder / "Log/E.log.1"), line(5) + line(6));
  EXPECT_EQ(readFile(folder / "Log/E.log.2"), line(3) + line(4));
  EXPECT_FALSE(fs::exists(folder / "Log/E.log.3"));
  EXPECT_EQ(disk_test::permissions(folder / "Log/E.log"), 0600u);
}

TEST(LogRotation, ALargeAppendStillGoesIntoOneFile) {
  TempFolder folder;
  DiskFiles disk(folder.path());
  const std::string big(100, 'x');
  disk.append(folder / "A.log", big, {20, 0});
  disk.append(folder / "A.log", "y", {20, 0});
  EXPECT_EQ(readFile(folder / "A.000001.log"), big);
  EXPECT_EQ(readFile(folder / "A.log"), "y");
}

TEST(PanelLock, ASecondLockOnTheFolderIsRefusedUntilTheFirstGoes) {
  TempFolder folder;
  const ConfinedFolder confined(folder.path());
  auto first = std::make_unique<PanelLock>(confined);
  try {
    PanelLock second(confined);
    ADD_FAILURE() << "two locks on one folder";
  } catch (const Failure& f) {
    EXPECT_NE(f.description().find(folder.path()), std::string::npos) << f.description();
    EXPECT_NE(f.description().find("in use"), std::string::npos) << f.description();
  }
  first.reset();
  EXPECT_NO_THROW(PanelLock again(confined));
  // The lock is the folder's own: no file in it that could be removed or replaced.
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace orlenta::runtime
