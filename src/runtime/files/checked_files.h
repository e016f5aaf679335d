#pragma once
// A FileStore that checks Faults before every operation, over the real one: lets a test or a
// script make opening, reading or saving one file fail ("open", "read", "write", argument the
// full path), as the in-memory platform does.

#include "model/faults.h"
#include "platform/system.h"

namespace orlenta::runtime {

class CheckedFiles : public FileStore {
 public:
  CheckedFiles(FileStore& files, Faults& faults) : files_(files), faults_(faults) {}
  std::unique_ptr<LineReader> openForReading(const std::string& path) override;
  void replaceContents(const std::string& path, const std::string& contents) override;
  // "open" and "read" faults, as reading line by line has.
  std::optional<std::string> readContents(const std::string& path) override;
  // The "write" fault, as a replace has.
  void appendDurably(const std::string& path, const std::string& bytes) override;
  bool exists(const std::string& path) override { return files_.exists(path); }
  std::string whyUnreadable(const std::string& path) override { return files_.whyUnreadable(path); }

 private:
  FileStore& files_;
  Faults& faults_;
};

}  // namespace orlenta::runtime
