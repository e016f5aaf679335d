#pragma once
// The simulated controller (scripts/simulate-controller, Debian's python3-pymodbus) as a real
// server for the tests: started on 127.0.0.1, at a free port or a given one (and on a serial
// line with the option "--serial"), and stopped by its pid. Ready once it says where it serves;
// no sleeps.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace orlenta::proof {

// Starts `args` (a whole path first) with the child's `fd`, its standard output or error, on a
// pipe: the pipe's read end, or -1 when it did not start.
inline int spawnTelling(std::vector<std::string> args, int fd, pid_t& pid) {
  int ends[2];
  if (::pipe(ends) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], fd);
  posix_spawn_file_actions_addclose(&actions, ends[0]);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  if (rc == 0) return ends[0];
  ::close(ends[0]);
  pid = 0;
  return -1;
}

// One line the child told, without its newline; "" at its end.
inline std::string lineFrom(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

class ControllerProcess {
 public:
  // Serves the map's variables with the start values of the variable file; `options` go to
  // the simulator as they stand ("--keep-nothing").
  ControllerProcess(std::string map, std::string values, int port = 0,
                    std::vector<std::string> options = {})
      : map_(std::move(map)), values_(std::move(values)), options_(std::move(options)) {
    start(port);
  }
  ~ControllerProcess() { stop(); }
  ControllerProcess(const ControllerProcess&) = delete;
  ControllerProcess& operator=(const ControllerProcess&) = delete;

  int port() const { return port_; }
  bool running() const { return pid_ > 0; }

  // SIGKILL: gone at once, its connections reset.
  void kill() { stop(); }
  // SIGSTOP: it takes connections (the kernel does) but answers nothing; thaw lets it go on.
  void freeze() { ::kill(pid_, SIGSTOP); }
  void thaw() { ::kill(pid_, SIGCONT); }
  // Starts again on the same port, with the start values again.
  void restart() {
    stop();
    start(port_);
  }

 private:
  void start(int port) {
    const std::string script = std::string(ORLENTA_SOURCE_DIR) + "/scripts/simulate-controller";
    std::vector<std::string> args = {"/usr/bin/python3",   script,  "--port",
                                     std::to_string(port), "--map", map_,
                                     "--values",           values_};
    args.insert(args.end(), options_.begin(), options_.end());
    const int out = spawnTelling(args, STDOUT_FILENO, pid_);
    if (out < 0) throw std::runtime_error("cannot start the simulated controller");
    const std::string line = lineFrom(out);
    ::close(out);
    // "controller serving on 127.0.0.1:PORT", and " and on PATH" with a serial line.
    const std::string serving = "controller serving on 127.0.0.1:";
    if (line.rfind(serving, 0) != 0) {
      stop();
      throw std::runtime_error("the simulated controller did not start: " + line);
    }
    port_ = std::stoi(line.substr(serving.size()));
  }

  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::kill(pid_, SIGCONT);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = 0;
  }

  std::string map_, values_;
  std::vector<std::string> options_;
  pid_t pid_ = 0;
  int port_ = 0;
};

// A loopback port that nothing listens on (it did for a moment, to be given one).
inline int unusedPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t n = sizeof a;
  ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  ::close(s);
  return ntohs(a.sin_port);
}

}  // namespace orlenta::proof
