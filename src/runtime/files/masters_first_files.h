#pragma once
// The control's own files (Program.ini) are written only after their masters: before each
// write the masters are saved (the controller and the process variables), and a master that
// did not take the save keeps the file from being written ahead of it. A failed write never
// passes for a saved one: it is remembered, so that the operator is told and the audit waits.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace orlenta::runtime {

// The file store the control writes through: passes everything on and remembers the writes
// that failed. `saveMastersFirst` runs before every write, given the file and the contents it
// is to get; when it throws, the write fails with its failure and the file stays as it is.
// When it returns false a master has yet to confirm: the write waits, the file counts as
// behind, and its owner ends the wait with writeAwaited or giveUp.
class MastersFirstFiles : public FileStore {
 public:
  explicit MastersFirstFiles(FileStore& files) : files_(files) {}
  std::unique_ptr<LineReader> openForReading(const std::string& path) override {
    return files_.openForReading(path);
  }
  void replaceContents(const std::string& path, const std::string& contents) override;
  bool exists(const std::string& path) override { return files_.exists(path); }
  // A write given up for a file that could not be read failed as much as one that was tried.
  void writeRefused(const std::string& path) override;
  std::string whyUnreadable(const std::string& path) override { return files_.whyUnreadable(path); }

  // The write that waited for the masters: now made, or given up as failed.
  void writeAwaited(const std::string& path, const std::string& contents);
  void giveUp(const std::string& path, const std::string& why);

  // True when a write failed since the last call.
  bool takeFailure();
  // Which write failed last, and why.
  const std::string& lastFailure() const { return lastFailure_; }
  // True while a file's last write failed: it holds older settings than the control.
  bool behind() const { return !behind_.empty(); }

  std::function<bool(const std::string& path, const std::string& contents)> saveMastersFirst;

 private:
  FileStore& files_;
  std::set<std::string> behind_;
  bool failed_ = false;
  std::string lastFailure_;
};

}  // namespace orlenta::runtime
