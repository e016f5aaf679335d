#include "runtime/saving/control_files.h"

namespace orlenta::runtime {

void ControlFiles::replaceIniFile(const std::string& path, const std::string& contents,
                                  const std::vector<IniSetting>& settings) {
  if (path != programIni_) return files_.replaceIniFile(path, contents, settings);
  try {
    faults_.check("write", path);
  } catch (const Failure& f) {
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
