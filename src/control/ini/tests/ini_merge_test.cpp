// The settings of a save merged into the file as it stands: what the INI service would write
// after reading that file and storing the same settings, on any thread.

#include "control/ini/ini_merge.h"

#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>

#include "base/tests/row_name.h"
#include "control/ini/tests/ini_fixture.h"

namespace orlenta::ini {
namespace {

using namespace std::string_literals;

// Read in binary so that CRLF arrives unchanged. A file that cannot be opened gives an empty
// string, which then shows up as a failed comparison.
std::string testData(const std::string& name) {
  std::ifstream in(std::string(ORLENTA_TEST_DATA) + "/" + name, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The thirty settings the panel saves: five password levels of a word and four flags.
std::vector<IniSetting> panelSettings() {
  std::vector<IniSetting> settings;
  for (int level = 1; level <= 5; ++level) {
    const std::string section = "Password" + std::to_string(level);
    settings.push_back({section, "Word", "pass" + std::to_string(level)});
    settings.push_back({section, "Keyboard", "true"});
    settings.push_back({section, "Key1", "false"});
    settings.push_back({section, "Key2", level % 2 == 1 ? "true" : "false"});
    settings.push_back({section, "Key3", "false"});
  }
  return settings;
}

// Returns 0 when the action throws nothing; exceptions other than Failure pass through to the
// test.
int failureNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f.number();
  }
  return 0;
}

// Five section lines with five entries each make the thirty lines. No file and an empty file must
// give the same result, and merging the settings into a file that already holds them must change
// nothing.
TEST(IniMerge, AFreshFileIsThePanelsThirtyLines) {
  EXPECT_EQ(mergedIniFile(std::nullopt, panelSettings()), testData("program.ini"));
  EXPECT_EQ(mergedIniFile(""s, panelSettings()), testData("program.ini"));
  EXPECT_EQ(mergedIniFile(testData("program.ini"), panelSettings()), testData("program.ini"));
}

struct MergeRow {
  const char* name;
  std::optional<std::string> current;
  std::vector<IniSetting> settings;
  std::string merged;
};

// In the first row "Password1" finds [PASSWORD1] and "Word" finds word, so only the value changes
// and the file's spelling stays. Keyboard is missing there and goes in after word, ahead of
// [Display]. In the second row Password2 is no section of the file and is added at the end,
// although its setting comes first.
const MergeRow kMerges[] = {
    {"NamesOfTheFileStayAndMissingKeysFollowItsLastEntry",
     "[PASSWORD1]\r\nword=old\r\n[Display]\r\nF1=start\r\n",
     {{"Password1", "Word", "new"}, {"Password1", "Keyboard", "true"}},
     "[PASSWORD1]\r\nword=new\r\nKeyboard=true\r\n[Display]\r\nF1=start\r\n"},
    {"ASectionAddedElsewhereSurvivesAndAMissingSectionComesLast",
     "[Password1]\r\nWord=a\r\n[Peer]\r\nHost=10.0.0.2\r\n",
     {{"Password2", "Word", "b"}, {"Password1", "Word", "c"}},
     "[Password1]\r\nWord=c\r\n[Peer]\r\nHost=10.0.0.2\r\n[Password2]\r\nWord=b\r\n"},
    {"LinesTheServiceDropsAreDroppedEntryLikeCommentsKept",
     "; written by hand\r\n\r\n[S] ; note\r\n;k=v\r\nplain\r\n",
     {{"S", "x", "1"}},
     "[S]\r\n;k=v\r\nx=1\r\n"},
    {"CRLFLFAndLoneCRAllEndInCRLF",
     "[A]\na=1\rb=2\r\n\r\nc=3",
     {{"A", "b", "9"}},
     "[A]\r\na=1\r\nb=9\r\nc=3\r\n"},
    {"TheFirstSectionAndKeyOfANameWinDuplicatesStay",
     "[S]\r\nk=1\r\nK=2\r\n[s]\r\nk=3\r\n",
     {{"s", "K", "9"}},
     "[S]\r\nk=9\r\nK=2\r\n[s]\r\nk=3\r\n"},
    {"EntriesBeforeTheFirstSectionAreLeftOut",
     "top=1\r\n[S]\r\nk=1\r\n",
     {{"S", "k", "2"}},
     "[S]\r\nk=2\r\n"},
    {"ALaterSettingOfAKeyWins", std::nullopt, {{"S", "k", "1"}, {"s", "K", "2"}}, "[S]\r\nk=2\r\n"},
    {"NoSettingsGiveTheFileAsTheServiceWritesIt", "[S]\nk = v\n", {}, "[S]\r\nk = v\r\n"},
};

class IniMergeRows : public ::testing::TestWithParam<MergeRow> {};

TEST_P(IniMergeRows, MergesAsTheServiceWrites) {
  const MergeRow& row = GetParam();
  EXPECT_EQ(mergedIniFile(row.current, row.settings), row.merged);
}

INSTANTIATE_TEST_SUITE_P(Files, IniMergeRows, ::testing::ValuesIn(kMerges), table_test::rowName);

std::string sections(int count, int entriesEach) {
  std::string text;
  for (int k = 1; k <= count; ++k) {
    text += "[Section" + std::to_string(k) + "]\r\n";
    for (int i = 1; i <= entriesEach; ++i) text += "Key" + std::to_string(i) + "=1\r\n";
  }
  return text;
}

TEST(IniMerge, FailsBeyondTheLimitsAndForWhatWouldNotReadBack) {
  const std::string full = sections(kMaxSections, 10);
  // A file at both limits can still be changed where no row is added. The new value is as long as
  // the old one, so the size must stay the same.
  EXPECT_EQ(mergedIniFile(full, {{"Section1000", "Key10", "2"}}).size(), full.size());
  // The first three go one past a limit: a file of 1001 sections, entry 10001 in a full file, and
  // a 1001st section. The others would read back as something else: a "]" ends the section name
  // early, a "=" ends the key early, and the line break would turn the rest of the value into a
  // section line.
  const struct {
    std::optional<std::string> current;
    IniSetting setting;
    int number;
  } failing[] = {
      {sections(kMaxSections + 1, 0), {"Section1", "Key1", "x"}, err::kSubscript},
      {full, {"Section1", "New", "x"}, err::kSubscript},
      {sections(kMaxSections, 0), {"New", "Key1", "x"}, err::kSubscript},
      {std::nullopt, {"Pass]word1", "Word", "x"}, err::kInvalidCall},
      {std::nullopt, {"Password1", "Wo=rd", "x"}, err::kInvalidCall},
      {std::nullopt, {"Password1", "Word", "a\r\n[Password9]"}, err::kInvalidCall},
  };
  for (const auto& f : failing)
    EXPECT_EQ(failureNumber([&] { mergedIniFile(f.current, {f.setting}); }), f.number)
        << f.setting.section << " " << f.setting.key;
  EXPECT_EQ(mergedIniFile("[S]\r\n"s, {{"S", "k", "v"}}), "[S]\r\nk=v\r\n")
      << "a failed merge leaves nothing behind for the next";
}

// Random files of the pieces that decide how a line reads, and random settings of a few names
// in either letter case, some of them refused.
class RandomCase {
 public:
  // A fixed seed repeats the same cases on each run. file and settings draw from one generator, so
  // an extra draw in either changes all the cases after it.
  explicit RandomCase(uint32_t seed) : random_(seed) {}

