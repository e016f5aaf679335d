#include "runtime/saving/save_copies.h"

#include "control/ini/ini_merge.h"
#include "runtime/reports/audit_log.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kSource = "PanelRuntime";

void bringProgramIni(DiskFiles& disk, const std::vector<SaveRecord>& saves,
                     const std::string& path) {
  std::vector<IniSetting> settings;
  for (const SaveRecord& s : saves)
    settings.insert(settings.end(), s.settings.begin(), s.settings.end());
  if (settings.empty()) return;
  const std::optional<std::string> current = disk.readContents(path);
  if (!current && disk.exists(path))
    throw Failure(err::kPathFileAccess,
                  path + ": not written, it cannot be read: " + disk.whyUnreadable(path), kSource);
  const std::string merged = ini::mergedIniFile(current, settings);
  if (current != merged) disk.replace(path, merged, Durability::Copy);
}

// The audit lines of a save stand in the file as one run, or not at all: each save's lines
// went in one append. A rotation since may have moved them to the newest numbered log.
void bringAudit(DiskFiles& disk, const std::vector<SaveRecord>& saves, const std::string& path) {
  const std::string current = disk.readContents(path).value_or(std::string());
  const std::vector<std::string> older = disk.numberedLogs(path);
  const std::string held =
      (older.empty() ? std::string() : disk.readContents(older.back()).value_or(std::string())) +
      current;
  std::string missing;
  for (const SaveRecord& s : saves)
    if (!s.audit.empty() && held.find(s.audit) == std::string::npos) missing += s.audit;
  if (missing.empty()) return;
  // A power cut may have left the file ending in part of a line: the lines start afresh.
  if (!current.empty() && current.back() != '\n') missing.insert(0, "\n");
  disk.append(path, missing, kAuditRotation, Durability::Copy);
}

}  // namespace

ChainLink chainHeadOf(DiskFiles& disk, const std::vector<SaveRecord>& saves,
                      const std::string& auditFile) noexcept {
  try {
    for (auto it = saves.rbegin(); it != saves.rend(); ++it)
      if (it->intent.empty())
        if (ChainLink link = lastLinkOf(it->audit); link.number != 0) return link;
    ChainLink link = lastLinkOf(disk.readContents(auditFile).value_or(std::string()));
    const std::vector<std::string> older = disk.numberedLogs(auditFile);
    if (link.number == 0 && !older.empty())
      link = lastLinkOf(disk.readContents(older.back()).value_or(std::string()));
    return link;
  } catch (...) {
    return {};
  }
}

CopiesFailures bringCopiesUpToDate(DiskFiles& disk, const std::vector<SaveRecord>& saves,
                                   const std::string& programIni, const std::string& auditFile) {
  CopiesFailures out;
  try {
    bringProgramIni(disk, saves, programIni);
  } catch (const std::exception& e) {
    out.programIni = failureOf(e, kSource);
  }
  try {
    bringAudit(disk, saves, auditFile);
  } catch (const std::exception& e) {
    out.audit = failureOf(e, kSource);
  }
  return out;
}

}  // namespace orlenta::runtime
