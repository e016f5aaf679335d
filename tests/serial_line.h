#pragma once
// A real serial line for the tests: a pair of pseudo-terminals that socat (Debian's socat)
// joins, each end a link in a folder of the test's own. The simulated controller serves on one
// end, the panel opens the other. Ready once socat says it carries data; stopped by its pid,
// which removes the links.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/tests/test_folders.h"

extern char** environ;

namespace orlenta::proof {

class SerialLine {
 public:
  SerialLine() {
    int err[2];
    if (::pipe(err) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> args = {"/usr/bin/socat", "-d", "-d",
                                     "pty,raw,echo=0,link=" + controllerEnd(),
                                     "pty,raw,echo=0,link=" + panelEnd()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    if (rc != 0) {
      ::close(err[0]);
      pid_ = 0;
      throw std::runtime_error("cannot start socat (scripts/install-deps installs it)");
    }
    // Its notices, until the one that says both ends are there.
    std::string said;
    for (std::string line; (line = lineOf(err[0])) != "";) {
      said += line + "\n";
      if (line.find("starting data transfer loop") != std::string::npos) break;
    }
    ::close(err[0]);
    if (said.find("starting data transfer loop") == std::string::npos) {
      stop();
      throw std::runtime_error("socat did not join the pseudo-terminals: " + said);
    }
  }
  ~SerialLine() { stop(); }
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  std::string controllerEnd() const { return folder_ / "controller"; }
  std::string panelEnd() const { return folder_ / "panel"; }

 private:
  static std::string lineOf(int fd) {
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

  disk_test::TempFolder folder_;
  pid_t pid_ = 0;
};

}  // namespace orlenta::proof
