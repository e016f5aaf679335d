// orlenta-panel as a process on a folder whose files are huge, hard-linked, FIFOs, links that
// lead out, or a controller map copied from the README: --check and the start name each, and
// nothing aborts or is written through.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/tests/test_folders.h"
#include "runtime/variables/variable_journal.h"
#include "session/panel_runtime.h"
#include "tests/panel_process.h"

namespace orlenta::process_test {
namespace {

using disk_test::readFile;
using disk_test::writeFile;

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class FileGuards : public PanelCopyTest {
 protected:
  ProcessRun check() { return runPanel({"--check", "--panel", panel.string()}, {}, work); }
  // The panel in place: it starts, shows, saves the level and ends at SIGTERM.
  ProcessRun start() { return runInPlace({"--panel", panel.string(), "--level", "4"}, {}, work); }
  // orlenta-panel run from `dir`, so that a relative --panel is relative to it.
  ProcessRun runFrom(const fs::path& dir, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), application().string());
    const fs::path out = work / "out.txt", err = work / "err.txt";
    const pid_t child = fork();
    if (child == 0) {
      if (::chdir(dir.c_str()) != 0) _exit(97);
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(99);
      execute(arguments, {"QT_QPA_PLATFORM=offscreen"}, work);
    }
    return waitFor(child, out, err);
  }
};

// Sparse: a hundred gigabytes that take no room on the disk.
constexpr off_t kHundredGigabytes = off_t(100) << 30;

class HugeFile : public FileGuards, public ::testing::WithParamInterface<const char*> {};

TEST_P(HugeFile, IsAFindingOfTheCheckAndStopsTheStartWithItsCause) {
  const fs::path file = panel / GetParam();
  ASSERT_EQ(::truncate(file.c_str(), 0) == 0 || !fs::exists(file), true);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, kHundredGigabytes), 0);
  ::close(fd);

  const ProcessRun checked = check();
  EXPECT_EQ(checked.status, 1) << checked.out << checked.err;
  EXPECT_TRUE(holds(checked.out, std::string(GetParam()) + ": error: process-variable "))
      << checked.out;
  EXPECT_TRUE(holds(checked.out, "cannot be read: File too large: 107374182400 bytes"))
      << checked.out;

  const ProcessRun started = start();
  EXPECT_EQ(started.status, 2) << started.err;
  EXPECT_TRUE(holds(started.err, "File too large")) << started.err;
  EXPECT_EQ(fs::file_size(file), static_cast<uintmax_t>(kHundredGigabytes)) << "left as it is";
}

INSTANTIATE_TEST_SUITE_P(
    Files, HugeFile, ::testing::Values("Parameter/Variables.txt", "Parameter/Variables.journal"),
    [](const auto& info) { return fs::path(info.param).extension().string().substr(1); });

TEST_F(FileGuards, TheCheckNamesEveryAppendedFileWithASecondHardLink) {
  const char* appended[] = {"Log/ErrMessages.log", "Log/Audit.log", "Parameter/Variables.journal"};
  fs::create_directories(panel / "Log");
  for (const char* name : appended) {
    const fs::path outside = work / fs::path(name).filename();
    writeFile(outside, "");
    fs::remove(panel / name);
    fs::create_hard_link(outside, panel / name);
  }
  const ProcessRun checked = check();
  EXPECT_EQ(checked.status, 1) << checked.out;
  for (const char* name : appended)
    EXPECT_TRUE(holds(checked.out, std::string(name) + ": error: has 2 hard links")) << checked.out;
}

// The save that meets the journal's second name fails and writes nothing through it; the next
// writes Variables.txt whole and gives the folder a journal of its own.
TEST_F(FileGuards, ASaveNeverWritesThroughAHardLinkedJournal) {
  const fs::path outside = work / "backup.journal";
  writeFile(outside, "");
  fs::remove(panel / "Parameter/Variables.journal");
  fs::create_hard_link(outside, panel / "Parameter/Variables.journal");
  {
    runtime::PanelRuntime rt(panel.string());
    rt.objects.errorStream = nullptr;
    rt.variables->assign("parameter<.pass_2>", Variant("first"));
    EXPECT_FALSE(disk_test::savedAndWritten(rt));
    EXPECT_EQ(readFile(outside), "");
    rt.variables->assign("parameter<.pass_2>", Variant("second"));
    EXPECT_TRUE(disk_test::savedAndWritten(rt));
  }
  EXPECT_EQ(readFile(outside), "");
  EXPECT_EQ(fs::hard_link_count(panel / "Parameter/Variables.journal"), 1u);
  runtime::DiskFiles disk;
  EXPECT_EQ(runtime::storedVariables(disk, (panel / "Parameter/Variables.txt").string())
                .at("parameter<.pass_2>"),
            Variant("second"));
}

