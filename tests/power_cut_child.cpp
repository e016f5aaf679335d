// power_cut_child OPERATION FOLDER: one way of writing a panel folder, for power_cut_test.cpp.
// The folder holds Parameter/Program.ini and Parameter/Variables.journal. The child does the
// operation, says "done" on standard output and waits to be killed, as a panel between saves.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "runtime/files/disk_files.h"

namespace {

std::string folder;

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "power_cut_child: %s: %s\n", what.c_str(), std::strerror(errno));
  _exit(1);
}

std::string at(const std::string& name) {
  return folder + "/" + name;
}

int openFile(const std::string& name, int flags) {
  const int fd = ::open(at(name).c_str(), flags | O_CLOEXEC, 0600);
  if (fd < 0) fail("open " + name);
  return fd;
}

void put(int fd, const std::string& text) {
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) fail("write");
}

void syncWith(int fd, int (*how)(int)) {
  if (how(fd) != 0) fail("sync");
}

void syncFolder(const std::string& name) {
  const int fd = openFile(name, O_RDONLY | O_DIRECTORY);
  syncWith(fd, ::fsync);
  ::close(fd);
}

// Appends "new\n" to the journal; then syncs it the given way (none: nullptr).
void append(int (*how)(int)) {
  const int fd = openFile("Parameter/Variables.journal", O_WRONLY | O_APPEND);
  put(fd, "new\n");
  if (how) syncWith(fd, how);
  ::close(fd);
}

// Writes Parameter/New.txt, fsyncs it if asked, and fsyncs Parameter if asked.
void newFile(bool fileSync, bool folderSync) {
  const int fd = openFile("Parameter/New.txt", O_WRONLY | O_CREAT | O_EXCL);
  put(fd, "new\n");
  if (fileSync) syncWith(fd, ::fsync);
  ::close(fd);
  if (folderSync) syncFolder("Parameter");
}

// Replaces Program.ini by a temporary file: written, fsynced, renamed over it; the folder
// fsynced if asked.
void replace(bool folderSync) {
  const int fd = openFile("Parameter/Program.ini.new", O_WRONLY | O_CREAT | O_EXCL);
  put(fd, "new\n");
  syncWith(fd, ::fsync);
  ::close(fd);
  if (::rename(at("Parameter/Program.ini.new").c_str(), at("Parameter/Program.ini").c_str()) != 0)
    fail("rename");
  if (folderSync) syncFolder("Parameter");
}

const std::map<std::string, std::function<void()>> kOperations = {
    {"append", [] { append(nullptr); }},
    {"append_fdatasync", [] { append(::fdatasync); }},
    {"append_syncfs", [] { append(::syncfs); }},
    {"new_file_fsync", [] { newFile(true, false); }},
    {"new_file_folder_fsync", [] { newFile(false, true); }},
    {"new_file_both_fsync", [] { newFile(true, true); }},
    {"replace", [] { replace(false); }},
    {"replace_folder_fsync", [] { replace(true); }},
    {"rename",
     [] {
       if (::rename(at("Parameter/Program.ini").c_str(), at("Parameter/Program.old").c_str()) != 0)
         fail("rename");
     }},
    // A new folder with a synced file, synced itself, in a folder that never is.
    {"new_folder",
     [] {
       if (::mkdir(at("Log").c_str(), 0700) != 0) fail("mkdir");
       const int fd = openFile("Log/Audit.log", O_WRONLY | O_CREAT | O_EXCL);
       put(fd, "new\n");
       syncWith(fd, ::fsync);
       ::close(fd);
       syncFolder("Log");
     }},
    // The panel's own ways of writing: a durable replace, a durable append to a new file.
    {"panel_replace",
     [] {
       orlenta::runtime::DiskFiles(folder).replaceContents(at("Parameter/Program.ini"), "new\n");
     }},
    {"panel_append_new",
     [] { orlenta::runtime::DiskFiles(folder).appendDurably(at("Parameter/New.txt"), "new\n"); }},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !kOperations.contains(argv[1])) {
    std::fprintf(stderr, "usage: power_cut_child OPERATION FOLDER\n");
    return 2;
  }
  folder = argv[2];
  try {
    kOperations.at(argv[1])();
  } catch (...) {
    fail(std::string("operation ") + argv[1]);
  }
  std::printf("done\n");
  std::fflush(stdout);
  // A child the test forgot still ends.
  alarm(60);
  for (;;) pause();
}
