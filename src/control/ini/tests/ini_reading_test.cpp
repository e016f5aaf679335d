// The fast pieces of reading against the plain rules they stand for: the text split into lines
// (base/line_splitter.h) and each line classified (classifyLine), names upper-cased byte by
// byte (base/text.h), at every length around the eight and sixteen bytes the pieces work in.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/line_splitter.h"
#include "base/text.h"
#include "control/ini/ini_line.h"
#include "control/ini/ini_names.h"
#include "control/ini/ini_reading.h"
#include "control/ini/ini_tables.h"

namespace orlenta::ini {
namespace {

// What the tables hold, in order: "[name" for a section, "name=value|NAME" for an entry.
std::vector<std::string> heldBy(const IniTables& t) {
  std::vector<std::string> held;
  for (int i = 1; i <= t.AnzahlEintraege && t.AnzahlSektionen == 0; ++i)
    held.push_back(t.IniEintraege(i).Name + "=" + t.IniEintraege(i).Wert);
  for (int k = 1; k <= t.AnzahlSektionen; ++k) {
    held.push_back("[" + t.IniSektionen(k).Name + "|" + t.IniSektionen(k).NameGross);
    for (int i = t.IniSektionen(k).ErsterEintrag; i <= t.IniSektionen(k).LetzterEintrag; ++i) {
      const IniEintrag& e = t.IniEintraege(i);
      held.push_back(e.Name + "=" + e.Wert + "|" + e.NameGross);
    }
  }
  return held;
}

void readLineByLine(IniTables& t, std::string_view text) {
  runtime::LineSplitter lines(text);
  std::string_view line;
  while (lines.next(line)) {
    const IniLine z = classifyLine(line);
    if (z.kind == IniLine::Kind::Section) t.appendSection(z.name);
    if (z.kind == IniLine::Kind::Entry) t.appendEntry(z.name, z.value);
  }
}

// Lines of every length up to a few windows, of the bytes that decide how a line reads.
std::string randomText(std::mt19937& random) {
  static const char kBytes[] = {'[', ']', '=', 'a', 'Z', ' ', '\r', '\n', '\0', '\xE4', 'k'};
  std::string text;
  const size_t lines = random() % 8;
  for (size_t i = 0; i < lines; ++i) {
    const size_t length = random() % 40;
    for (size_t j = 0; j < length; ++j)
      text += random() % 3 == 0 ? kBytes[random() % sizeof kBytes]
                                : static_cast<char>('a' + random() % 26);
    text += random() % 4 == 0 ? "\r" : "\r\n";
  }
  if (random() % 2 == 0 && !text.empty()) text.pop_back();
  return text;
}

TEST(IniReading, ReadTextHoldsWhatLineByLineClassifyingHolds) {
  std::mt19937 random(20260104);
  auto fast = std::make_unique<IniTables>();
  auto plain = std::make_unique<IniTables>();
  for (int round = 0; round < 3000; ++round) {
    const std::string text = randomText(random);
    fast->clear();
    plain->clear();
    readText(*fast, text);
    readLineByLine(*plain, text);
    ASSERT_EQ(heldBy(*fast), heldBy(*plain)) << ::testing::PrintToString(text);
    for (int k = 1; k <= plain->AnzahlSektionen; ++k) {
      const std::string& name = plain->IniSektionen(k).Name;
      ASSERT_EQ(fast->findSection(name), plain->findSection(name)) << name;
      ASSERT_EQ(fast->findSection(upperCase(name)), plain->findSection(name)) << name;
    }
  }
}

TEST(IniReading, NamesAndValuesOfEveryLengthAreCopiedUpperCasedAndHashedAlike) {
  std::mt19937 random(7);
  std::string out, shortOut;
  for (size_t length = 0; length <= 40; ++length) {
    for (int round = 0; round < 20; ++round) {
      std::string name;
      for (size_t i = 0; i < length; ++i) name += static_cast<char>(random());
      // Whatever the strings held before, longer or shorter.
      out.assign(random() % 48, 'x');
      shortOut.assign(random() % 48, 'y');
      const uint64_t hash = assignUpperHashed(out, name, 42);
      EXPECT_EQ(out, upperCase(name));
      EXPECT_EQ(hash, foldedHash(name, 42));
      EXPECT_EQ(hash, foldedHash(upperCase(name), 42));
      assignShort(shortOut, name);
      EXPECT_EQ(shortOut, name);
    }
  }
}

}  // namespace
}  // namespace orlenta::ini