TEST_F(FileGuards, ARelativePanelFolderChecksCleanWithItsJournal) {
  writeFile(panel / "Parameter/Variables.journal", "");
  const ProcessRun checked = runFrom(work, {"--check", "--panel", "panel"});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  EXPECT_FALSE(holds(checked.out, "journal")) << checked.out;
}

TEST_F(FileGuards, AJournalLinkThatLeadsOutIsNamedAndNeverRead) {
  const fs::path outside = work / "outside.journal";
  writeFile(outside, runtime::journalRecord("String outside-secret\n"));
  fs::remove(panel / "Parameter/Variables.journal");
  fs::create_symlink(outside, panel / "Parameter/Variables.journal");
  const ProcessRun checked = check();
  EXPECT_EQ(checked.status, 1) << checked.out;
  EXPECT_TRUE(
      holds(checked.out,
            "Parameter/Variables.journal: error: process-variable journal cannot be read: Link "
            "leads out of the panel folder"))
      << checked.out;
  EXPECT_FALSE(holds(checked.out + checked.err, "outside-secret")) << checked.out;
}

TEST_F(FileGuards, AFifoForTheControllerMapIsNamedByTheCheckAndTheStart) {
  ASSERT_EQ(::mkfifo((panel / "Parameter/Modbus.ini").c_str(), 0600), 0);
  const ProcessRun checked = check();
  EXPECT_EQ(checked.status, 1) << checked.out;
  EXPECT_TRUE(
      holds(checked.out,
            "Parameter/Modbus.ini: error: controller map cannot be read: Not a regular file"))
      << checked.out;
  const ProcessRun started = start();
  EXPECT_EQ(started.status, 2) << started.err;
  EXPECT_TRUE(holds(started.err, "Modbus.ini: Not a regular file")) << started.err;
}

// The indented block of the README after the words that introduce it.
std::string readmeBlockAfter(const std::string& introduction) {
  std::istringstream readme(readFile(ORLENTA_SOURCE_DIR "/README.md"));
  std::string line, block;
  bool in = false;
  while (std::getline(readme, line)) {
    if (!in) {
      in = holds(line, introduction);
      continue;
    }
    if (line.rfind("    ", 0) == 0)
      block += line.substr(4) + "\n";
    else if (!line.empty() && !block.empty())
      break;
    else if (!block.empty())
      block += "\n";
  }
  return block;
}

// The README's map as it stands, and the example map's sections for the settings it leaves
// out: every line of the README's is taken, inline comments and all.
TEST_F(FileGuards, TheReadmesControllerMapChecksCleanAsItStands) {
  const std::string readme = readmeBlockAfter("To map a real controller, write");
  ASSERT_TRUE(holds(readme, "Host=192.168.10.20       ; the controller")) << readme;
  std::string map = readme;
  std::istringstream example(readFile(panel / "Parameter/Modbus.ini.example"));
  std::string line;
  bool keep = false;
  while (std::getline(example, line)) {
    if (line.rfind('[', 0) == 0) {
      const std::string head = line.substr(0, line.find(']') + 1);
      keep = !holds(readme, head + " ") && !holds(readme, head + "\n");
    }
    if (keep) map += line + "\n";
  }
  writeFile(panel / "Parameter/Modbus.ini", map);
  const ProcessRun checked = check();
  EXPECT_EQ(checked.status, 0) << checked.out << map;
  EXPECT_FALSE(holds(checked.out, "Modbus.ini")) << checked.out;
}

}  // namespace
}  // namespace orlenta::process_test
