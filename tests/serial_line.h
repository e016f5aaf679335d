#pragma once
// A real serial line for the tests: a pair of pseudo-terminals that socat (Debian's socat)
// joins, each end a link in a folder of the test's own. The simulated controller serves on one
// end, the panel opens the other. Ready once socat says it carries data; stopped by its pid,
// which removes the links.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tests/test_folders.h"
#include "tests/controller_process.h"

namespace orlenta::proof {

class SerialLine {
 public:
  SerialLine() {
    const int err =
        spawnTelling({"/usr/bin/socat", "-d", "-d", "pty,raw,echo=0,link=" + controllerEnd(),
                      "pty,raw,echo=0,link=" + panelEnd()},
                     STDERR_FILENO, pid_);
    if (err < 0) throw std::runtime_error("cannot start socat (scripts/install-deps installs it)");
    // Its notices, until the one that says both ends are there.
    std::string said;
    for (std::string line; (line = lineFrom(err)) != "";) {
      said += line + "\n";
      if (line.find("starting data transfer loop") != std::string::npos) break;
    }
    ::close(err);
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

// The way a test reaches the simulated controller: TCP on loopback, or a serial line of its
// own (Modbus RTU at 115200 baud, no parity, as a pseudo-terminal takes).
enum class Way { Tcp, SerialLine };

class WayToController {
 public:
  explicit WayToController(Way way) {
    if (way == Way::SerialLine) line_.emplace();
  }
  // The simulator's options for it.
  std::vector<std::string> simulator(std::vector<std::string> options) const {
    if (line_)
      options.insert(options.end(), {"--serial", line_->controllerEnd(), "--baud", "115200"});
    return options;
  }
  // A map of the example's [Connection] (Host=127.0.0.1, Port=N) for it.
  std::string map(const std::string& tcpMap) const {
    if (!line_) return tcpMap;
    return std::regex_replace(tcpMap, std::regex("Host=127\\.0\\.0\\.1\nPort=[0-9]+"),
                              "Device=" + line_->panelEnd() + "\nBaud=115200\nParity=N");
  }
  // The panel's end of the line.
  std::string device() const { return line_ ? line_->panelEnd() : ""; }

 private:
  std::optional<SerialLine> line_;
};

inline const char* nameOf(Way way) {
  return way == Way::Tcp ? "tcp" : "serial_line";
}

}  // namespace orlenta::proof
