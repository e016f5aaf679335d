#pragma once
// The process-variable journal as its one writer keeps it: where the journal ends, whether
// that end may be appended to, and how large it has grown against the variable file. Whoever
// makes the store durable owns it: the store itself for a tool, the save's writer thread for
// a running panel, never both at once.

#include <cstddef>
#include <string>

#include "platform/system.h"

namespace orlenta::runtime {

class JournalFile {
 public:
  JournalFile(FileStore& files, std::string variablePath, std::string journalPath)
      : files_(files),
        variablePath_(std::move(variablePath)),
        journalPath_(std::move(journalPath)) {}

  // The same journal's state, written through another store from now on (the writer's).
  JournalFile(FileStore& files, const JournalFile& state)
      : files_(files),
        variablePath_(state.variablePath_),
        journalPath_(state.journalPath_),
        fileBytes_(state.fileBytes_),
        journalBytes_(state.journalBytes_),
        usable_(state.usable_) {}

  // What load found: the two files' sizes, and whether the journal ends in a whole record.
  void loaded(size_t fileBytes, size_t journalBytes, bool usable);

  // Appends one record and returns once it is durable: the commit of what it holds. False,
  // without writing, when the journal cannot take it (its end is in doubt after a failure, or
  // it would outgrow what a start reads): the caller folds instead. Throws a Failure when the
  // append fails; the journal's end is then in doubt.
  bool append(const std::string& record);
  // Writes the whole store to the variable file, then replaces the journal with `kept` (the
  // records that must outlive the fold, or nothing). Throws a Failure when it cannot; the
  // journal's end is then in doubt until a fold succeeds.
  void fold(const std::string& wholeStore, const std::string& kept);

  // The journal has grown beyond the variable file (and beyond a few saves).
  bool foldDue() const;
  // The journal has grown beyond an eighth of the variable file (and beyond a few saves), so
  // that an idle moment's fold keeps a start after an unclean stop short.
  bool idleFoldDue() const;
  bool usable() const { return usable_; }
  const std::string& path() const { return journalPath_; }

 private:
  FileStore& files_;
  std::string variablePath_;
  std::string journalPath_;
  size_t fileBytes_ = 0;
  size_t journalBytes_ = 0;
  // False while the journal may end in a partial record: nothing may be appended after it.
  bool usable_ = true;
};

}  // namespace orlenta::runtime
