#pragma once
// Reading the change audit back, for `orlenta-panel --audit`: its files in the order they were
// written, each record parsed, filtered and printed in one of the audit's forms as it is read,
// so that a file of any size reads in the same memory.

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files/disk_files.h"
#include "runtime/files/language_texts.h"
#include "runtime/reports/audit_record.h"

namespace orlenta::runtime {

// One record as --audit shows it, with the panel it came from.
struct AuditEntry {
  AuditRecord record;
  std::string panel;  // the panel's name
  std::string host;   // a collector's copy: the host that sent it; "" read from a folder
};

// The records --audit shows: all unless a filter is set. Times are UTC, compared as the
// records write them, so that a date or any leading part of a time names its whole span.
struct AuditFilter {
  std::string since, until;
  std::optional<std::string> operatorName;
  std::optional<std::string> variable;
  bool admits(const AuditRecord& record) const;
};
// The time --since and --until take ("2027-01-04", "2027-01-04 06:10", "2027-01-04T06:10:00"),
// as the records write it; nullopt for any other text.
std::optional<std::string> filterTime(std::string_view text);

// A setting in the folder's own words, the row's text and the level: "Schlüsselschalter 2,
// level 3" for parameter<.pass_3_schl_2>; "" for a variable that is no setting of a level or a
// row the texts do not name.
class SettingWords {
 public:
  SettingWords() = default;
  explicit SettingWords(LanguageTexts texts) : texts_(std::move(texts)) {}
  std::string of(std::string_view variable) const;

 private:
  LanguageTexts texts_;
};
// The texts of the language the panel starts in (its process variables say which; German
// where they say none), read from the panel folder; none where they cannot be read.
SettingWords settingWordsOf(DiskFiles& disk, const std::string& folder);

// One form of the audit's output: the text of each record, in the order read.
class AuditForm {
 public:
  virtual ~AuditForm() = default;
  virtual std::string entry(const AuditEntry& entry, const std::string& words) = 0;
  // A line of `file` that is no record.
  virtual std::string unreadable(const std::string& file, size_t line) = 0;
};

// The form an operator reads: one block per save, its head the time, the panel, the machine,
// the level and the operator, then one line per change.
class ReadableAudit : public AuditForm {
 public:
  std::string entry(const AuditEntry& entry, const std::string& words) override;
  std::string unreadable(const std::string& file, size_t line) override;

 private:
  std::string group_;
};
// The readable form of a file's text, for a look in the tests.
std::string readableAudit(std::string_view fileText);

// The files of the audit in the order they were written: the numbered ones, then the current.
std::vector<std::string> auditFiles(DiskFiles& disk, const std::string& auditPath);

// What --audit reads from the files of one panel folder, and how it prints it.
struct AuditReading {
  AuditFilter filter;
  AuditForm& form;
  SettingWords words;
  std::string panel;
};
// Prints one audit file as it reads it; false when it cannot be read.
bool printAudit(DiskFiles& disk, const std::string& file, AuditReading& reading, std::FILE* out);

}  // namespace orlenta::runtime
