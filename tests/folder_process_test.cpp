// orlenta-panel as a process on a panel folder that another panel holds, that has links out,
// under a file-size limit and under umask 000; and --audit on a large audit.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"
#include "runtime/saving/save_record.h"
#include "runtime/variables/variable_journal.h"
#include "session/panel_runtime.h"
#include "tests/controller_process.h"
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

// Nothing a start sets is audited: a journal holding a save whose audit line the audit file
// lacks has the start write the audit all the same, as it brings the copies up to date.
void journalAnAuditedSave(const fs::path& panel) {
  runtime::SaveRecord save;
  save.audit =
      "2026-12-22T15:40:01.000001Z\t1\t3\tparameter<.pass_1_tast>\tBoolean True\tBoolean False\n";
  fs::create_directories(panel / "Parameter");
  std::ofstream(panel / "Parameter/Variables.journal", std::ios::binary | std::ios::app)
      << runtime::journalRecord("Boolean parameter<.pass_1_tast> = False\n",
                                runtime::saveRecordText(save));
}

class FolderProcess : public PanelCopyTest {
 protected:
  // The panel in place: it starts, shows, saves the level and ends at SIGTERM.
  std::vector<std::string> inPlaceArguments() const {
    return {"--panel", panel.string(), "--level", "4"};
  }
  ProcessRun runOnce() { return runInPlace(inPlaceArguments(), {}, work); }
};

TEST_F(FolderProcess, ASecondPanelIsRefusedWhileTheFirstKeepsWorking) {
  auto first = std::make_unique<runtime::PanelRuntime>(panel.string());
  const std::string variables = readFile(panel / "Parameter/Variables.txt");
  const ProcessRun second = runOnce();
  EXPECT_EQ(second.status, 2) << second.err;
  EXPECT_NE(second.err.find(panel.string()), std::string::npos) << second.err;
  EXPECT_NE(second.err.find("in use"), std::string::npos) << second.err;
  EXPECT_EQ(readFile(panel / "Parameter/Variables.txt"), variables) << "the second changed it";

  first->variables->assign("parameter<.pass_2>", Variant("first"));
  EXPECT_TRUE(disk_test::savedAndWritten(*first));
  runtime::DiskFiles disk;
  EXPECT_EQ(runtime::storedVariables(disk, (panel / "Parameter/Variables.txt").string())
                .at("parameter<.pass_2>"),
            Variant("first"));
  // Two in one process are refused as well.
  EXPECT_THROW(runtime::PanelRuntime again(panel.string()), Failure);
  first.reset();
  EXPECT_EQ(runOnce().status, 0) << "the lock goes with the first panel";
}

// The lock is the panel folder's own, so that nothing done to a file in it lets a second panel
// write beside the first. A lock file did let it: removed; linked to Variables.txt, which the
// fold replaced; left by another user (a run with sudo), so that every panel ran without one.
struct LockAttack {
  const char* name;
  std::function<void(const fs::path& panel)> before;  // before the first panel starts
  std::function<void(const fs::path& panel)> during;  // while it runs
  bool otherUser;  // both panels run as a user other than the lock file's
};

void PrintTo(const LockAttack& a, std::ostream* os) {
  *os << a.name;
}

const char* const kOldLockFile = ".orlenta.lock";

const LockAttack kLockAttacks[] = {
    {"LockFileRemoved", [](const fs::path&) {},
     [](const fs::path& p) { fs::remove(p / kOldLockFile); }, false},
    {"LockFileLinkedToTheVariablesThatTheFoldReplaces",
     [](const fs::path& p) {
       fs::create_symlink("Parameter/Variables.txt", p / kOldLockFile);
       // A journal larger than the file: the first panel folds it at its start.
       writeFile(
           p / "Parameter/Variables.journal",
           runtime::journalRecord("String plant<.note> = \"" + std::string(70000, 'n') + "\"\n"));
     },
     [](const fs::path&) {}, false},
    {"LockFileOfAnotherUser",
     [](const fs::path& p) {
       // Owner-only, as a run with sudo leaves it. Run as root, the panels run as nobody;
       // otherwise the file is closed to its owner too.
       writeFile(p / kOldLockFile, "");
       fs::permissions(p / kOldLockFile, ::geteuid() == 0
                                             ? fs::perms::owner_read | fs::perms::owner_write
                                             : fs::perms::none);
     },
     [](const fs::path&) {}, true},
    // Its saves fail, but it is the one panel on the folder all the same.
    {"ReadOnlyFolder",
     [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec); },
     [](const fs::path&) {}, true},
};

