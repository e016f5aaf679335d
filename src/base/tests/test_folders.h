#pragma once
// Real folders for the tests of file access, and a way to run a piece of a test without the
// superuser's licence to ignore permission bits.

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace orlenta::disk_test {

// A fresh folder NAME-XXXXXX in the temporary folder (TMPDIR, /tmp without it), which the
// caller removes.
inline std::string madeTemporaryFolder(const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed: " + pattern);
  return pattern;
}

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() : path_(madeTemporaryFolder("orlenta")) {}
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ec;
    // Permissions a test took away must not keep the folder from going.
    for (auto& e : std::filesystem::recursive_directory_iterator(path_, ec))
      if (!e.is_symlink()) ::chmod(e.path().c_str(), 0700);
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, ec);
  }

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << contents;
}

inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The lines of the text that end in '\n', without it; an unended rest is left out.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

// The audit lines of the text without their links in the hash chain, as they read before it.
inline std::vector<std::string> unchainedLinesOf(const std::string& text) {
  std::vector<std::string> out = linesOf(text);
  for (std::string& line : out) {
    const size_t tab = line.rfind("\tchain=");
    if (tab != std::string::npos) line.resize(tab);
  }
  return out;
}

inline unsigned permissions(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

// How many names a folder holds; a temporary file left behind shows up here.
inline int entriesIn(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Runs the body in a child process that is subject to permission bits: as the user nobody
// when the tests run as root, after handing the folder and everything in it to that user.
// The child's exit code is the body's result; a signal or an escaping exception gives 100+.
inline int asUnprivileged(const TempFolder& folder, const std::function<int()>& body) {
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  if (root) {
    // A file left to root would pass for one the body cannot reach: that is a failure too.
    if (::lchown(folder.path().c_str(), kNobody, kNobody) != 0) return 103;
    for (auto& e : std::filesystem::recursive_directory_iterator(folder.path()))
      if (::lchown(e.path().c_str(), kNobody, kNobody) != 0) return 103;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    int rc = 101;
    if (!root ||
        (::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0)) {
      try {
        rc = body();
      } catch (...) {
        rc = 102;
      }
    }
    ::_exit(rc);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// The step after an event, and then its outcome: the writer has written the save.
template <class Runtime>
bool savedAndWritten(Runtime& rt) {
  rt.saveVariables();
  return rt.settle(std::chrono::seconds(10)) && rt.lastSaveSucceeded();
}

}  // namespace orlenta::disk_test
