#pragma once
// The changes of the process variables since their file was last written whole: one record a
// save, appended and made durable, so that a save costs what changed and not the whole store.
// A record is a header line and a body in the text form of the variable file:
//
//   @1c291ca3 41
//   String parameter<.pass_2> = "geheim"
//
// (the CRC-32 of the body in hex, and its length in bytes). A record may end in the audit
// records of changes that the audit file may not hold yet ("@1c291ca3 120 79": the last 79
// bytes of the body), so that a save and its audit are made durable in one append; each
// record's audit part stands for all that were before it, and a record without one says that
// none waits. Only the last record can be cut
// short by a crash (every save appends after a complete one): a last record that is
// incomplete or fails its checksum is dropped. Damage anywhere else is an error, and so is a
// record whose length runs past the end while a whole record (one that checks) follows it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/variables/variable_file.h"

namespace orlenta::runtime {

// The record of one save's changes, ready to append.
std::string journalRecord(std::string_view body, std::string_view audit = {});

struct JournalContents {
  // Every variable the records set, with its last value.
  VariableMap changes;
  size_t records = 0;
  // The audit part of the last complete record ("" when it has none).
  std::string audit;
  // The part after the variables of every complete record, in order ("" where it has none).
  std::vector<std::string> parts;
  // The bytes of the complete records; less than the journal's size after a cut-short save.
  size_t completeLength = 0;
  // Where a last record of its full length starts that fails its checksum: no cut leaves
  // that, damage does (or a file system that kept the length of a write and lost its bytes).
  std::optional<size_t> damagedLast;
};

// Throws Failure 13 naming the byte where the journal is damaged, never a value from it.
JournalContents readJournal(std::string_view bytes);

}  // namespace orlenta::runtime
