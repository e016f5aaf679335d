#pragma once
// Text files on a POSIX file system: line-by-line reading that holds one buffer and one line,
// and a durable atomic replace for files that must never be left half written (the panel's
// passwords, the process variables).

#include <memory>
#include <string>

#include "platform/system.h"

namespace orlenta::runtime {

class DiskFiles : public FileStore {
 public:
  // How much of a file one read takes in.
  static constexpr size_t kReadChunk = 64 * 1024;

  // nullptr for anything but a regular file that can be opened for reading. The file is read
  // as long as it was when opened.
  std::unique_ptr<LineReader> openForReading(const std::string& path) override;

  // Writes a temporary file in the same folder, fsyncs it, renames it over the file and
  // fsyncs the folder. Any failure before the rename removes the temporary file and leaves
  // the old file as it was; a failing fsync of the folder after it still fails, because the
  // new contents may then not survive a power cut. An existing file keeps its permission bits
  // (and its owner and group where the process may set them), and refuses the replace when
  // it is read-only to this process; a new file gets owner-only permissions. A symbolic link
  // stays: the file it points to is replaced. Failures map errno onto the file failures.
  void replaceContents(const std::string& path, const std::string& contents) override;

  // One read of the file as long as it was when opened.
  std::optional<std::string> readContents(const std::string& path) override;

  // O_APPEND, one write and an fsync; the folder is fsynced too when the file was empty, so
  // that a new file's name survives a power cut. A failing write or fsync cuts the file back
  // to where it ended. A new file gets owner-only permissions.
  void appendDurably(const std::string& path, const std::string& bytes) override;

  bool exists(const std::string& path) override;
};

}  // namespace orlenta::runtime
