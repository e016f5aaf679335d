// Crash safety of what the panel saves, on a real panel folder: the process variables (the
// master, saved first: the runtime appends their changes to the journal beside the variable
// file after the event, and folds the journal into the file now and then), Program.ini (written
// by OK through the INI service), and the audit after both. A child process saves in a loop and
// is killed with SIGKILL at random moments; afterwards Program.ini must hold one complete
// version, every variable its old or its new value, and every saved change one audit record
// (the next start appends one a kill kept from the audit). A full disk and a read-only folder must
// leave the old contents and report the failure.
//
// ORLENTA_SOAK=1 makes the kill loop long (a few hundred kills); the default is short.

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "base/tests/test_folders.h"
#include "base/text_keys.h"
#include "session/panel_runtime.h"
#include "tests/disk_panel.h"
#include "tests/panel_session.h"
#include "tests/save_agreement.h"
#include "tests/skip_outside_ci.h"
#include "tests/small_tmpfs.h"

namespace orlenta::proof {
namespace {

namespace fs = std::filesystem;

using disk_test::fillUp;
using disk_test::mountSmallTmpfs;
using disk_test::readFile;
using namespace agreement;

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// A panel folder with the display configuration, Program.ini and the variable file.
struct Folder {
  explicit Folder(fs::path at = {}) {
    if (at.empty()) {
      char name[] = "/tmp/orlenta-crash-XXXXXX";
      at = mkdtemp(name);
    }
    root = at;
    writeFile(root / "Orlenta" / "Orlenta.ini", kDisplayConfigText);
    writeFile(programIni(), kProgramIniText);
    writeFile(variables(), runtime::writeVariableFile(startVariables()));
  }
  fs::path programIni() const { return root / "Parameter" / "Program.ini"; }
  fs::path variables() const { return root / "Parameter" / "Variables.txt"; }
  fs::path journal() const { return root / "Parameter" / "Variables.journal"; }
  fs::path root;
};

std::string auditOf(const Folder& f) {
  std::error_code ec;
  return fs::exists(f.root / "Log" / "Audit.log", ec) ? readFile(f.root / "Log" / "Audit.log")
                                                      : std::string();
}

// One change and OK, then the runtime saves the variables after the event, as the host does.
bool changeAndSave(DiskPanel& panel, int n) {
  panel.site->key("Tastatur", 1).touch();
  if (n % 2 == 0) panel.site->key("SchlüsselSchalter1", 2).touch();
  panel.site->footer->touch(10);
  return disk_test::savedAndWritten(panel.rt);
}

// Every few saves the journal is folded into the variable file, so that kills fall into that
// too.
void stepAndFold(DiskPanel& panel, int n) {
  agreement::stepAndSave(panel);
  // The fold waits for the save, as an idle panel's does.
  if (n % 7 == 6 && disk_test::savedAndWritten(panel.rt)) panel.rt.foldNow();
}

int killCount() {
  const char* soak = std::getenv("ORLENTA_SOAK");
  return soak != nullptr && *soak != '\0' && *soak != '0' ? 400 : 25;
}

TEST(CrashSafety, SigkillWhileSavingNeverLeavesAPartialFile) {
  Folder f;
  const std::set<std::string> complete = completeProgramInis();
  std::mt19937 random(20261222);
  const int kills = killCount();
  int caughtSaving = 0, betweenFiles = 0, journalled = 0;
  for (int k = 0; k < kills; ++k) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DiskPanel panel(f.root.string());
      for (int n = 0;; ++n) stepAndFold(panel, n);
    }
    // Start-up takes a few milliseconds; the kill falls anywhere in it or in the saves.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving child ended on its own, status " << status;
    const std::string left = readFile(f.programIni());
    ASSERT_TRUE(complete.count(left)) << "kill " << k << " left Program.ini as:\n" << left;
    caughtSaving += left != kProgramIniText;
    journalled += fs::exists(f.journal()) && fs::file_size(f.journal()) > 0;
    // Program.ini and the audit are copies of the committed saves: a kill may leave them
    // behind the journal (by as many steps as the last record holds), and the restart brings
    // them up to date.
    const int leftStep = stepOfProgramIni(left), committed = stepOfVariables(f.variables());
    betweenFiles += leftStep != committed;
    { runtime::PanelRuntime restart(f.root.string()); }
    const std::string ini = readFile(f.programIni());
    ASSERT_TRUE(complete.count(ini)) << "kill " << k << ": the restart left Program.ini as:\n"
                                     << ini;
    const std::string problem = variableFileProblem(f.variables());
    ASSERT_EQ(problem, "") << "kill " << k;
    const int iniStep = stepOfProgramIni(ini), varStep = stepOfVariables(f.variables());
    // After the restart the variables, Program.ini and the audit all show the last committed
    // save: every change in effect has exactly one record, and no record lacks its change.
    const std::string audit = auditOf(f);
    const AuditChain chain = chainOf(flagRecords(audit));
    ASSERT_EQ(repeatedLines(audit), 0) << "kill " << k << ": a record stands twice";
    ASSERT_EQ(chain.breaks, 0) << "kill " << k << ": a save lost its record";
    // A record the restart copied from the journal has the hash it would have had at once.
    ASSERT_EQ(hashChainBreak(audit), "") << "kill " << k << ":\n" << audit;
    ASSERT_EQ(iniStep, varStep) << "kill " << k << ": Program.ini and the variables differ";
    ASSERT_EQ(chain.step, varStep) << "kill " << k << ": the audit and the variables differ";
  }
  // The start after the last kill completes the audit: it then says what Program.ini holds.
  { runtime::PanelRuntime restart(f.root.string()); }
  const std::string audit = auditOf(f);
  const AuditChain chain = chainOf(flagRecords(audit));
  const int duplicates = repeatedLines(audit), missing = chain.breaks;
  EXPECT_EQ(duplicates, 0);
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(chain.step, stepOfProgramIni(readFile(f.programIni())));
  size_t leftovers = 0;
  for (const auto& e : fs::directory_iterator(f.root / "Parameter")) {
    const fs::path name = e.path().filename();
    leftovers += name != "Program.ini" && name != "Variables.txt" && name != "Variables.journal";
  }
  std::printf(
      "\nCrash safety: %d kills, Program.ini changed by %d of them, the journal held changes "
      "after %d, %zu temporary files left in the folder; killed between a commit and its "
      "copies %d times, each completed by the restart; %d records twice, %d saves without "
      "their record\n",
      kills, caughtSaving, journalled, leftovers, betweenFiles, duplicates, missing);
  fs::remove_all(f.root);
}

