#pragma once
// Program.ini and the audit file brought up to date from the saves a journal holds, as every
// start does: Program.ini gets every committed key (merged into the file as it stands; no
// write where it holds them already), and each save's audit lines are appended where the audit
// file (or the log it last rotated to) lacks them. Doing it again changes nothing.

#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "runtime/files/disk_files.h"
#include "runtime/reports/audit_chain.h"
#include "runtime/saving/save_record.h"

namespace orlenta::runtime {

struct CopiesFailures {
  std::optional<Failure> programIni;
  std::optional<Failure> audit;
};

// The last link of the audit's hash chain: the journal's newest save that holds one, else the
// end of the audit file (or of the log it last rotated to). Never throws: a file that cannot be
// read has no link.
ChainLink chainHeadOf(DiskFiles& disk, const std::vector<SaveRecord>& saves,
                      const std::string& auditFile) noexcept;

CopiesFailures bringCopiesUpToDate(DiskFiles& disk, const std::vector<SaveRecord>& saves,
                                   const std::string& programIni, const std::string& auditFile);

}  // namespace orlenta::runtime
