#pragma once
// orlenta-panel as a process of its own, for the tests that run it: a time limit as the only
// hang detection, its output and its peak memory.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/tests/test_folders.h"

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
  int signal = 0;   // the signal that ended it, if one did
  std::string out, err;
  long peakKb = 0;  // peak resident memory
};

// Runs orlenta-panel with the arguments, offscreen, its temporary files in `work`; a run past
// two minutes is killed. `fileLimit` bytes: the largest file it may write.
inline ProcessRun runPanel(const std::vector<std::string>& arguments, const fs::path& work,
                           rlim_t fileLimit = RLIM_INFINITY) {
  const fs::path out = work / "out.txt", err = work / "err.txt";
  const pid_t child = fork();
  if (child == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("TMPDIR", work.c_str(), 1);
    alarm(120);
    const rlimit limit{fileLimit, fileLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(99);
    const std::string app = application().string();
    std::vector<char*> argv{const_cast<char*>(app.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(app.c_str(), argv.data());
    _exit(98);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  ProcessRun r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.peakKb = usage.ru_maxrss;
  r.out = disk_test::readFile(out);
  r.err = disk_test::readFile(err);
  return r;
}

// Runs a script on a panel folder (a copy of it, as --script always does).
inline ProcessRun runScript(const fs::path& panel, const std::string& script, const fs::path& work,
                            rlim_t fileLimit = RLIM_INFINITY) {
  disk_test::writeFile(work / "session.txt", script);
  return runPanel({"--panel", panel.string(), "--script", (work / "session.txt").string()}, work,
                  fileLimit);
}

// A fresh copy of the sample panel folder in a work folder of its own, removed afterwards.
// Skipped where the application was not built (a build without Qt).
class ProcessTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(application())) GTEST_SKIP() << "orlenta-panel was not built";
    char name[] = "/tmp/orlenta-process-XXXXXX";
    work = mkdtemp(name);
    panel = work / "panel";
    fs::copy(ORLENTA_SOURCE_DIR "/panel", panel, fs::copy_options::recursive);
  }
  void TearDown() override {
    if (!work.empty()) fs::remove_all(work);
  }
  fs::path work, panel;
};

}  // namespace orlenta::process_test
