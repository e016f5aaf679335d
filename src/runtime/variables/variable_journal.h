#pragma once
// The changes of the process variables since their file was last written whole: one record a
// save, appended and made durable, so that a save costs what changed and not the whole store.
// A record is a header line and a body in the text form of the variable file:
//
//   @1c291ca3 41
//   String parameter<.pass_2> = "geheim"
//
// (the CRC-32 of the body in hex, and its length in bytes). Only the last record can be cut
// short by a crash (every save appends after a complete one): a last record that is
// incomplete or fails its checksum is dropped. Damage anywhere else is an error.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/variables/variable_file.h"

namespace orlenta::runtime {

// The record of one save's changes, ready to append.
std::string journalRecord(std::string_view body);

struct JournalContents {
  // Every variable the records set, with its last value.
  VariableMap changes;
  size_t records = 0;
  // The bytes of the complete records; less than the journal's size after a cut-short save.
  size_t completeLength = 0;
};

// Throws Failure 13 naming the byte where the journal is damaged, never a value from it.
JournalContents readJournal(std::string_view bytes);

}  // namespace orlenta::runtime