  std::optional<std::string> file() {
    if (pick(8) == 0) return std::nullopt;
    static const char* const kPieces[] = {"[", "]", "=", "A",  "a",  "Peer", "k",
                                          "K", " ", ";", "\r", "\n", "\r\n", "\0"};
    std::string text;
    const int pieces = pick(60);
    for (int i = 0; i < pieces; ++i) {
      // The last piece is a single NUL, which reads as empty through a const char*, so it is built
      // as a one-byte string here. It has to stay last in kPieces.
      const size_t n = pick(std::size(kPieces));
      text += n == std::size(kPieces) - 1 ? "\0"s : std::string(kPieces[n]);
    }
    return text;
  }

  std::vector<IniSetting> settings() {
    static const char* const kSections[] = {"A", "a", "Peer", "B", "Pass]1"};
    static const char* const kKeys[] = {"k", "K", "x", " k", "w=1"};
    static const char* const kValues[] = {"1", "", "a[b]c", "=", " 1 ", "two\nlines"};
    std::vector<IniSetting> settings;
    const int n = pick(6);
    // Values in braces are evaluated from left to right, which fixes the order of the three draws.
    // The numbers passed to pick must match the lengths of the arrays.
    for (int i = 0; i < n; ++i)
      settings.push_back({kSections[pick(5)], kKeys[pick(5)], kValues[pick(6)]});
    return settings;
  }

