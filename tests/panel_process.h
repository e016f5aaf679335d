#pragma once
// orlenta-panel as a process of its own, for the tests that are about the process: its exit
// status, its output, its signals. Every run has a time limit: a hang counts as a failure.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/tests/test_folders.h"
#include "tests/skip_outside_ci.h"

namespace orlenta::process_test {

namespace fs = std::filesystem;

// orlenta-panel in the build folder this test program was built in.
inline fs::path application() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path().parent_path() / "app" / "orlenta-panel";
}

struct ProcessRun {
  int status = -1;  // exit status; -1 when killed or stopped
  std::string out, err;
  long peakKb = 0;  // peak resident memory
};

// The environment of a child: "NAME=value" sets, "NAME" alone removes. TMPDIR is always the
// test's work folder, so that whatever the panel leaves behind is seen there.
using Environment = std::vector<std::string>;

// In the child: sets the environment and runs the program with its arguments; never returns.
[[noreturn]] inline void execute(const std::vector<std::string>& command, const Environment& env,
                                 const fs::path& work) {
  setenv("TMPDIR", work.c_str(), 1);
  for (const std::string& e : env) {
    const size_t eq = e.find('=');
    if (eq == std::string::npos)
      unsetenv(e.c_str());
    else
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  alarm(120);
  std::vector<char*> argv;
  for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(98);
}

inline ProcessRun waitFor(pid_t child, const fs::path& out, const fs::path& err) {
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ProcessRun r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.peakKb = usage.ru_maxrss;
  r.out = disk_test::readFile(out);
  r.err = disk_test::readFile(err);
  return r;
}

// Runs the command to its end; its output goes through files in `work`.
inline ProcessRun runProcess(const std::vector<std::string>& command, const Environment& env,
                             const fs::path& work) {
  const fs::path out = work / "out.txt", err = work / "err.txt";
  const pid_t child = fork();
  if (child == 0) {
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(99);
    execute(command, env, work);
  }
  return waitFor(child, out, err);
}

// The folder that stands in for XDG_RUNTIME_DIR, one for each user in the temporary folder,
// used again by every run: it stays, by design.
inline std::string runtimeFolderName() {
  return "orlenta-runtime-" + std::to_string(::geteuid());
}

// What the panel says once it shows a panel folder in place and waits for the operator.
inline const std::string kRunningInPlace = "orlenta-panel: running on the panel folder ";

// orlenta-panel running until the test ends it, offscreen unless `env` says otherwise; its
// standard error is read as it comes. `inChild` runs in the child just before the panel starts
// (to hold signals back, or to become another user). Killed when dropped still running.
class RunningPanel {
 public:
  RunningPanel(std::vector<std::string> arguments, Environment env, const fs::path& work,
               const std::function<void()>& inChild = {})
      : work_(work) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    arguments.insert(arguments.begin(), application().string());
    env.insert(env.begin(), "QT_QPA_PLATFORM=offscreen");
    pid_ = fork();
    if (pid_ == 0) {
      ::close(ends[0]);
      ::dup2(ends[1], STDERR_FILENO);
      if (!freopen((work / "out.txt").c_str(), "w", stdout)) _exit(99);
      if (inChild) inChild();
      execute(arguments, env, work);
    }
    ::close(ends[1]);
    fd_ = ends[0];
  }
  ~RunningPanel() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      end();
    }
    if (fd_ >= 0) ::close(fd_);
  }
  RunningPanel(const RunningPanel&) = delete;
  RunningPanel& operator=(const RunningPanel&) = delete;

  // Reads standard error until it holds the marker; false when it ended first. An empty
  // marker reads to the end.
  bool waitFor(const std::string& marker) {
    char buffer[4096];
    while (marker.empty() || err_.find(marker) == std::string::npos) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      err_.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
  void signal(int s) { ::kill(pid_, s); }
  // Reads standard error to its end and waits for the panel's end.
  ProcessRun end() {
    waitFor("");
    ProcessRun r = process_test::waitFor(pid_, work_ / "out.txt", work_ / "out.txt");
    pid_ = 0;
    r.err = err_;
    return r;
  }
  const std::string& err() const { return err_; }

 private:
  fs::path work_;
  pid_t pid_ = 0;
  int fd_ = -1;
  std::string err_;
};

// The user that a test running as root hands a folder to: root may write any file.
inline constexpr uid_t kNobody = 65534;

// For RunningPanel's `inChild`: the child becomes nobody (exit status 97 where it cannot).
inline std::function<void()> becomeNobody() {
  return [] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) _exit(97);
  };
}

// Hands the folders and everything in them to nobody, and lets nobody through `work` to them.
inline void handToNobody(const fs::path& work, std::initializer_list<fs::path> folders) {
  fs::permissions(work, fs::perms::owner_all | fs::perms::others_exec);
  for (const fs::path& p : folders) {
    ASSERT_EQ(::lchown(p.c_str(), kNobody, kNobody), 0) << p;
    for (auto& e : fs::recursive_directory_iterator(p))
      ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0) << e.path();
  }
}

// orlenta-panel on a panel folder in place until it shows it, then stopped with SIGTERM: a run
// that starts, shows, saves what its options set and ends (status 0). One that ends first by
// itself (a folder it refuses, say) ends as it does. A preview would run on a copy instead.
inline ProcessRun runInPlace(std::vector<std::string> arguments, Environment env,
                             const fs::path& work, const std::function<void()>& inChild = {}) {
  RunningPanel running(std::move(arguments), std::move(env), work, inChild);
  if (running.waitFor(kRunningInPlace)) running.signal(SIGTERM);
  return running.end();
}

// orlenta-panel with these arguments, offscreen unless `env` says otherwise.
inline ProcessRun runPanel(std::vector<std::string> arguments, Environment env,
                           const fs::path& work) {
  arguments.insert(arguments.begin(), application().string());
  env.insert(env.begin(), "QT_QPA_PLATFORM=offscreen");
  return runProcess(arguments, env, work);
}

// The environment of a child whose peak memory a test compares. Under AddressSanitizer the
// child runs without its quarantine, which would hold every freed block, so that the peak
// grew with the work done however little stays live.
inline Environment measuredMemory() {
#if defined(__SANITIZE_ADDRESS__)
  return {"ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0"};
#else
  return {};
#endif
}

// A work folder of its own for each test, removed after it; skipped where the application was
// not built (a build without Qt).
class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(application())) ORLENTA_SKIP_OUTSIDE_CI("orlenta-panel was not built");
    work = disk_test::madeTemporaryFolder("orlenta-process");
  }
  void TearDown() override {
    if (!work.empty()) fs::remove_all(work);
  }
  fs::path work;
};

// The same, with a fresh copy of the sample panel folder in it.
class PanelCopyTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    if (IsSkipped()) return;
    panel = work / "panel";
    fs::copy(ORLENTA_SOURCE_DIR "/panel", panel, fs::copy_options::recursive);
  }
  fs::path panel;
};

}  // namespace orlenta::process_test
