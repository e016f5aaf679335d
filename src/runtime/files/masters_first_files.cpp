/*
 * Puts a save of the masters before each replace and keeps two records: the paths whose file is
 * behind, and a flag with the text of the last failure. A path leaves the first only when a write
 * of it succeeds.
 */
#include "runtime/files/masters_first_files.h"

#include <utility>

namespace orlenta::runtime {

void MastersFirstFiles::replaceContents(const std::string& path, const std::string& contents) {
  try {
    if (saveMastersFirst && !saveMastersFirst(path, contents)) {
      // Waiting is no failure: the caller gets a normal return, and only behind() shows that the
      // file is not yet written.
      behind_.insert(path);
      return;
    }
    files_.replaceContents(path, contents);
  } catch (const std::exception& e) {
    failed_ = true;
    lastFailure_ = path + ": " + e.what();
    behind_.insert(path);
    throw;
  } catch (...) {
    failed_ = true;
    lastFailure_ = path + ": not written";
    behind_.insert(path);
    throw;
  }
  behind_.erase(path);
}

void MastersFirstFiles::writeAwaited(const std::string& path, const std::string& contents) {
  try {
    files_.replaceContents(path, contents);
  } catch (const std::exception& e) {
    giveUp(path, e.what());
    throw;
  }
  behind_.erase(path);
}

void MastersFirstFiles::giveUp(const std::string& path, const std::string& why) {
  failed_ = true;
  lastFailure_ = path + ": " + why;
  behind_.insert(path);
}

void MastersFirstFiles::writeRefused(const std::string& path) {
  failed_ = true;
  lastFailure_ = path + ": not written, it cannot be read";
  // An empty path could not be matched to a later successful write of a file, so it would keep
  // behind() true.
  if (!path.empty()) behind_.insert(path);
  files_.writeRefused(path);
}

bool MastersFirstFiles::takeFailure() {
  // Clears only the flag; the failure text and the paths behind remain.
  return std::exchange(failed_, false);
}

}  // namespace orlenta::runtime