class OtherUserFolder : public FolderProcess {
 protected:
  // Hands the work folder's panel and a runtime folder to nobody, when the tests run as root.
  Environment asOtherUser() {
    if (::geteuid() != 0) return {};
    fs::permissions(work, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const fs::path run = work / "run";
    fs::create_directory(run);
    fs::permissions(run, fs::perms::owner_all);
    const auto toNobody = [](const fs::path& p) {
      if (::lchown(p.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "cannot hand over " << p;
    };
    for (const fs::path& p : {panel, run}) {
      toNobody(p);
      for (auto& e : fs::recursive_directory_iterator(p)) {
        if (e.path().filename() != kOldLockFile) toNobody(e.path());
      }
    }
    return {"XDG_RUNTIME_DIR=" + run.string()};
  }
};

class LockedFolder : public OtherUserFolder, public ::testing::WithParamInterface<LockAttack> {};

TEST_P(LockedFolder, ASecondPanelIsRefusedWhateverHappensToALockFile) {
  const LockAttack& attack = GetParam();
  attack.before(panel);
  const bool other = attack.otherUser && ::geteuid() == 0;
  const Environment env = attack.otherUser ? asOtherUser() : Environment{};
  const std::function<void()> asUser = other ? becomeNobody() : std::function<void()>();
  RunningPanel first({"--panel", panel.string(), "--level", "1"}, env, work, asUser);
  ASSERT_TRUE(first.waitFor(kRunningInPlace)) << first.err();
  attack.during(panel);

  const ProcessRun refused = runInPlace(inPlaceArguments(), env, work, asUser);
  EXPECT_EQ(refused.status, 2) << refused.err << "\nthe first panel: " << first.err();
  EXPECT_NE(refused.err.find("The panel folder " + panel.string() + " is in use by another panel"),
            std::string::npos)
      << refused.err;

  first.signal(SIGTERM);
  const ProcessRun ended = first.end();
  fs::permissions(panel, fs::perms::owner_all);
  EXPECT_EQ(ended.status, 0) << ended.err;
  // The second panel's level (4) never reached the folder.
  EXPECT_EQ(readFile(panel / "Parameter/Variables.txt").find("Ch-1.intern<.passwort> = 4\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Attacks, LockedFolder, ::testing::ValuesIn(kLockAttacks),
                         table_test::rowName);

// A folder whose entries are links into another panel folder below it (Parameter ->
// sub/Parameter) once was a second root with a lock of its own: a panel on each folder, at
// once, wrote the same journal and Program.ini. Each folder a panel writes in is locked too,
// however the links lead to it, whichever panel starts first.
struct LinkedPanels {
  const char* name;
  std::function<void(const fs::path& outer)> link;  // its links into outer/sub
  bool outerFirst;
};

void PrintTo(const LinkedPanels& l, std::ostream* os) {
  *os << l.name;
}

void linkParameterFolder(const fs::path& outer) {
  fs::remove_all(outer / "Parameter");
  fs::create_directory_symlink("sub/Parameter", outer / "Parameter");
}

const LinkedPanels kLinkedPanels[] = {
    {"FolderLinkOuterFirst", linkParameterFolder, true},
    {"FolderLinkInnerFirst", linkParameterFolder, false},
    {"FileLinkOuterFirst",
     [](const fs::path& outer) {
       fs::create_symlink("../sub/Parameter/Program.ini", outer / "Parameter/Program.ini");
     },
     true},
    // Log/ is made at the first report, through the link: the folder it would be made in.
    {"LinkToAMissingFolderOuterFirst",
     [](const fs::path& outer) { fs::create_directory_symlink("sub/Log", outer / "Log"); }, true},
};

class LinkedPanelFolders : public FolderProcess,
                           public ::testing::WithParamInterface<LinkedPanels> {};

TEST_P(LinkedPanelFolders, TheSecondPanelIsRefusedNamingTheFirst) {
  const fs::path inner = panel / "sub";
  fs::copy(ORLENTA_SOURCE_DIR "/panel", inner, fs::copy_options::recursive);
  GetParam().link(panel);
  const bool outerFirst = GetParam().outerFirst;
  const fs::path first = outerFirst ? panel : inner, second = outerFirst ? inner : panel;
  RunningPanel running({"--panel", first.string(), "--level", "1"}, {}, work);
  ASSERT_TRUE(running.waitFor(kRunningInPlace)) << running.err();

  const ProcessRun refused = runInPlace({"--panel", second.string(), "--level", "2"}, {}, work);
  EXPECT_EQ(refused.status, 2) << refused.err;
  EXPECT_NE(refused.err.find("The panel folder " + second.string() + " is in use by another panel"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find("the panel on " + fs::canonical(first).string()), std::string::npos)
      << refused.err;
  running.signal(SIGTERM);
  EXPECT_EQ(running.end().status, 0);
  // The second panel's level reached no journal, the first's holds its own.
  const std::string journal = readFile(first / "Parameter/Variables.journal");
  EXPECT_NE(journal.find("Ch-1.intern<.passwort> = 1"), std::string::npos) << journal;
  for (const fs::path& p : {first, second})
    EXPECT_EQ(readFile(p / "Parameter/Variables.journal").find("Ch-1.intern<.passwort> = 2"),
              std::string::npos)
        << p;
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedPanelFolders, ::testing::ValuesIn(kLinkedPanels),
                         table_test::rowName);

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
  EXPECT_NE(check.out.find("Log: error: link leads out of the panel folder"), std::string::npos)
      << check.out;
}

// --script works on a copy: a file the panel in place refuses is refused by the copy, in the
// panel's words, before anything of it is copied.
struct UncopiedFile {
  const char* name;
  std::function<void(const fs::path& file)> make;
  std::string cause;
};

void PrintTo(const UncopiedFile& u, std::ostream* os) {
  *os << u.name;
}

const UncopiedFile kUncopiedFiles[] = {
    {"SparseVariablesOf100GB",
     [](const fs::path& file) {
       const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
       ASSERT_GE(fd, 0);
       EXPECT_EQ(::ftruncate(fd, off_t{100} << 30), 0);
       ::close(fd);
     },
     "File too large: 107374182400 bytes (the limit for process-variable files is 64 MiB)"},
    {"FifoAtVariables",
     [](const fs::path& file) {
       fs::remove(file);
       ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
     },
     runtime::kNotRegular},
};

class UncopiedFileScript : public FolderProcess,
                           public ::testing::WithParamInterface<UncopiedFile> {};

TEST_P(UncopiedFileScript, IsRefusedAsThePanelRefusesIt) {
  const fs::path file = panel / "Parameter/Variables.txt";
  GetParam().make(file);
  writeFile(work / "session.txt", "dump var parameter<.pass_1>\n");
  // A copy that reads the whole file stops at 1 GiB here (2 GiB where the shell counts in KiB)
  // instead of filling the disk.
  const ProcessRun r = runProcess(
      {"/bin/sh", "-c", "ulimit -f 2097152 && exec \"$0\" \"$@\"", application().string(),
       "--panel", panel.string(), "--script", (work / "session.txt").string()},
      {"QT_QPA_PLATFORM=offscreen"}, work);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find(file.string() + ": " + GetParam().cause), std::string::npos) << r.err;
  for (const auto& entry : fs::directory_iterator(work))
    EXPECT_FALSE(entry.path().filename().string().starts_with("orlenta-script-")) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Files, UncopiedFileScript, ::testing::ValuesIn(kUncopiedFiles),
                         table_test::rowName);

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
  // 512 bytes: below the file's size.
  std::vector<std::string> arguments = inPlaceArguments();
  arguments[3] = "1";  // another level, so that the variables are saved
  RunningPanel running(arguments, {}, work, [] {
    const rlimit limit{512, 512};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  // The operator's "not saved" box then waits in the start; the stop closes it.
  if (running.waitFor("###F:0###saveVariables")) running.signal(SIGTERM);
  const ProcessRun r = running.end();
  EXPECT_NE(r.status, -1) << "killed, by SIGXFSZ most likely: " << r.err;
  // The save of the options' variables is reported like every failure, under the host's save.
  EXPECT_NE(r.err.find("###F:0###saveVariables"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("message closed by the stop: "), std::string::npos) << r.err;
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
  const ProcessRun r = runOnce();
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("journal, byte 0:"), std::string::npos) << r.err;
  EXPECT_EQ(readFile(panel / "Parameter/Variables.txt"), variables);
  EXPECT_EQ(readFile(panel / "Parameter/Variables.journal"), journal);
}

TEST_F(FolderProcess, WhatThePanelCreatesIsOwnerOnlyUnderUmask000) {
  fs::remove(panel / "Parameter/Variables.txt");
  const mode_t old = ::umask(0);
  const ProcessRun r = runOnce();
  ::umask(old);
  EXPECT_EQ(r.status, 0) << r.err;
  // The settings' changes stand in the journal; the variable file is written at a fold.
  EXPECT_EQ(permissions(panel / "Parameter/Variables.journal"), 0600u);
  // The next start makes Log/ and the audit, for a save the journal holds.
  journalAnAuditedSave(panel);
  ::umask(0);
  const ProcessRun again = runOnce();
  ::umask(old);
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(permissions(panel / "Log"), 0700u);
  EXPECT_EQ(permissions(panel / "Log/Audit.log"), 0600u);
}

// Under umask 0777 a folder made 0700 is 0000 until its mode is set: a user without the
// superuser's licence could not enter the Log folder the panel had just made, and every report
// was lost; Qt refused the runtime folder, left its own behind. Run as nobody where the tests
// run as root, as the user itself otherwise.
TEST_F(FolderProcess, WhatThePanelCreatesHasItsModeUnderUmask0777AsAnyUser) {
  std::string variables = readFile(panel / "Parameter/Variables.txt");
  const std::string flag = "Boolean parameter<.pass_1_tast> = True";
  ASSERT_NE(variables.find(flag), std::string::npos);
  // The show reports a flag that is no Boolean: the report makes Log/ and its log.
  variables.replace(variables.find(flag), flag.size(), "String parameter<.pass_1_tast> = \"x\"");
  writeFile(panel / "Parameter/Variables.txt", variables);
  const fs::path temporary = work / "tmp";
  fs::create_directory(temporary);
  const bool root = ::geteuid() == 0;
  if (root) handToNobody(work, {panel, temporary});
  const ProcessRun r =
      runInPlace({"--panel", panel.string(), "--level", "1"},
                 {"TMPDIR=" + temporary.string(), "XDG_RUNTIME_DIR"}, work, [root] {
                   ::umask(0777);
                   if (root) becomeNobody()();
                 });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("wrong permissions"), std::string::npos) << r.err;
  EXPECT_EQ(permissions(panel / "Log"), 0700u);
  EXPECT_EQ(permissions(panel / "Log/ErrMessages.log"), 0600u);
  EXPECT_NE(readFile(panel / "Log/ErrMessages.log").find("Type mismatch"), std::string::npos);
  EXPECT_EQ(permissions(panel / "Parameter/Variables.journal"), 0600u);
  const std::string runtimeFolder =
      "orlenta-runtime-" + std::to_string(root ? kNobody : ::geteuid());
  EXPECT_EQ(permissions(temporary / runtimeFolder), 0700u);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(temporary))
    if (e.path().filename() != runtimeFolder) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>()) << "left behind in the temporary folder";
}

// The summary counts findings and warnings apart: a warning alone leaves the folder clean.
// The sample folder's demonstration passwords draw five warnings of their own (four repeated
// digits, an empty level 5); the readable variable file adds one.
TEST_F(FolderProcess, TheCheckSummaryCountsFindingsAndWarningsApart) {
  fs::permissions(panel / "Parameter/Variables.txt", fs::perms::others_read, fs::perm_options::add);
  const ProcessRun warned = runPanel({"--check", "--panel", panel.string()}, {}, work);
  EXPECT_EQ(warned.status, 0) << warned.out;
  EXPECT_NE(warned.err.find(panel.string() + ": checks clean, 6 warnings\n"), std::string::npos)
      << warned.err;

  fs::create_symlink("/etc", panel / "Log");
  const ProcessRun found = runPanel({"--check", "--panel", panel.string()}, {}, work);
  EXPECT_EQ(found.status, 1) << found.out;
  EXPECT_NE(found.err.find(panel.string() + ": 1 finding, 6 warnings\n"), std::string::npos)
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
  bool audit;  // --audit; otherwise a run in place that saves a change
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
     [](const fs::path& p, const fs::path&) {
       fifoAt(p, "Log/Audit.log");
       journalAnAuditedSave(p);
     },
     false, 0, "AuditLog", runtime::kNotRegular},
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
    arguments = inPlaceArguments();
    arguments[3] = "1";  // another level than the folder's, so that a change is saved
  }
  const ProcessRun r = row.audit ? runPanel(arguments, {}, work) : runInPlace(arguments, {}, work);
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
                         table_test::rowName);

