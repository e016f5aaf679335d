#pragma once
// The files the INI benchmarks run on, and the raw floor: what reading and durably replacing
// the same bytes costs with nothing but the system calls.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace orlenta::bench {

struct IniSubject {
  std::string name;
  std::string path;
  std::string bytes;
  // Every section and key of the file, in file order.
  std::vector<std::pair<std::string, std::string>> keys;
};

// A file of `sections` sections with `entries` entries each, in the form the service writes.
inline IniSubject makeSubject(const std::string& folder, const std::string& name, int sections,
                              int entries, const char* sectionName, const char* keyName) {
  IniSubject s{name, folder + "/" + name + ".ini", {}, {}};
  char value[64];
  for (int k = 1; k <= sections; ++k) {
    const std::string section = sectionName + std::to_string(k);
    s.bytes += "[" + section + "]\r\n";
    for (int i = 1; i <= entries; ++i) {
      const std::string key = keyName + std::to_string(i);
      std::snprintf(value, sizeof value, "setting-%04d-%02d-abcdefgh", k, i);
      s.bytes += key + "=" + value + "\r\n";
      s.keys.emplace_back(section, key);
    }
  }
  std::ofstream(s.path, std::ios::binary | std::ios::trunc) << s.bytes;
  return s;
}

// Program.ini as the panel writes it: five password levels of a word and four flags (377 bytes).
inline IniSubject makeProgramIni(const std::string& folder) {
  IniSubject s{"Program", folder + "/Program.ini", {}, {}};
  for (int level = 1; level <= 5; ++level) {
    const std::string section = "Password" + std::to_string(level);
    s.bytes += "[" + section + "]\r\n";
    const std::pair<const char*, std::string> entries[] = {
        {"Word", "pass" + std::to_string(level)},
        {"Keyboard", "true"},
        {"Key1", "false"},
        {"Key2", level % 2 == 1 ? "true" : "false"},
        {"Key3", "false"}};
    for (const auto& [key, value] : entries) {
      s.bytes += std::string(key) + "=" + value + "\r\n";
      s.keys.emplace_back(section, key);
    }
  }
  std::ofstream(s.path, std::ios::binary | std::ios::trunc) << s.bytes;
  return s;
}

inline std::string benchFolder() {
  const char* chosen = std::getenv("ORLENTA_BENCH_DIR");
  std::string pattern =
      (chosen != nullptr ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path()) /
      "orlenta-bench-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

// One read() of the whole file into a buffer of its size.
inline size_t rawRead(const std::string& path, std::string& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const ssize_t n = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  return static_cast<size_t>(n);
}

// One durable atomic replace: temporary file, write, fsync, rename, fsync of the folder.
inline void rawAtomicWrite(const std::string& path, const std::string& bytes) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temporary.c_str(), path.c_str()) != 0)
    throw std::runtime_error("raw write failed");
  const int dir =
      ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ::fsync(dir);
  ::close(dir);
}

}  // namespace orlenta::bench
