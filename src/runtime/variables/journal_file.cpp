#include "runtime/variables/journal_file.h"

#include <algorithm>

#include "runtime/files/file_limits.h"

namespace orlenta::runtime {

namespace {

// A journal this much smaller than the variable file is never worth folding at start-up.
constexpr size_t kJournalAlwaysKept = 64 * 1024;

}  // namespace

void JournalFile::loaded(size_t fileBytes, size_t journalBytes, bool usable) {
  fileBytes_ = fileBytes;
  journalBytes_ = journalBytes;
  usable_ = usable;
}

bool JournalFile::append(const std::string& record) {
  // The journal never outgrows what the next start reads.
  if (!usable_ || journalBytes_ + record.size() > kVariableFileLimit.bytes) return false;
  try {
    files_.appendDurably(journalPath_, record);
  } catch (...) {
    // The append may have left part of the record behind.
    usable_ = false;
    throw;
  }
  journalBytes_ += record.size();
  return true;
}

void JournalFile::fold(const std::string& wholeStore, const std::string& kept) {
  // Until the journal is replaced, a failure leaves its end in doubt.
  usable_ = false;
  files_.replaceContents(variablePath_, wholeStore);
  // A crash here leaves the journal beside a file that already holds its changes: laying it
  // over the file again at the next start changes nothing, or, when this fold came after a
  // failed append, gives back the older values of a save that never finished.
  if (journalBytes_ > 0 || !kept.empty() || files_.exists(journalPath_))
    files_.replaceContents(journalPath_, kept);
  usable_ = true;
  fileBytes_ = wholeStore.size();
  journalBytes_ = kept.size();
}

bool JournalFile::foldDue() const {
  return journalBytes_ > std::max(fileBytes_, kJournalAlwaysKept);
}

bool JournalFile::idleFoldDue() const {
  return journalBytes_ > std::max(fileBytes_ / 8, kJournalAlwaysKept);
}

}  // namespace orlenta::runtime
