/*
 * Checks, over a small table of picture paths and flags, which file names keyboardPicture and
 * keySwitchPicture build. Both get the same instance, whose BildPfad is set anew for each row.
 */
#include <gtest/gtest.h>

#include "settings_fixture.h"

namespace orlenta {
namespace {

struct PictureRow {
  const char* bildPfad;
  int16_t flag;
  const char* tastatur;
  const char* schluessel;
};

// Any non-zero flag counts as set; the empty key-switch picture never carries BildPfad.
const PictureRow kPictureRows[] = {
    {"", kTrue, "Key_1024.gif", "Schloss_1024.gif"},
    {"", kFalse, "SoftKey_1024.gif", "standard\\empty_1024.gif"},
    {"Bilder\\", 1, "Bilder\\Key_1024.gif", "Bilder\\Schloss_1024.gif"},
    {"Bilder\\", kFalse, "Bilder\\SoftKey_1024.gif", "standard\\empty_1024.gif"},
};

TEST_F(SettingsTest, PictureNamesFollowTheFlag) {
  // Replaces the fixture's 1280, so the _1024 in the expected names shows that the resolution text
  // goes into them.
  ctx.resolution.AufloesungText = "1024";
  for (const PictureRow& row : kPictureRows) {
    SCOPED_TRACE(std::string(row.bildPfad) + " flag " + std::to_string(row.flag));
    in.s.BildPfad = row.bildPfad;
    EXPECT_EQ(keyboardPicture(in, row.flag), row.tastatur);
    EXPECT_EQ(keySwitchPicture(in, row.flag), row.schluessel);
  }
}

}  // namespace
}  // namespace orlenta
