/*
 * Checks the Windows-1252 conversions at the edges of the code page's ranges, over a round trip of
 * the byte values from 1 to 255, and on text that must be refused.
 */
#include "base/cp1252.h"

#include <gtest/gtest.h>

#include "base/text.h"

namespace orlenta::runtime {
namespace {

TEST(Cp1252, CodesOfCharacters) {
  const std::pair<char32_t, int> cases[] = {
      {U'a', 'a'},       {U'&', 38},        {U'\x7F', 0x7F}, {U'\u20AC', 0x80},
      {U'\u0081', 0x81}, {U'\u0178', 0x9F}, {U'\xA0', 0xA0}, {U'\xE4', 0xE4},
      {U'\xFF', 0xFF},   {U'\u0100', -1},   {U'\u0633', -1}, {U'\x80', -1},
  };
  // In the table, -1 stands for nullopt, since no byte has that value.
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
  // FC cannot start a UTF-8 sequence, so this text is read as Windows-1252; the next one is valid
  // UTF-8 already and must not be converted twice.
  EXPECT_EQ(displayText("Gr\xFC\xDF"), "Gr\xC3\xBC\xC3\x9F");
  EXPECT_EQ(displayText("Gr\xC3\xBC\xC3\x9F"), "Gr\xC3\xBC\xC3\x9F");
}
}  // namespace
}  // namespace orlenta::runtime
