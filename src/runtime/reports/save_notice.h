#pragma once
// A failed save never passes for a saved one. OK saves the process variables (the master
// copy) and then the control's own Program.ini, and every event saves the variables again if
// they changed; when a write fails, the operator is told in a modal message box, a language
// text that never holds a value, and the audit waits until both files hold the changes.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/system.h"

namespace orlenta::runtime {

// The language text of the message, and what it says where the panel has none.
inline constexpr const char* kNotSavedText = "Standard.15001";
inline constexpr const char* kNotSavedFallback = "The settings were not saved.";

// The file store the control writes through: passes everything on and remembers the writes
// that failed. `beforeWrite` runs before every write, given the file and the contents it is
// to get; when it throws, the write fails with its failure and the file stays as it is.
class WatchedFiles : public FileStore {
 public:
  explicit WatchedFiles(FileStore& files) : files_(files) {}
  std::unique_ptr<LineReader> openForReading(const std::string& path) override {
    return files_.openForReading(path);
  }
  void replaceContents(const std::string& path, const std::string& contents) override;
  bool exists(const std::string& path) override { return files_.exists(path); }
  std::string whyUnreadable(const std::string& path) override { return files_.whyUnreadable(path); }

  // True when a write failed since the last call.
  bool takeFailure();
  // True while a file's last write failed: it holds older settings than the control.
  bool behind() const { return !behind_.empty(); }

  std::function<void(const std::string& path, const std::string& contents)> beforeWrite;

 private:
  FileStore& files_;
  std::set<std::string> behind_;
  bool failed_ = false;
};

// Shows the message: `text` where the panel has one, else the fallback. Never throws.
void tellNotSaved(MessageBoxes& boxes, const std::optional<std::string>& text) noexcept;

}  // namespace orlenta::runtime
