#pragma once
// The INI service on real files in a fresh folder; every other service from the in-memory
// platform.

#include <gtest/gtest.h>

#include <string>

#include "base/tests/test_folders.h"
#include "control/ini/ini_service.h"
#include "control/ini/ini_tables.h"
#include "hosts/memory/memory_platform.h"
#include "runtime/files/disk_files.h"

namespace orlenta::ini {

class IniDiskTest : public ::testing::Test {
 protected:
  Platform withDisk() {
    Platform p = mp.platform();
    p.files = &disk;
    return p;
  }

  memory::MemoryPlatform mp;
  runtime::DiskFiles disk;
  Context ctx{withDisk()};
  disk_test::TempFolder folder;
  const std::string path = folder / "Program.ini";
};

// "[Section1]" to "[Section<count>]", each with the entries Key1=... to Key<entries>=...
inline std::string sectionsText(int count, int entries) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text += "[Section" + std::to_string(k) + "]\r\n";
    for (int i = 1; i <= entries; ++i)
      text += "Key" + std::to_string(i) + "=" + std::to_string(k * 100 + i) + "\r\n";
  }
  return text;
}

}  // namespace orlenta::ini