// Runs `body` in a child process of its own (mounts and limits stay there); its result text
// comes back through a pipe. "" means all went well.
std::string inChild(const std::function<std::string()>& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    std::string result;
    try {
      result = body();
    } catch (const std::exception& e) {
      result = std::string("exception: ") + e.what();
    }
    const ssize_t written = write(pipeFds[1], result.data(), result.size());
    _exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  close(pipeFds[1]);
  std::string result;
  char buf[4096];
  for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) result.append(buf, size_t(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "the child died: " + result;
  return result;
}

// One change saved with OK on the prepared folder: the old contents must stay, the failure be
// reported once under WerteSchreiben (Program.ini is not written when the master cannot be),
// the operator told once, and the audit record nothing. Once
// `heal` gives the disk back, the next save writes both files and only then the audit records
// what they now hold.
std::string saveMustFailKeepingOldContents(const Folder& f, const std::function<bool()>& heal) {
  const std::string iniBefore = readFile(f.programIni());
  const std::string varsBefore = readFile(f.variables());
  const std::string auditBefore = auditOf(f);
  std::string problems;
  DiskPanel panel(f.root.string());
  const size_t shownBefore = panel.mp.messages.shown.size();
  if (changeAndSave(panel, 1)) problems += "the variable save claims success; ";
  int reported = 0;
  for (const auto& r : panel.rt.received.reports) {
    if (!r.text.ends_with("###WerteSchreiben")) continue;
    ++reported;
    // The file below the panel folder and the system's reason, not "Disk full" alone.
    if (!r.description.starts_with("Parameter/Variables."))
      problems += "the report does not name the file and the cause: " + r.description + "; ";
  }
  if (reported != 1) problems += std::to_string(reported) + " reports under WerteSchreiben; ";
  const std::vector<std::string> told(panel.mp.messages.shown.begin() + shownBefore,
                                      panel.mp.messages.shown.end());
  if (told != std::vector<std::string>{texts::builtInText(texts::kNotSaved)}) {
    problems += "the operator was not told once:";
    for (const std::string& m : panel.mp.messages.shown) problems += " [" + m + "]";
    problems += "; ";
  }
  if (readFile(f.programIni()) != iniBefore) problems += "Program.ini changed; ";
  if (readFile(f.variables()) != varsBefore) problems += "the variable file changed; ";
  if (fs::exists(f.journal()) && fs::file_size(f.journal()) != 0)
    problems += "the journal holds a change; ";
  if (auditOf(f) != auditBefore) problems += "the audit recorded a failed save; ";
  if (!heal()) return problems + "cannot heal; ";

  // Key 1 goes back to its saved value, key switch 1 of level 2 changes: only that is new.
  if (!changeAndSave(panel, 0)) problems += "the save after healing failed; ";
  if (readFile(f.programIni()) == iniBefore) problems += "Program.ini not written after healing; ";
  const std::string audit = auditOf(f).substr(auditBefore.size());
  const bool keySwitch =
      audit.find("parameter<.pass_2_schl_1>\tBoolean True\tBoolean False") != std::string::npos;
  if (!keySwitch || audit.find(vars::tastatur(1)) != std::string::npos)
    problems += "the audit after healing is not what the files hold: " + audit + "; ";
  return problems;
}

// The folder a crash test mounts its own file system on. The parent makes it and removes it
// after the child, with whatever the child wrote into it where it could not mount.
struct MountPoint {
  explicit MountPoint(const std::string& prefix) {
    std::string name = (fs::temp_directory_path() / (prefix + "XXXXXX")).string();
    at = mkdtemp(name.data());
  }
  ~MountPoint() {
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(at, ec))
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(at, ec);
  }
  MountPoint(const MountPoint&) = delete;
  MountPoint& operator=(const MountPoint&) = delete;
  fs::path at;
};

