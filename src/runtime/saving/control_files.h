#pragma once
// The file store the control writes through. Its write of Program.ini is not made here: the
// keys it sets go into the save under way, and the save's writer merges them into the file
// once the save is committed. Everything else passes on to the panel's files.

#include <string>
#include <vector>

#include "model/faults.h"
#include "platform/system.h"

namespace orlenta::runtime {

class ControlFiles : public FileStore {
 public:
  // Where the keys of a write of Program.ini go.
  class Collector {
   public:
    virtual ~Collector() = default;
    virtual void iniWritten(const std::vector<IniSetting>& settings) = 0;
    // The write failed before it reached the save: the file cannot be read, or a fault.
    virtual void iniRefused(const std::string& why) = 0;
  };

  // A "write" fault armed for Program.ini fails its write here, inside the control's CloseIni.
  ControlFiles(FileStore& files, Faults& faults, std::string programIni, Collector& collector)
      : files_(files), faults_(faults), programIni_(std::move(programIni)), collector_(collector) {}

  std::unique_ptr<LineReader> openForReading(const std::string& path) override;
  void replaceContents(const std::string& path, const std::string& contents) override {
    files_.replaceContents(path, contents);
  }
  void replaceIniFile(const std::string& path, const std::string& contents,
                      const std::vector<IniSetting>& settings) override;
  std::optional<std::string> readContents(const std::string& path) override {
    return files_.readContents(path);
  }
  bool exists(const std::string& path) override;
  void writeRefused(const std::string& path) override;
  std::string whyUnreadable(const std::string& path) override { return files_.whyUnreadable(path); }

 private:
  FileStore& files_;
  Faults& faults_;
  std::string programIni_;
  Collector& collector_;
  // Program.ini was missing when the control last opened it: the writer may make it a moment
  // later, and the control's next question (exists) must be answered as of its open.
  bool missingAtOpen_ = false;
};

}  // namespace orlenta::runtime
