#include <gtest/gtest.h>

#include "base/tests/test_folders.h"
#include "base/text.h"
#include "base/text_keys.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/language_texts.h"

namespace orlenta::runtime {
namespace {

TEST(LanguageTexts, KeysByGroupAndNumber) {
  const auto texts = LanguageTexts::parse(
      "; comment\n[Brevane]\n1 = Tastatur\n2=Schl\xC3\xBCssel 1\n[ Standard ]\n15000=Nein\n");
  EXPECT_EQ(texts.text("@Brevane.1"), "Tastatur");
  EXPECT_EQ(texts.text("brevane.2"), "Schl\xC3\xBCssel 1");
  EXPECT_EQ(texts.text("Standard.15000"), "Nein");
  EXPECT_FALSE(texts.text("@Orlenta.0"));
}

// No screen shows a raw key: where the file has no text, or an empty one, every key the panel
// shows gives its built-in text, whichever way it is named; a text that is no key stays.
TEST(LanguageTexts, EveryKeyTheFileLacksShowsItsBuiltInText) {
  const auto texts = LanguageTexts::parse("[Standard]\n15001=\n15000=Nein\n");
  EXPECT_EQ(texts.shown("Standard.15000"), "Nein");
  EXPECT_EQ(texts.shown("Standard.15001"), "The settings were not saved.");
  EXPECT_EQ(texts.shown("@orlenta.0"), "Passwords and access rights");
  EXPECT_EQ(texts.shown("controller.3"), "Controller offline");
  EXPECT_EQ(texts.shown("##########"), "##########");
  for (const texts::TextKey& row : texts::kTextKeys) {
    if (row.key == std::string_view("Standard.15000")) continue;
    EXPECT_EQ(texts.shown(row.key), row.builtIn) << row.key;
    EXPECT_EQ(std::string(row.builtIn).find(row.key), std::string::npos) << row.key;
  }
}

// The sample folder speaks each of its languages throughout: no built-in English shows.
TEST(LanguageTexts, TheSampleFolderHasEveryTextInEveryLanguage) {
  DiskFiles disk(ORLENTA_SOURCE_DIR "/panel");
  for (const char* code : {"de", "en", "ar"}) {
    const auto texts = LanguageTexts::read(
        disk, std::string(ORLENTA_SOURCE_DIR "/panel/Language/") + code + ".ini");
    for (const texts::TextKey& row : texts::kTextKeys)
      EXPECT_TRUE(texts.text(row.key)) << code << ": " << row.key;
  }
}

// The README's table of language texts: one row for every key, with where it shows and its
// built-in text as the panel has them.
TEST(LanguageTexts, TheReadmeListsEveryKeyWithItsBuiltInText) {
  const std::string readme = disk_test::readFile(ORLENTA_SOURCE_DIR "/README.md");
  for (const texts::TextKey& row : texts::kTextKeys) {
    const std::string line =
        std::string("| `") + row.key + "` | " + row.where + " | " + row.builtIn + " |\n";
    EXPECT_NE(readme.find(line), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace orlenta::runtime
