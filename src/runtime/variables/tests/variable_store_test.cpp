/*
 * Checks how process variables survive on disk: the text form of the variable file, the table that
 * reads it lazily, and the store that appends changes to a journal and folds them back. The store
 * fixtures run on a FileStore held in memory, whose switches make writes fail whole or halfway and
 * whose counters tell an append from a whole rewrite. A restart is played by a second store, or by
 * storedVariables, reading the same map of files, so what it sees came from the files and not from
 * the first store's memory. Journal tests start from a loaded file of 100 variables and often
 * write journal bytes directly to stand for a crash or damage.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "base/failure.h"
#include "base/line_splitter.h"
#include "base/tests/row_name.h"
#include "runtime/files/file_limits.h"
#include "runtime/variables/variable_file.h"
#include "runtime/variables/variable_journal.h"
#include "runtime/variables/variable_store.h"
#include "runtime/variables/variable_table.h"

namespace orlenta::runtime {
namespace {

// Files in memory, counting writes; a name in `unreadable` stands there but cannot be opened.
class FakeFiles : public FileStore {
 public:
  // Reads a copy of the file's text, so a later write to the same path does not disturb a reader
  // still open.
  class Reader : public LineReader {
   public:
    explicit Reader(std::string text) : text_(std::move(text)), lines_(text_) {}
    bool readLine(std::string& line) override { return lines_.next(line); }

   private:
    // Must stay declared before lines_: members are initialised in this order, and lines_ is built
    // from text_.
    std::string text_;
    LineSplitter lines_;
  };
  // Gives nullptr for a missing file and for one that cannot be opened alike; only exists() tells
  // the two apart.
  std::unique_ptr<LineReader> openForReading(const std::string& path) override {
    if (unreadable.count(path) || !files.count(path)) return nullptr;
    return std::make_unique<Reader>(files[path]);
  }
  // A full disk fails before the map is touched, so the old contents survive whole, and only a
  // replacement that succeeded counts in `writes`.
  void replaceContents(const std::string& path, const std::string& contents) override {
    if (full) throw failure(err::kDiskFull);
    files[path] = contents;
    ++writes;
  }
  std::optional<std::string> readContents(const std::string& path) override {
    if (unreadable.count(path) || !files.count(path)) return std::nullopt;
    return files[path];
  }
  // With `cutAppend`, an append writes only the first half of its bytes and fails.
  void appendDurably(const std::string& path, const std::string& bytes) override {
    // The two failures differ in what they leave: `full` adds no byte and does not even create the
    // file, while cutAppend leaves a partial record behind. Neither counts in `appends`.
    if (full) throw failure(err::kDiskFull);
    if (cutAppend) {
      files[path] += bytes.substr(0, bytes.size() / 2);
      throw failure(err::kDiskFull);
    }
    files[path] += bytes;
    ++appends;
  }
  // An unreadable path exists even when `files` has no entry for it; otherwise a locked file would
  // pass for a missing one, which loads as an empty store.
  bool exists(const std::string& path) override {
    return files.count(path) || unreadable.count(path);
  }
  std::map<std::string, std::string> files;
  std::set<std::string> unreadable;
  int writes = 0;
  int appends = 0;
  bool full = false;
  bool cutAppend = false;
};

// The numbers include the edges of their ranges (-32768, 2147483647, 255), and the text mixes
// quotes, backslashes, line ends, a control character and bytes above 127. The names try the empty
// one, one holding the separator "=", and one starting like a comment.
TEST(VariableFile, EveryTypeReadsBackAsWritten) {
  const VariableMap values = {
      {"empty", Variant()},
      {"null", Variant::null()},
      {"flag", Variant::boolean(true)},
      {"off", Variant::boolean(false)},
      {"int", Variant(int16_t{-32768})},
      {"long", Variant(int32_t{2147483647})},
      {"byte", Variant(uint8_t{255})},
      {"single", Variant(0.1f)},
      {"double", Variant(-1e300)},
      {"money", Variant(Variant::Currency{-12345678})},
      {"date", Variant(Variant::Date{45000.5})},
      {"error", Variant(Variant::ErrorCode{-2147467259})},
      {"text", Variant(std::string("a \"quoted\" \\ line\r\n\t\x01 \xE4\x80"))},
      {"", Variant("")},
      {"name with = and blanks", Variant("")},
      {"#hash", Variant(int16_t{1})},
  };
  const VariableMap back = parseVariableFile(writeVariableFile(values));
  ASSERT_EQ(back.size(), values.size());
  for (const auto& [name, value] : values) {
    ASSERT_TRUE(back.count(name)) << name;
    // The type is compared on its own, so that a value coming back equal but as another type is
    // reported as such.
    EXPECT_EQ(back.at(name).type(), value.type()) << name;
    EXPECT_TRUE(back.at(name) == value) << name;
  }
}

TEST(VariableFile, HandWrittenFileReads) {
  const auto v = parseVariableFile(
      "# comment\n\n  Integer Ch-1.intern<.passwort> = 3  \r\n"
      "String parameter<.pass_1>=\"Gr\xC3\xBC\xC3\x9F\xE2\x82\xAC\"\nBoolean b = False\n");
  EXPECT_EQ(toInteger(v.at("Ch-1.intern<.passwort>")), 3);
  // The file is UTF-8 and the store's strings are Windows-1252: C3 BC becomes FC, C3 9F becomes
  // DF, and the three bytes E2 82 AC become the single byte 80.
  EXPECT_EQ(*v.at("parameter<.pass_1>").get<std::string>(), "Gr\xFC\xDF\x80");
  EXPECT_EQ(v.at("b").type(), VarType::Boolean);
}

TEST(VariableFile, MalformedLinesNameTheLineAndNeverTheValue) {
  // Each pair holds a text and a part of the message it must cause. 40000 is above an Integer's
  // 32767, and 2147483648 is one more than a Long holds. In the two-line cases the first line is
  // valid, a comment or a variable, which shows that comments count as lines.
  const std::pair<const char*, const char*> cases[] = {
      {"Textual x = 1", "line 1: the line starts with no type (Empty, Null"},
      {"Integer", "line 1: expected a type"},
      {"Integer x = 40000", "line 1: the value is no Integer"},
      {"Integer x 3", "line 1: expected \"= VALUE\""},
      {"String x = secret", "line 1: a String value is one quoted text"},
      {"String x = \"secret", "line 1: a String value is one quoted text"},
      {"Null x = 1", "line 1: Empty and Null take no value"},
      {"# ok\nBoolean x = yes", "line 2: the value is no Boolean"},
      {"Empty x\nEmpty x", "line 2: the variable is given a second time"},
      {"String x = \"\xD8\xB3\"", "line 1: a character outside Windows-1252"},
      {"String x = \"sec\"ret\"", "line 1: a String value is one quoted text"},
      {"String x = \"secret\" \"\"", "line 1: a String value is one quoted text"},
      {"String x = \"secret\\q\"", "line 1: a String value is one quoted text"},
      {"String x = \"\\xE4secret\"", "line 1: a character outside Windows-1252"},
      {"String x = \"", "line 1: a String value is one quoted text"},
      {"Long x = 2147483648", "line 1: the value is no Long"},
  };
  // The map of the check and the tests converts every value; the store's table checks every
  // line at the start without converting them: both refuse the same lines.
  const std::pair<const char*, std::function<void(const char*)>> readers[] = {
      {"map", [](const char* text) { parseVariableFile(text); }},
      {"table", [](const char* text) { VariableTable::parse(text); }},
  };
  for (const auto& [reader, read] : readers) {
    for (const auto& [text, reason] : cases) {
      try {
        read(text);
        // Reached only when the reader accepted the malformed text without throwing.
        ADD_FAILURE() << reader << ": " << text;
      } catch (const Failure& f) {
        EXPECT_NE(f.description().find(reason), std::string::npos)
            << reader << ": " << f.description();
        // A variable may hold a password, so a message gives the line and the reason but must not
        // quote the value.
        EXPECT_EQ(f.description().find("secret"), std::string::npos);
      }
    }
  }
}

// The store's table: names point into the file's text; a file out of order (edited by hand)
// is sorted, and a name given twice named by the line of its second appearance.
TEST(VariableTable, ReadsAnyOrderAndFindsEveryName) {
  VariableTable t = VariableTable::parse(
      "Integer b = 2\nString \"quoted name\" = \"q\"\nBoolean a = True\n"
      "String caf\xC3\xA9 = \"x\"\n");
  // The names point into the text the table owns, so a move must keep them valid. The lookups that
  // follow run on the moved table for that reason.
  VariableTable moved = std::move(t);
  EXPECT_EQ(moved.size(), 4u);
  EXPECT_EQ(*moved.find("a"), Variant::boolean(true));
  EXPECT_EQ(*moved.find("quoted name"), Variant("q"));
  EXPECT_EQ(*moved.find("caf\xE9"), Variant("x"));
  EXPECT_EQ(moved.find("c"), nullptr);
  // "c" is new and "b" replaces a value read from the text, so the four variables become five, not
  // six.
  moved.set("c", Variant(int16_t{3}));
  moved.set("b", Variant(int16_t{4}));
  const VariableMap all = moved.toMap();
  EXPECT_EQ(all.size(), 5u);
  EXPECT_EQ(all.at("b"), Variant(int16_t{4}));
  EXPECT_EQ(all.begin()->first, "a");
  // A fold writes straight from the table what the map would give, values never read too.
  moved.set("0 first", Variant("added"));
  // "0 first" sorts before all the names read and "z" after them, so write() has to merge
  // additions at both ends of its order. With these two the five variables become seven.
  moved.set("z", Variant::null());
  EXPECT_EQ(moved.write(), writeVariableFile(moved.toMap()));
  EXPECT_EQ(parseVariableFile(moved.write()).size(), 7u);

  // A value converted when first read ends at its own line's end, whatever ends the lines.
  const VariableTable ends = VariableTable::parse("Integer a = 1\r\nInteger b = 2\rInteger c = 3");
  EXPECT_EQ(*ends.find("a"), Variant(int16_t{1}));
  EXPECT_EQ(*ends.find("b"), Variant(int16_t{2}));
  EXPECT_EQ(*ends.find("c"), Variant(int16_t{3}));

  const std::map<std::string, std::string> twice = {
      {"Integer a = 1\nInteger a = 2\n", "line 2:"},
      {"Integer b = 1\nInteger a = 1\nInteger b = 2\n", "line 3:"}};
  for (const auto& [text, line] : twice) {
    try {
      VariableTable::parse(text);
      ADD_FAILURE() << text;
    } catch (const Failure& f) {
      EXPECT_NE(f.description().find(line + " the variable is given a second time"),
                std::string::npos)
          << f.description();
    }
  }
}

// The store is built on `files` and `faults`, which therefore come before it. It is not loaded
// here: a test that needs the load calls it itself.
class Store : public ::testing::Test {
 protected:
  FakeFiles files;
  Faults faults;
  VariableStore store{files, "/panel/Parameter/Variables.txt", faults};
};

TEST_F(Store, TwentySetValuesOfOneSaveMakeOneWrite) {
  store.load();
  int wanted = 0;
  store.saveWanted = [&] { ++wanted; };
  for (int i = 0; i < 20; ++i) store.SetValue("v" + std::to_string(i), Variant(int16_t(i)));
  EXPECT_EQ(toInteger(store.GetValue("v7")), 7);  // at once, before any save
  // Twenty changes ask for one save: the first one raises the wish, and the others join it while
  // it is pending.
  EXPECT_EQ(wanted, 1);
  EXPECT_EQ(files.appends, 0);
  store.save();
  // Nothing changed since the save before, so this one must not append an empty record; the count
  // below stays at 1.
  store.save();
  EXPECT_EQ(files.appends, 1);
  EXPECT_EQ(files.writes, 0);
  VariableStore again(files, store.path(), faults);
  again.load();
  EXPECT_EQ(again.values().size(), 20u);
}

// The type is part of the value, as each line of the file starts with it: Integer 1 set again is
// no change, but Long 1 is one and has to be saved.
TEST_F(Store, SettingTheSameValueAgainIsNoChangeButAnotherTypeIs) {
  store.assign("x", Variant(int16_t{1}));
  store.save();
  store.SetValue("x", Variant(int16_t{1}));
  EXPECT_FALSE(store.unsaved());
  store.SetValue("x", Variant(int32_t{1}));
  EXPECT_TRUE(store.unsaved());
  EXPECT_EQ(store.GetValue("x").type(), VarType::Long);
}

TEST_F(Store, UnreadableOrMalformedFileStopsTheLoadAndIsNeverOverwritten) {
  files.files[store.path()] = "Integer x = 1\nBogus\n";
  EXPECT_THROW(store.load(), Failure);
  // The path now exists but opens as nullptr. Were that taken for a missing file, the load would
  // give an empty store, and a later save could replace the file's real contents.
  files.unreadable.insert(store.path());
  try {
    store.load();
    ADD_FAILURE();
  } catch (const Failure& f) {
    EXPECT_NE(f.description().find("cannot be read"), std::string::npos);
  }
  EXPECT_EQ(files.writes, 0);
  EXPECT_EQ(files.files[store.path()], "Integer x = 1\nBogus\n");
}

TEST_F(Store, MissingFileIsAnEmptyStoreAndUnknownVariablesAreEmpty) {
  store.load();
  EXPECT_TRUE(store.GetValue("nothing").isEmpty());
  // GetValue answers Empty for an unknown name as well as for a variable that holds Empty; find is
  // what tells them apart.
  EXPECT_FALSE(store.find("nothing"));
}

TEST_F(Store, FailedSaveKeepsTheValuesAndTriesAgain) {
  store.SetValue("x", Variant("a"));
  files.full = true;
  EXPECT_THROW(store.save(), Failure);
  EXPECT_TRUE(store.unsaved());
  files.full = false;
  store.save();  // the failed append may have left part of a record: the store goes whole
  // One write, not two: the failed append created no journal and nothing has to be kept, so the
  // fold replaces the variable file and has no journal to replace.
  EXPECT_EQ(files.writes, 1);
  EXPECT_EQ(storedVariables(files, store.path()).at("x"), Variant("a"));
}

TEST_F(Store, FaultsAndObjects) {
  // A fault set by failNext strikes once, so the second GetValue passes.
  faults.failNext("GetValue", "x");
  EXPECT_THROW(store.GetValue("x"), Failure);
  EXPECT_NO_THROW(store.GetValue("x"));
  faults.failNext("SetValue", "x");
  EXPECT_THROW(store.SetValue("x", Variant("a")), Failure);
  // The fault strikes before the value is stored, so a refused SetValue leaves no variable behind.
  EXPECT_FALSE(store.find("x"));
  EXPECT_THROW(store.SetValue("o", Variant(Variant::Object{})), Failure);
}

TEST_F(Store, ChangesAreToldWithTheOldValue) {
  std::vector<std::string> seen;
  store.changed = [&](const std::string& name, const std::optional<Variant>& before,
                      const Variant& after) {
    seen.push_back(name + ":" + (before ? toText(*before) : "new") + ">" + toText(after));
  };
  store.SetValue("x", Variant("a"));
  store.SetValue("x", Variant("a"));
  store.SetValue("x", Variant("b"));
  // The second "a" is missing because an equal value is no change. A new variable comes without an
  // old value, which the callback writes as "new".
  EXPECT_EQ(seen, (std::vector<std::string>{"x:new>a", "x:a>b"}));
}

// The journal: a save appends what changed, the variable file stays until the journal is
// folded into it, and a load lays the journal over the file.
class Journal : public Store {
 protected:
  void SetUp() override {
    VariableMap start;
    for (int i = 0; i < 100; ++i) start["v" + std::to_string(i)] = Variant(int16_t(i));
    // fileText keeps the exact bytes of the starting file, so that tests can show the file was not
    // rewritten. Values such as v2 = Integer 2 are what a reader falls back to when a journal
    // record is lost.
    files.files[store.path()] = fileText = writeVariableFile(start);
    store.load();
  }
  VariableMap reloaded() { return storedVariables(files, store.path()); }
  // Indexing the map creates an empty entry when there is no journal yet, so an empty result
  // stands for a missing file as well, and exists() is true for the path afterwards.
  std::string& journal() { return files.files[store.journalPath()]; }
  std::string fileText;
};

TEST_F(Journal, ASaveAppendsWhatChangedAndTheFileStaysUntilFolded) {
  EXPECT_EQ(store.journalPath(), "/panel/Parameter/Variables.journal");
  store.SetValue("v1", Variant("one"));
  store.SetValue("new", Variant::boolean(true));
  store.save();
  EXPECT_EQ(files.files[store.path()], fileText);
  // The record holds only the two changed variables, sorted by name: "new" comes before "v1"
  // although it was set later.
  EXPECT_EQ(journal(), journalRecord("Boolean new = True\nString v1 = \"one\"\n"));
  VariableMap v = reloaded();
  EXPECT_EQ(v.size(), 101u);
  EXPECT_EQ(v["v1"], Variant("one"));
  store.fold();
  EXPECT_EQ(journal(), "");
  // The fold moves the changes into the file without altering what a load gives: the same 101
  // variables, now without the journal's help.
  EXPECT_EQ(parseVariableFile(files.files[store.path()]), v);
  EXPECT_EQ(reloaded(), v);
}

// A panel that runs for years without a restart: its journal is folded before the next start
// would refuse it as too large.
TEST_F(Journal, ASaveFoldsAJournalThatWouldOutgrowTheVariableFilesLimit) {
  const std::string value(kMiB, 'x');
  // Stops at the first size above the limit. With that size loaded, append has no room for even a
  // small record and returns false, which makes the save below fold instead. FakeFiles sets no
  // limit of its own on a read.
  while (journal().size() <= kVariableFileLimit.bytes)
    journal() += journalRecord("String v1 = \"" + value + "\"\n");
  store.load();
  store.SetValue("v2", Variant("two"));
  store.save();
  EXPECT_EQ(journal(), "");
  const VariableMap v = parseVariableFile(files.files[store.path()]);
  EXPECT_EQ(v.at("v1"), Variant(value));
  EXPECT_EQ(v.at("v2"), Variant("two"));
}

struct CutShort {
  const char* name;
  // The second record's bytes as a crash left them.
  std::function<std::string(const std::string& record)> left;
};

// GoogleTest finds this by the argument's namespace and prints the row's name in place of the raw
// bytes of the struct.
void PrintTo(const CutShort& c, std::ostream* os) {
  *os << c.name;
}

class JournalCutShort : public Journal, public ::testing::WithParamInterface<CutShort> {};

TEST_P(JournalCutShort, OnlyTheLastSaveIsLostAndTheNextSaveWritesTheStoreWhole) {
  store.SetValue("v1", Variant("first"));
  store.save();
  const std::string second = journalRecord("String v2 = \"second\"\n");
  // Written past `store`, which still takes the journal's end for whole. That is why the next save
  // goes through `again`, whose load sees the torn end.
  journal() += GetParam().left(second);
  VariableMap v = reloaded();
  EXPECT_EQ(v["v1"], Variant("first"));
  EXPECT_EQ(v["v2"], Variant(int16_t{2}));
  VariableStore again(files, store.path(), faults);
  again.load();
  again.SetValue("v3", Variant("third"));
  again.save();
  // The load found the end in doubt, so the save of v3 wrote the whole store and emptied the
  // journal. Appending after the torn bytes would have put a whole record behind them, and the
  // next load would take that for damage.
  EXPECT_EQ(journal(), "");
  v = parseVariableFile(files.files[store.path()]);
  EXPECT_EQ(v["v1"], Variant("first"));
  EXPECT_EQ(v["v3"], Variant("third"));
}

INSTANTIATE_TEST_SUITE_P(
    Store, JournalCutShort,
    ::testing::Values(CutShort{"InTheHeader", [](const std::string& r) { return r.substr(0, 5); }},
                      CutShort{"InTheBody", [](const std::string& r) { return r.substr(0, 20); }},
                      CutShort{"ZerosOfItsFullLength",
                               [](const std::string& r) {
                                 // Keeps the header line and fills the body with zeros up to the
                                 // record's full length, so the size fits and only the contents
                                 // can betray the cut.
                                 return r.substr(0, r.find('\n') + 1) +
                                        std::string(r.size() - r.find('\n') - 1, '\0');
                               }},
                      CutShort{"ZerosOnly",
                               [](const std::string& r) { return std::string(r.size(), '\0'); }}),
    table_test::rowName);

// The second save matters: its whole record behind the damaged one shows that no crash during the
// last append can be the cause, so the load must stop instead of dropping the record.
TEST_F(Journal, DamageBeforeTheLastRecordStopsTheLoadAndIsLeftAsItIs) {
  store.SetValue("v1", Variant("first"));
  store.save();
  store.SetValue("v2", Variant("second"));
  store.save();
  // Each case damages the journal as the saves left it, not the previous case's damage.
  const std::string whole = journal();
  // Both bytes lie in the first record, one in its header and one in its body. The message names
  // byte 0 in both cases, since it gives the start of the record and not the damaged byte.
  for (const auto& [at, bytes] : std::map<size_t, std::string>{{1, "X"}, {20, "Q"}}) {
    std::string damaged = whole;
    damaged.replace(at, 1, bytes);
    files.files[store.journalPath()] = damaged;
    VariableStore again(files, store.path(), faults);
    try {
      again.load();
      ADD_FAILURE() << "byte " << at;
    } catch (const Failure& f) {
      EXPECT_NE(f.description().find("journal, byte 0"), std::string::npos) << f.description();
      EXPECT_NE(f.description().find(store.journalPath()), std::string::npos);
      EXPECT_EQ(f.description().find("first"), std::string::npos);
    }
    EXPECT_EQ(journal(), damaged);
  }
}

// A middle record whose length runs past the end looks like a cut-short last one; the whole
// records after it tell damage from a cut.
TEST_F(Journal, ALengthRunningPastTheEndBeforeAWholeRecordIsDamage) {
  store.SetValue("v1", Variant("first"));
  store.save();
  // The journal's size after the first save is the offset at which the second record begins, and
  // the message must name it.
  const size_t second = journal().size();
  store.SetValue("v2", Variant("second"));
  store.save();
  store.SetValue("v3", Variant("third"));
  store.save();
  std::string damaged = journal();
  const size_t blank = damaged.find(' ', second);
  // Replaces the digits between the header's blank and its line end, the record's length, with
  // 9999, far more than the bytes that follow.
  damaged.replace(blank + 1, damaged.find('\n', blank) - blank - 1, "9999");
  files.files[store.journalPath()] = damaged;
  VariableStore again(files, store.path(), faults);
  try {
    again.load();
    ADD_FAILURE() << "the damaged journal loaded";
  } catch (const Failure& f) {
    EXPECT_NE(f.description().find("journal, byte " + std::to_string(second) + ":"),
              std::string::npos)
        << f.description();
  }
  EXPECT_EQ(journal(), damaged);
  EXPECT_EQ(files.files[store.path()], fileText);
  // The same length in the last record is a save cut short: only that save is lost.
  damaged.resize(damaged.find('@', blank));
  files.files[store.journalPath()] = damaged;
  EXPECT_EQ(reloaded().at("v1"), Variant("first"));
  EXPECT_EQ(reloaded().at("v2"), Variant(int16_t{2}));
}

TEST_F(Journal, AFailedAppendIsNeverFollowedByAnotherAppend) {
  store.SetValue("v1", Variant("first"));
  files.cutAppend = true;
  EXPECT_THROW(store.save(), Failure);
  EXPECT_TRUE(store.unsaved());
  files.cutAppend = false;
  store.SetValue("v2", Variant("second"));
  store.save();
  // The half-written append is not counted, and the save after it folded instead of appending. v1
  // was still unsaved after the failure, so the fold carries it along with v2.
  EXPECT_EQ(files.appends, 0);
  EXPECT_EQ(journal(), "");
  const VariableMap v = reloaded();
  EXPECT_EQ(v.at("v1"), Variant("first"));
  EXPECT_EQ(v.at("v2"), Variant("second"));
  store.SetValue("v3", Variant("third"));
  store.save();
  // A successful fold replaced the torn journal, so its end is known again and appending resumes.
  EXPECT_EQ(files.appends, 1);
}

TEST_F(Journal, AFileEditedByHandKeepsItsEditsAndTheJournalIsLaidOverIt) {
  store.SetValue("v1", Variant("panel"));
  store.save();
  files.files[store.path()] = "Integer v1 = 5\nString v2 = \"by hand\"\n";
  // The journal holds only v1, so its "panel" wins over the 5 typed into the file, while the edit
  // of v2 has nothing laid over it.
  const VariableMap v = reloaded();
  EXPECT_EQ(v.at("v1"), Variant("panel"));
  EXPECT_EQ(v.at("v2"), Variant("by hand"));
}

// A journal written before its records carried audit records reads as it did.
TEST(AuditTest, AnOlderJournalHasNoAuditRecordsAndAnAuditPartIsNoVariable) {
  const std::string older = journalRecord("Boolean a = True\n");
  // Pins the header's layout for a record without an audit part, so that journals already on disk
  // stay readable.
  EXPECT_EQ(older.substr(0, older.find('\n')).find(' ', 1), 9u);
  const JournalContents read =
      readJournal(older + journalRecord("Boolean b = True\n", "=ready\nx\n"));
  // The lines of the audit part are not taken for variables: the two records give a and b and
  // nothing else.
  EXPECT_EQ(read.changes.size(), 2u);
  EXPECT_EQ(read.audit, "=ready\nx\n");
  // With the order reversed the audit is empty: it comes from the last record and is not gathered
  // over all of them, unlike the changes.
  EXPECT_EQ(readJournal(journalRecord("", "=ready\nx\n") + older).audit, "");
}

}  // namespace
}  // namespace orlenta::runtime