// A standard error whose reader went away (`orlenta-panel ... 2>&1 | head -1`) killed the
// panel with SIGPIPE at its first report, before the report reached the log. Now every report
// is in Log/ErrMessages.log first, and the panel goes on to its end.
struct ClosedErrorCase {
  const char* name;
  std::function<void(const fs::path& panel)> setUp;
  const char* logged;  // what the error log must hold
};

void PrintTo(const ClosedErrorCase& c, std::ostream* os) {
  *os << c.name;
}

const ClosedErrorCase kClosedErrorCases[] = {
    // The control's report of a show that cannot read the controller.
    {"ControllerAway",
     [](const fs::path& p) {
       std::string map = readFile(ORLENTA_SOURCE_DIR "/panel/Parameter/Modbus.ini.example");
       map.replace(map.find("Port=5020"), 9, "Port=" + std::to_string(proof::unusedPort()));
       writeFile(p / "Parameter/Modbus.ini", map);
     },
     "controller"},
    // The audit's report of an audit file it cannot append to.
    {"AuditRefused",
     [](const fs::path& p) {
       fs::create_directories(p / "Log");
       ASSERT_EQ(::mkfifo((p / "Log/Audit.log").c_str(), 0600), 0);
       journalAnAuditedSave(p);
     },
     runtime::kNotRegular},
};

