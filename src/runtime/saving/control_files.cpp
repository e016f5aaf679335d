/*
 * Passes calls on to the panel's files, except that writes of Program.ini end as keys in the
 * collector and its absence is remembered from the last open.
 */
#include "runtime/saving/control_files.h"

namespace orlenta::runtime {

std::unique_ptr<LineReader> ControlFiles::openForReading(const std::string& path) {
  std::unique_ptr<LineReader> reader = files_.openForReading(path);
  // No reader can also mean a file that is there but cannot be read, so exists has to confirm that
  // it is missing.
  if (path == programIni_) missingAtOpen_ = !reader && !files_.exists(path);
  return reader;
}

bool ControlFiles::exists(const std::string& path) {
  if (path == programIni_ && missingAtOpen_) return false;
  return files_.exists(path);
}

void ControlFiles::replaceIniFile(const std::string& path, const std::string& contents,
                                  const std::vector<IniSetting>& settings) {
  if (path != programIni_) return files_.replaceIniFile(path, contents, settings);
  try {
    faults_.check("write", path);
  } catch (const Failure& f) {
    // The collector hears of the refusal first, then the caller gets the same failure.
    collector_.iniRefused(path + ": " + f.description());
    throw;
  }
  collector_.iniWritten(settings);
}

void ControlFiles::writeRefused(const std::string& path) {
  if (path == programIni_ || path.empty())
    collector_.iniRefused(path + ": not written, it cannot be read");
  files_.writeRefused(path);
}

}  // namespace orlenta::runtime