TEST(CrashSafety, AFullDiskKeepsTheOldContentsAndReportsTheFailure) {
  const MountPoint mountPoint("orlenta-full-");
  const std::string result = inChild([at = mountPoint.at] {
    std::string how = "tmpfs";
    if (!mountSmallTmpfs(at, "64k")) {
      // No file system of our own: the kernel's file size limit fails the writes instead.
      how = "file size limit";
      fs::create_directories(at);
    }
    Folder f(at);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlim_t before = limit.rlim_cur;
    if (how == "tmpfs") {
      fillUp(f.root / "Parameter");
    } else {
      signal(SIGXFSZ, SIG_IGN);
      limit.rlim_cur = 64;
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const std::string problems = saveMustFailKeepingOldContents(f, [&] {
      if (how == "tmpfs") return fs::remove(f.root / "Parameter" / "filler");
      limit.rlim_cur = before;
      return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    });
    return problems.empty() ? std::string() : how + ": " + problems;
  });
  EXPECT_EQ(result, "");
}

// What a child returns when it cannot set up what the test needs.
constexpr const char* kSkipped = "skipped: ";

// Parameter/ read-only while Log/ stays writable: the audit could record the failed save.
TEST(CrashSafety, AReadOnlyFolderKeepsTheOldContentsAndReportsTheFailure) {
  const MountPoint mountPoint("orlenta-ro-");
  const std::string result = inChild([at = mountPoint.at] {
    const bool ownMount = mountSmallTmpfs(at, "1m");
    if (!ownMount) fs::create_directories(at);
    Folder f(at);
    fs::create_directories(f.root / "Log");
    const fs::path parameter = f.root / "Parameter";
    if (ownMount) {
      if (mount(parameter.c_str(), parameter.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          mount(nullptr, parameter.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
              0)
        return std::string("cannot make Parameter read-only");
    } else if (getuid() != 0) {
      fs::permissions(parameter, fs::perms::owner_read | fs::perms::owner_exec);
    } else {
      return std::string(kSkipped) + "root ignores modes, and no tmpfs of its own can be mounted";
    }
    return saveMustFailKeepingOldContents(f, [&] {
      // Lazily: the panel holds the folder open, locked as the folder it writes in.
      if (ownMount) return umount2(parameter.c_str(), MNT_DETACH) == 0;
      fs::permissions(parameter, fs::perms::owner_all);
      return true;
    });
  });
  if (result.starts_with(kSkipped)) ORLENTA_SKIP_OUTSIDE_CI(result.substr(std::strlen(kSkipped)));
  EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace orlenta::proof