 private:
  int pick(size_t n) { return static_cast<int>(random_() % n); }
  std::mt19937 random_;
};

class IniMergeService : public IniTest {};

TEST_F(IniMergeService, EqualsWhatTheServiceWritesForRandomFilesAndSettings) {
  RandomCase random(20260104);
  int written = 0;
  for (int round = 0; round < 400; ++round) {
    const std::optional<std::string> current = random.file();
    const std::vector<IniSetting> settings = random.settings();
    // Without this the file of the round before would stand in for a round that is meant to have
    // none.
    mp.files.files.erase(kPath);
    if (current) file() = *current;
    OpenIni(ctx, kPath, false, false);
    for (const IniSetting& s : settings) OutputIni(ctx, s.value, s.section, s.key);
    // The merge gets what OutputIni stored, not what it was asked to store, since some of the
    // settings are refused. The copy is taken before CloseIni so that closing cannot alter it.
    const std::vector<IniSetting> stored = tables().settings;
    const int writes = mp.files.writes;
    CloseIni(ctx);
    // When CloseIni writes nothing, the file keeps its original line ends and dropped lines, while
    // the merge returns the rewritten form. Such a round is compared with what the tables would
    // write.
    const std::string service = mp.files.writes > writes ? file() : held();
    written += mp.files.writes - writes;
    EXPECT_EQ(mergedIniFile(current, stored), service)
        << "round " << round << ": " << ::testing::PrintToString(current.value_or("(none)"));
  }
  // Guards against a run in which nearly every round falls back to held() and the file written by
  // CloseIni is hardly compared.
  EXPECT_GT(written, 100) << "the rounds must mostly write";
}

// Merges on other threads while this one uses the service give every thread its own answer.
TEST_F(IniMergeService, MergesOnSeveralThreadsWhileTheServiceRuns) {
  const std::string program = testData("program.ini");
  std::vector<std::thread> threads;
  // Each thread counts in its own element, which needs no lock. A vector<bool> would pack the
  // elements together and make the threads race.
  std::vector<int> wrong(4, 0);
  for (int n = 0; n < 4; ++n)
    threads.emplace_back([&, n] {
      // A word of its own per thread makes a mix-up visible: thread 2 expects "thread2" where the
      // file has "pass3", and another thread's word would count as wrong.
      const std::string word = "thread" + std::to_string(n);
      std::string expected = program;
      expected.replace(expected.find("pass3"), 5, word);
      for (int i = 0; i < 200; ++i)
        wrong[n] += mergedIniFile(program, {{"Password3", "Word", word}}) != expected;
    });
  file() = program;
  for (int i = 0; i < 200; ++i) {
    OpenIni(ctx, kPath, false, false);
    OutputIni(ctx, "main", "Password3", "Word");
    CloseIni(ctx);
  }
  // The counts may be read only after every thread has been joined, and destroying a thread that
  // is still joinable would end the program.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
  EXPECT_EQ(FindeIniEintrag(ctx, "Password3", "Word", false), "main");
}

}  // namespace
}  // namespace orlenta::ini
