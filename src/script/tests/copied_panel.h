#pragma once
// The headless host on a fresh copy of a panel folder, removed after the test: the host writes
// the folder as the panel does.

#include <filesystem>
#include <memory>
#include <string>

#include "base/tests/test_folders.h"
#include "script/memory_driver.h"

namespace orlenta::script {

struct CopiedPanel {
  // An empty panel folder (no variables, no display configuration) when `from` is empty.
  explicit CopiedPanel(const std::filesystem::path& from = {}) {
    if (!from.empty())
      std::filesystem::copy(from, folder.path(), std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(folder / "Parameter");
    driver = std::make_unique<MemoryDriver>(folder.path());
  }
  std::string read(const std::string& name) const { return disk_test::readFile(folder / name); }

  disk_test::TempFolder folder;
  std::unique_ptr<MemoryDriver> driver;
};

}  // namespace orlenta::script
