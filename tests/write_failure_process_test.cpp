// orlenta-panel as a process whose writes fail: on a full disk, and on a Program.ini it may not
// write. Such a report once said "Disk full" or "Permission denied" and nothing more, source
// "XOrlenta": no word of which file. Now it names the file below the panel folder and the
// system's reason, in the log as on standard error, and never a value.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/panel_process.h"
#include "tests/skip_outside_ci.h"
#include "tests/small_tmpfs.h"

namespace orlenta::process_test {
namespace {

using disk_test::writeFile;

constexpr int kNoMount = 77;

class WriteFailureProcess : public PanelCopyTest {};

// The options' save at the start fails to commit: the journal cannot take its record.
TEST_F(WriteFailureProcess, AFullDiskIsReportedWithTheFileAndTheCause) {
  const fs::path disk = work / "disk", folder = disk / "panel";
  RunningPanel running({"--panel", folder.string(), "--level", "1"}, {}, work, [&] {
    if (!disk_test::mountSmallTmpfs(disk, "16m")) _exit(kNoMount);
    fs::copy(panel, folder, fs::copy_options::recursive);
    disk_test::fillUp(folder);
  });
  // The operator is told as well; the stop closes that box.
  if (running.waitFor("No space left on device")) running.signal(SIGTERM);
  const ProcessRun r = running.end();
  if (r.status == kNoMount)
    ORLENTA_SKIP_OUTSIDE_CI("no file system of its own can be mounted here");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("number=61 description=\"Parameter/Variables.journal: No space left on "
                       "device\" source=\"XOrlenta\""),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("description=\"Disk full\""), std::string::npos) << r.err;
}

// OK writes Program.ini as a copy after the commit; the copy fails. Root may write any file,
// so the panel runs as nobody there.
TEST_F(WriteFailureProcess, AReadOnlyProgramIniIsReportedWithTheFileAndTheCause) {
  writeFile(panel / "Parameter/Program.ini", "[Password1]\r\nWord=1111\r\n");
  fs::permissions(panel / "Parameter/Program.ini", fs::perms::owner_read);
  const fs::path temporary = work / "tmp";
  fs::create_directory(temporary);
  const bool root = ::geteuid() == 0;
  if (root) handToNobody(work, {panel, temporary});
  writeFile(work / "session.txt",
            "set Ch-1.intern<.passwort> = 3\npermit yes\nstart\nshow\ntouch Tastatur 1\n"
            "touch Fußzeile 10\ndump reports\ndump file \"Log\\ErrMessages.log\"\n");
  RunningPanel running({"--panel", panel.string(), "--script", (work / "session.txt").string()},
                       {"TMPDIR=" + temporary.string()}, work, [root] {
                         if (root) becomeNobody()();
                       });
  const ProcessRun r = running.end();
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string& out = r.out;
  // The dump of the reports, and the log's line.
  EXPECT_NE(
      out.find("\"number\":70.0,\"description\":\"Parameter/Program.ini: Permission denied\""),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("description=\\\"Parameter/Program.ini: Permission denied\\\""),
            std::string::npos)
      << out;
}

}  // namespace
}  // namespace orlenta::process_test
