// orlenta-panel as a process on a panel folder that another panel holds, that has links out,
// under a file-size limit and under umask 000; and --audit on a large audit.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "runtime/tests/test_folders.h"
#include "runtime/variables/variable_journal.h"
#include "session/panel_runtime.h"
#include "tests/panel_process.h"

namespace orlenta::process_test {
namespace {

using disk_test::permissions;
using disk_test::readFile;
using disk_test::writeFile;

// Runs a script on a panel folder (on a copy of it, as --script always does).
ProcessRun runScript(const fs::path& panel, const std::string& script, const fs::path& work) {
  writeFile(work / "session.txt", script);
  return runPanel({"--panel", panel.string(), "--script", (work / "session.txt").string()}, {},
                  work);
}

class FolderProcess : public PanelCopyTest {
 protected:
  // The panel in place: it starts, shows, writes a screenshot and ends.
  std::vector<std::string> screenshotArguments() const {
    return {"--panel", panel.string(), "--level",
            "4",       "--screenshot", (work / "shot.png").string()};
  }
  ProcessRun screenshot() { return runPanel(screenshotArguments(), {}, work); }
};

TEST_F(FolderProcess, ASecondPanelIsRefusedWhileTheFirstKeepsWorking) {
  auto first = std::make_unique<runtime::PanelRuntime>(panel.string());
  const std::string variables = readFile(panel / "Parameter/Variables.txt");
  const ProcessRun second = screenshot();
  EXPECT_EQ(second.status, 2) << second.err;
  EXPECT_NE(second.err.find(panel.string()), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;
  EXPECT_EQ(readFile(panel / "Parameter/Variables.txt"), variables) << "the second changed it";
  EXPECT_FALSE(fs::exists(work / "shot.png"));

  first->variables->assign("parameter<.pass_2>", Variant("first"));
  EXPECT_TRUE(first->saveVariables());
  runtime::DiskFiles disk;
  EXPECT_EQ(runtime::storedVariables(disk, (panel / "Parameter/Variables.txt").string())
                .at("parameter<.pass_2>"),
            Variant("first"));
  first.reset();
  EXPECT_EQ(screenshot().status, 0) << "the lock goes with the first panel";
}

TEST_F(FolderProcess, AScriptRefusesAFolderWithLinksOutAndKeepsLinksInside) {
  fs::create_symlink("Standard", panel / "Inside");
  const std::string script = "expect file \"Inside\\F_Exit_1280.gif\" exists = true\n";
  const ProcessRun inside = runScript(panel, script, work);
  EXPECT_EQ(inside.status, 0) << inside.err;

  fs::create_directories(work / "outside");
  fs::create_symlink(work / "outside", panel / "Log");
  const ProcessRun out = runScript(panel, script, work);
  EXPECT_EQ(out.status, 2) << out.err;
  EXPECT_NE(out.err.find("lead out"), std::string::npos) << out.err;
  EXPECT_NE(out.err.find("Log"), std::string::npos) << out.err;
  EXPECT_TRUE(fs::is_empty(work / "outside"));

  const ProcessRun check = runPanel({"--check", "--panel", panel.string()}, {}, work);
  EXPECT_EQ(check.status, 1) << check.out;
  EXPECT_NE(check.out.find("Log: link leads out of the panel folder"), std::string::npos)
      << check.out;
}

// Over the file-size limit a write fails with EFBIG, as on a full disk: reported, the old
// file kept, the panel not killed by SIGXFSZ.
TEST_F(FolderProcess, AnOversizedWriteIsReportedAndTheOldFileStays) {
  const std::string variables = readFile(panel / "Parameter/Variables.txt");
  ASSERT_GT(variables.size(), 1000u);
  fs::remove(panel / "Parameter/Variables.txt");
  writeFile(panel / "Parameter/Variables.txt", variables);
  // A journal of earlier saves already beyond the limit: the next append takes it further.
  const std::string journal =
      runtime::journalRecord("String plant<.note> = \"" + std::string(2000, 'n') + "\"\n");
  writeFile(panel / "Parameter/Variables.journal", journal);
  // The shell's limit is in blocks of 512 bytes (or of 1024): below the file's size either way.
  std::vector<std::string> command = {"/bin/sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\"",
                                      application().string()};
  for (std::string& a : screenshotArguments()) command.push_back(std::move(a));
  command[command.size() - 3] = "1";  // another level, so that the variables are saved
  const ProcessRun r = runProcess(command, {"QT_QPA_PLATFORM=offscreen"}, work);
  EXPECT_NE(r.status, -1) << "killed, by SIGXFSZ most likely: " << r.err;
  // The save of the options' variables is reported like every failure, under the host's save.
  EXPECT_NE(r.err.find("###F:0###saveVariables"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(panel / "Parameter/Variables.txt"), variables);
  EXPECT_EQ(readFile(panel / "Parameter/Variables.journal"), journal);
}

// A journal damaged in a middle record stops the panel: no fold, both files as they were.
TEST_F(FolderProcess, ADamagedJournalStopsThePanelAndIsLeftAsItIs) {
  const std::string variables = readFile(panel / "Parameter/Variables.txt");
  std::string journal = runtime::journalRecord("String plant<.note> = \"a\"\n");
  journal.replace(journal.find(' ') + 1, journal.find('\n') - journal.find(' ') - 1, "500");
  journal += runtime::journalRecord("String plant<.note> = \"b\"\n");
  writeFile(panel / "Parameter/Variables.journal", journal);
  const ProcessRun r = screenshot();
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("journal, byte 0:"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(panel / "Parameter/Variables.txt"), variables);
  EXPECT_EQ(readFile(panel / "Parameter/Variables.journal"), journal);
}

TEST_F(FolderProcess, WhatThePanelCreatesIsOwnerOnlyUnderUmask000) {
  fs::remove(panel / "Parameter/Variables.txt");
  const mode_t old = ::umask(0);
  const ProcessRun r = screenshot();
  ::umask(old);
  EXPECT_EQ(r.status, 0) << r.err;
  // The settings' changes stand in the journal; the variable file is written at a fold.
  EXPECT_EQ(permissions(panel / "Parameter/Variables.journal"), 0600u);
  EXPECT_EQ(permissions(panel / runtime::kLockFile), 0600u);
  EXPECT_EQ(permissions(panel / "Log"), 0700u);
  EXPECT_EQ(permissions(panel / "Log/Audit.log"), 0600u);
}

// The summary counts findings and warnings apart: a warning alone leaves the folder clean.
TEST_F(FolderProcess, TheCheckSummaryCountsFindingsAndWarningsApart) {
  fs::permissions(panel / "Parameter/Variables.txt", fs::perms::others_read, fs::perm_options::add);
  const ProcessRun warned = runPanel({"--check", "--panel", panel.string()}, {}, work);
  EXPECT_EQ(warned.status, 0) << warned.out;
  EXPECT_NE(warned.err.find(panel.string() + ": checks clean, 1 warning\n"), std::string::npos)
      << warned.err;

  fs::create_symlink("/etc", panel / "Log");
  const ProcessRun found = runPanel({"--check", "--panel", panel.string()}, {}, work);
  EXPECT_EQ(found.status, 1) << found.out;
  EXPECT_NE(found.err.find(panel.string() + ": 1 finding, 1 warning\n"), std::string::npos)
      << found.err;
}

// --audit streams: its memory must not grow with the audit (it once held a 100 MB audit three
// times over).
TEST_F(FolderProcess, ReadingTheAuditTakesTheSameMemoryForAnySize) {
  const std::string line =
      "2026-12-22T15:40:01.000001Z\t3\t4\tparameter<.pass_2_tast>\tBoolean False\tBoolean True\n";
  auto audit = [&](size_t bytes) {
    fs::create_directories(panel / "Log");
    {
      std::ofstream file(panel / "Log/Audit.log", std::ios::binary | std::ios::trunc);
      for (size_t written = 0; written < bytes; written += line.size()) file << line;
    }
    const ProcessRun r = runPanel({"--audit", "--panel", panel.string()}, measuredMemory(), work);
    EXPECT_EQ(r.status, 0) << r.err;
    fs::remove(work / "out.txt");
    return r.peakKb;
  };
  const long small = audit(1 << 20);
  const long large = audit(100 << 20);
  std::printf("--audit peak: %ld KB on 1 MB, %ld KB on 100 MB\n", small, large);
  EXPECT_LT(large - small, 20 * 1024) << small << " KB on 1 MB, " << large << " KB on 100 MB";
}

// A file the panel refuses is reported with its cause, and a cause that stays is reported once
// in a run, however often the panel tries the file again.
struct RefusedFile {
  const char* name;
  std::function<void(const fs::path& panel, const fs::path& outside)> setUp;
  bool audit;  // --audit; otherwise a screenshot run that saves a change
  int status;
  const char* message;  // what the report's line says beside its cause
  const char* cause;
};

void PrintTo(const RefusedFile& r, std::ostream* os) {
  *os << r.name;
}

void linkOut(const fs::path& panel, const fs::path& outside, const std::string& name) {
  fs::create_directories((panel / name).parent_path());
  if (fs::exists(panel / name))
    fs::rename(panel / name, outside / "moved");
  else
    writeFile(outside / "moved", "outside\n");
  fs::create_symlink(outside / "moved", panel / name);
}

void fifoAt(const fs::path& panel, const std::string& name) {
  fs::create_directories((panel / name).parent_path());
  ASSERT_EQ(::mkfifo((panel / name).c_str(), 0600), 0);
}

const RefusedFile kRefusedFiles[] = {
    {"AuditFifoWhileRunning",
     [](const fs::path& p, const fs::path&) { fifoAt(p, "Log/Audit.log"); }, false, 0, "AuditLog",
     runtime::kNotRegular},
    {"VariablesLinkedOut",
     [](const fs::path& p, const fs::path& o) { linkOut(p, o, "Parameter/Variables.txt"); }, false,
     2, "Process-variable file cannot be read", runtime::kLeadsOut},
    {"AuditLinkedOutRead",
     [](const fs::path& p, const fs::path& o) { linkOut(p, o, "Log/Audit.log"); }, true, 2,
     "cannot read", runtime::kLeadsOut},
    {"AuditFifoRead", [](const fs::path& p, const fs::path&) { fifoAt(p, "Log/Audit.log"); }, true,
     2, "cannot read", runtime::kNotRegular},
};

class RefusedFileProcess : public FolderProcess,
                           public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFileProcess, IsReportedOnceWithItsCause) {
  const RefusedFile& row = GetParam();
  const fs::path outside = work / "outside";
  fs::create_directories(outside);
  row.setUp(panel, outside);
  const bool linked = fs::exists(outside / "moved");
  const std::string before = linked ? readFile(outside / "moved") : "";
  std::vector<std::string> arguments = {"--audit", "--panel", panel.string()};
  if (!row.audit) {
    arguments = screenshotArguments();
    arguments[3] = "1";  // another level than the folder's, so that a change is saved
  }
  const ProcessRun r = runPanel(arguments, {}, work);
  EXPECT_EQ(r.status, row.status) << r.err;
  const size_t cause = r.err.find(row.cause);
  ASSERT_NE(cause, std::string::npos) << r.err;
  const size_t begin = r.err.rfind('\n', cause) + 1;  // npos + 1: the first line
  const std::string line = r.err.substr(begin, r.err.find('\n', cause) - begin);
  EXPECT_NE(line.find(row.message), std::string::npos) << line;
  EXPECT_EQ(r.err.find(row.cause, cause + 1), std::string::npos) << "reported again: " << r.err;
  if (linked) {
    EXPECT_EQ(readFile(outside / "moved"), before) << "the outside file changed";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileProcess, ::testing::ValuesIn(kRefusedFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orlenta::process_test
