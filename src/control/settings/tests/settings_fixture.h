#pragma once
// One control instance on the in-memory platform, with the picture names of a 1280 panel.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/settings/settings.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta {

class SettingsTest : public ::testing::Test {
 protected:
  SettingsTest() {
    ctx.resolution.AufloesungText = "1280";
    in.s.BildPfad = "Bilder\\";
  }

  memory::MemoryFooter::Key& footerKey(int n) { return site->footer->keys[static_cast<size_t>(n)]; }

  // The report texts, in order.
  std::vector<std::string> reportTexts() { return mp.reportTexts(); }

  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
  std::unique_ptr<memory::MemorySite> site = mp.createSite();
  Instance in{ctx, site->container()};
};

inline std::string reportFor(const std::string& procedure) {
  return "###U:### ###B:false### ###F:0###" + procedure;
}

}  // namespace orlenta
