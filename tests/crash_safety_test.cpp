// Crash safety of what the panel saves, on a real panel folder: Program.ini (written by OK
// through the INI service) and the process variables (the runtime appends their changes to the
// journal beside the variable file after the event, and folds the journal into the file now
// and then). A child process saves both in a loop and is killed with SIGKILL at random
// moments; afterwards Program.ini must hold one complete version and every variable its old or
// its new value. A full disk and a read-only folder must leave the old contents and report the
// failure.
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
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "runtime/panel_runtime.h"
#include "runtime/tests/test_folders.h"
#include "tests/disk_panel.h"
#include "tests/panel_session.h"

namespace orlenta::proof {
namespace {

namespace fs = std::filesystem;

using disk_test::readFile;

void writeFile(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

runtime::VariableMap startVariables() {
  runtime::VariableMap v;
  setStartValues([&](const std::string& n, Variant value) { v[n] = std::move(value); });
  v[runtime::hostvars::kBearbeitungErlaubt] = Variant::boolean(true);
  return v;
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

// One change and OK, then the runtime saves the variables after the event, as the host does.
// Every few saves the journal is folded into the variable file, so that kills fall into that
// too.
bool changeAndSave(DiskPanel& panel, int n) {
  panel.site->key("Tastatur", 1).touch();
  if (n % 2 == 0) panel.site->key("SchlüsselSchalter1", 2).touch();
  panel.site->footer->touch(10);
  const bool saved = panel.rt.saveVariables();
  if (saved && n % 7 == 6) panel.rt.variables->compact();
  return saved;
}

// Every complete Program.ini the loop can write: the two toggled flags in each combination.
std::set<std::string> completeProgramInis() {
  std::set<std::string> all;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      all.insert(programIni([&](int i) {
        Level l = kLevels[i - 1];
        if (i == 1 && a) l.tast = !l.tast;
        if (i == 2 && b) l.schl1 = !l.schl1;
        return l;
      }));
  return all;
}

// What is wrong with the stored variables, or "" when each holds its old or its new value:
// every variable the loop does not touch as it started, the two flags it toggles Booleans.
std::string variableFileProblem(const fs::path& p) {
  try {
    runtime::DiskFiles disk;
    const runtime::VariableMap v = runtime::storedVariables(disk, p.string());
    const std::set<std::string> toggled = {vars::tastatur(1), vars::schluessel(2, 1)};
    for (const auto& [name, value] : startVariables()) {
      auto it = v.find(name);
      if (it == v.end()) return "the store lost " + name;
      if (toggled.count(name) ? it->second.type() != VarType::Boolean : !(it->second == value))
        return name + " is neither its old nor its new value";
    }
    return {};
  } catch (const Failure& f) {
    return "variables unreadable: " + f.description();
  }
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
  int caughtSaving = 0, journalled = 0;
  for (int k = 0; k < kills; ++k) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      DiskPanel panel(f.root.string());
      for (int n = 0;; ++n) changeAndSave(panel, n);
    }
    // Start-up takes a few milliseconds; the kill falls anywhere in it or in the saves.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 40000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the saving child ended on its own, status " << status;
    const std::string ini = readFile(f.programIni());
    ASSERT_TRUE(complete.count(ini)) << "kill " << k << " left Program.ini as:\n" << ini;
    const std::string problem = variableFileProblem(f.variables());
    ASSERT_EQ(problem, "") << "kill " << k;
    caughtSaving += ini != kProgramIniText;
    journalled += fs::exists(f.journal()) && fs::file_size(f.journal()) > 0;
  }
  size_t leftovers = 0;
  for (const auto& e : fs::directory_iterator(f.root / "Parameter")) {
    const fs::path name = e.path().filename();
    leftovers += name != "Program.ini" && name != "Variables.txt" && name != "Variables.journal";
  }
  std::printf(
      "\nCrash safety: %d kills, Program.ini changed by %d of them, the journal held changes "
      "after %d, %zu temporary files left in the folder\n",
      kills, caughtSaving, journalled, leftovers);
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

// A private mount namespace with a small tmpfs at `at`: as root directly, otherwise in a user
// namespace of our own. False where the system allows neither.
bool mountSmallTmpfs(const fs::path& at, const char* size) {
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(CLONE_NEWNS) != 0) {
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    writeFile("/proc/self/setgroups", "deny");
    writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  fs::create_directories(at);
  return mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
}

// One change saved with OK on the prepared folder; the old contents must stay and both saves
// must be refused with a report and a failed variable save.
std::string saveMustFailKeepingOldContents(const Folder& f) {
  const std::string iniBefore = readFile(f.programIni());
  const std::string varsBefore = readFile(f.variables());
  std::string problems;
  {
    DiskPanel panel(f.root.string());
    if (changeAndSave(panel, 1)) problems += "the variable save claims success; ";
    bool reported = false;
    for (const auto& r : panel.rt.journal.reports)
      reported |= r.text.ends_with("###WerteSchreiben");
    if (!reported) problems += "no report under WerteSchreiben; ";
  }
  if (readFile(f.programIni()) != iniBefore) problems += "Program.ini changed; ";
  if (readFile(f.variables()) != varsBefore) problems += "the variable file changed; ";
  if (fs::exists(f.journal()) && fs::file_size(f.journal()) != 0)
    problems += "the journal holds a change; ";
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

void fillUp(const fs::path& folder) {
  std::ofstream filler(folder / "filler", std::ios::binary);
  const std::string block(512, 'f');
  for (int i = 0; i < 100000 && filler; ++i) filler.write(block.data(), block.size());
}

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
    if (how == "tmpfs") {
      fillUp(f.root / "Parameter");
    } else {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{64, 64};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    const std::string problems = saveMustFailKeepingOldContents(f);
    return problems.empty() ? std::string() : how + ": " + problems;
  });
  EXPECT_EQ(result, "");
}

TEST(CrashSafety, AReadOnlyFolderKeepsTheOldContentsAndReportsTheFailure) {
  const MountPoint mountPoint("orlenta-ro-");
  const std::string result = inChild([at = mountPoint.at] {
    const bool ownMount = mountSmallTmpfs(at, "1m");
    if (!ownMount) fs::create_directories(at);
    Folder f(at);
    if (ownMount) {
      if (mount(nullptr, at.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        return std::string("cannot remount read-only");
    } else if (getuid() != 0) {
      fs::permissions(f.root / "Parameter", fs::perms::owner_read | fs::perms::owner_exec);
    } else {
      return std::string();  // root without a mount of its own: nothing is read-only
    }
    return saveMustFailKeepingOldContents(f);
  });
  EXPECT_EQ(result, "");
}

}  // namespace
}  // namespace orlenta::proof
