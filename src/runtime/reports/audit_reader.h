#pragma once
// Reading the change audit back, for `orlenta-panel --audit`: its files in the order they were
// written, each printed one block per save as it is read.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/disk_files.h"
#include "runtime/reports/audit_record.h"

namespace orlenta::runtime {

// The audit file as an operator reads it: one block per save, one line per change. One line
// at a time, holding nothing but the current save's head, so that a file of any size reads
// in the same memory.
class ReadableAudit {
 public:
  // The readable text of the file's next line (empty for an empty line).
  std::string line(std::string_view fileLine);

 private:
  std::string group_;
  size_t number_ = 0;
};
std::string readableAudit(std::string_view fileText);

// The files of the audit in the order they were written: the numbered ones, then the current.
std::vector<std::string> auditFiles(DiskFiles& disk, const std::string& auditPath);
// Prints one audit file readably as it reads it; false when it cannot be read.
bool printAudit(DiskFiles& disk, const std::string& file, std::FILE* out);

}  // namespace orlenta::runtime