class ClosedStandardError : public FolderProcess,
                            public ::testing::WithParamInterface<ClosedErrorCase> {};

// Fills the pipe through an open file description of its own, non-blocking, so that the end
// the panel gets stays blocking.
void fillPipe(int writeEnd) {
  const std::string own = "/proc/self/fd/" + std::to_string(writeEnd);
  const int fd = ::open(own.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(fd, 0) << own;
  const std::string chunk(4096, 'x');
  while (::write(fd, chunk.data(), chunk.size()) > 0) {
  }
  EXPECT_EQ(errno, EAGAIN);
  ::close(fd);
}

bool holdsWithin(const std::function<bool()>& condition, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A standard error that nobody reads (a pipe left full) once stopped the panel at its first
// report, blocked in write: it no longer scanned, saved or ended at SIGTERM. Now what standard
// error cannot take is left out there, and the log has every report.
TEST_F(FolderProcess, AFullStandardErrorNeverStopsThePanel) {
  // The show reports a flag that is no Boolean.
  std::string variables = readFile(panel / "Parameter/Variables.txt");
  const std::string flag = "Boolean parameter<.pass_1_tast> = True";
  ASSERT_NE(variables.find(flag), std::string::npos);
  variables.replace(variables.find(flag), flag.size(), "String parameter<.pass_1_tast> = \"x\"");
  writeFile(panel / "Parameter/Variables.txt", variables);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  fillPipe(ends[1]);
  const pid_t child = fork();
  if (child == 0) {
    ::dup2(ends[1], STDERR_FILENO);
    if (!freopen((work / "out.txt").c_str(), "w", stdout)) _exit(99);
    execute({application().string(), "--panel", panel.string(), "--level", "1"},
            {"QT_QPA_PLATFORM=offscreen"}, work);
  }
  ::close(ends[1]);
  const bool reported = holdsWithin(
      [&] {
        return readFile(panel / "Log/ErrMessages.log").find("Type mismatch") != std::string::npos;
      },
      std::chrono::seconds(60));
  ::kill(child, SIGTERM);
  int status = 0;
  const bool ended = holdsWithin([&] { return ::waitpid(child, &status, WNOHANG) == child; },
                                 std::chrono::seconds(30));
  if (!ended) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  ::close(ends[0]);
  EXPECT_TRUE(reported);
  ASSERT_TRUE(ended) << "blocked in a write to standard error, SIGTERM did not end it";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_P(ClosedStandardError, ReportsReachTheLogAndThePanelGoesOn) {
  GetParam().setUp(panel);
  std::vector<std::string> arguments = inPlaceArguments();
  arguments[3] = "1";  // another level than the folder's, so that a change is saved
  RunningPanel running(arguments, {}, work, [] {
    int ends[2];
    if (::pipe(ends) != 0) _exit(96);
    ::close(ends[0]);
    ::dup2(ends[1], STDERR_FILENO);
  });
  // Nothing to read on standard error: the log says when the report came.
  const bool logged = holdsWithin(
      [&] {
        return readFile(panel / "Log/ErrMessages.log").find(GetParam().logged) != std::string::npos;
      },
      std::chrono::seconds(60));
  running.signal(SIGTERM);
  const ProcessRun r = running.end();
  EXPECT_TRUE(logged);
  EXPECT_EQ(r.status, 0) << "-1: killed, by SIGPIPE most likely";
}

INSTANTIATE_TEST_SUITE_P(Reports, ClosedStandardError, ::testing::ValuesIn(kClosedErrorCases),
                         table_test::rowName);

}  // namespace
}  // namespace orlenta::process_test
