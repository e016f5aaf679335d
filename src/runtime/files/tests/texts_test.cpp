#include <gtest/gtest.h>

#include "base/cp1252.h"
#include "base/text.h"
#include "base/text_keys.h"
#include "model/appearance.h"
#include "model/display_config_entry.h"
#include "runtime/controller/modbus_map.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/language_texts.h"
#include "base/tests/test_folders.h"
#include "runtime/variables/variable_file.h"
#include "runtime/variables/variable_table.h"

namespace orlenta::runtime {
namespace {

TEST(Cp1252, CodesOfCharacters) {
  const std::pair<char32_t, int> cases[] = {
      {U'a', 'a'},       {U'&', 38},        {U'\x7F', 0x7F}, {U'\u20AC', 0x80},
      {U'\u0081', 0x81}, {U'\u0178', 0x9F}, {U'\xA0', 0xA0}, {U'\xE4', 0xE4},
      {U'\xFF', 0xFF},   {U'\u0100', -1},   {U'\u0633', -1}, {U'\x80', -1},
  };
  for (const auto& [c, code] : cases) {
    const auto got = cp1252Code(c);
    EXPECT_EQ(got ? int(*got) : -1, code) << int(c);
  }
}

TEST(Cp1252, EveryByteSurvivesTheRoundTripThroughUtf8) {
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = cp1252ToUtf8(all);
  EXPECT_TRUE(isValidUtf8(utf8));
  EXPECT_EQ(utf8ToCp1252(utf8), all);
  EXPECT_FALSE(utf8ToCp1252("\xD8\xB3"));  // Arabic
  EXPECT_FALSE(utf8ToCp1252("\xC3"));      // cut short
  EXPECT_EQ(displayText("Gr\xFC\xDF"), "Gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(displayText("Gr\xC3\xBC\xC3\x9F"), "Gr\xC3\xBC\xC3\x9F");
}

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

// An editor's byte order mark before the first line: every reader of the panel takes the file
// as it would without it (the check reads through the same readers).
TEST(ByteOrderMark, EveryReaderOfThePanelSkipsIt) {
  const std::string bom(kByteOrderMark);
  EXPECT_EQ(LanguageTexts::parse(bom + "[Orlenta]\n0=Passw\xC3\xB6rter\n").text("@Orlenta.0"),
            "Passw\xC3\xB6rter");
  const ParsedMap map = parseModbusMap(bom + "[Connection]\nHost=10.0.0.7\n");
  EXPECT_TRUE(map.findings.empty()) << map.findings.front().message;
  EXPECT_EQ(map.map.connection.host, "10.0.0.7");
  EXPECT_EQ(displayConfigEntry(bom + "[Keypad]\nLayout=numeric\n", "Keypad", "Layout"), "numeric");
  const std::string variables = bom + "Integer Ch-1.intern<.passwort> = 3\n";
  EXPECT_EQ(toInteger(parseVariableFile(variables).at("Ch-1.intern<.passwort>")), 3);
  const VariableTable table = VariableTable::parse(variables);
  ASSERT_NE(table.find("Ch-1.intern<.passwort>"), nullptr);
  EXPECT_EQ(toInteger(*table.find("Ch-1.intern<.passwort>")), 3);
  // Anywhere else it is a byte of the line, as it always was.
  EXPECT_THROW(parseVariableFile("# first\n" + variables), Failure);
}

TEST(Appearance, FontClassesAndAlignments) {
  EXPECT_EQ(fontClass("LSU18")->points, 18);
  EXPECT_TRUE(fontClass("LSU18")->bold);
  EXPECT_FALSE(fontClass("LSU"));
  EXPECT_FALSE(fontClass("LSU1x"));
  EXPECT_FALSE(fontClass("Arial12"));
  EXPECT_EQ(alignment(2).align, HorizontalAlign::Centre);
  EXPECT_FALSE(alignment(2).rightToLeft);
  EXPECT_EQ(alignment(3).align, HorizontalAlign::Left);
  EXPECT_TRUE(alignment(4).rightToLeft);
  EXPECT_EQ(alignment(9).align, HorizontalAlign::Left);
  EXPECT_EQ(pixels(2235, 15), 149);
  EXPECT_EQ(pixels(19200, 15), 1280);
  EXPECT_EQ(pixels(100, 0), 0);
}

}  // namespace
}  // namespace orlenta::runtime
