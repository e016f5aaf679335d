// Hostile input across the whole control: process variables of every type, numbers and levels
// outside every range, display configurations and Program.ini files that are garbage, huge,
// truncated or binary. The whole session runs on each; nothing may escape, every report must
// be one of the control's own, and Program.ini must read back as the table it was saved from
// (or keep its old bytes), never as a damaged file.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>

#include "control/ini/ini_service.h"
#include "control/ini/ini_tables.h"
#include "tests/panel_session.h"

namespace orlenta::proof {
namespace {

const std::set<std::string> kProcedures = {"UserControl_Initialize",
                                           "UserControl_Show",
                                           "UserControl_Resize",
                                           "UserControl_Terminate",
                                           "HoleOCXNamen",
                                           "HoleAufloesung",
                                           "PosObjekt",
                                           "KorrekturTwipPix",
                                           "WerteLesen",
                                           "WerteSchreiben",
                                           "FußzeileFreigabe",
                                           "KeyClick",
                                           "Rahmen",
                                           "Fußzeile_TasteClick",
                                           "PasswortAusgabe_Click",
                                           "EingabeZeile_Aenderung",
                                           "EingabeZeile_Ende",
                                           "EingabeZeile_Click",
                                           "Tastatur_Click",
                                           "SchlüsselSchalter1_Click",
                                           "SchlüsselSchalter2_Click",
                                           "SchlüsselSchalter3_Click",
                                           "PseudoTaste_KeyDown",
                                           "PseudoTaste_KeyPress",
                                           "PseudoTaste_LostFocus",
                                           "Cursor_Click",
                                           "UserControl_Click",
                                           "OpenIni",
                                           "CloseIni",
                                           "FindeIniEintrag",
                                           "InputIniString",
                                           "InputIniBoolean",
                                           "OutputIni"};

std::string procedureOf(const memory::Report& r) {
  return r.text.substr(r.text.rfind("###") + 3);
}

std::string bytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xFF);
  return s;
}

std::string manyEntries(size_t n) {
  std::string s = "[Password1]\r\n";
  for (size_t i = 0; i < n; ++i) s += "K" + std::to_string(i) + "=v\r\n";
  return s;
}

const std::string kLongText(1 << 20, 'x');

// The values a process variable may hold, the awkward ones above all.
const std::vector<std::pair<const char*, Variant>>& hostileValues() {
  static const std::vector<std::pair<const char*, Variant>> values = {
      {"Empty", Variant()},
      {"Null", Variant::null()},
      {"16-bit minimum", Variant(int16_t{-32768})},
      {"32-bit maximum", Variant(int32_t{2147483647})},
      {"huge double", Variant(1e308)},
      {"huge negative", Variant(-1e308)},
      {"NaN", Variant(std::numeric_limits<double>::quiet_NaN())},
      {"infinity", Variant(std::numeric_limits<float>::infinity())},
      {"half", Variant(2.5)},
      {"empty text", Variant("")},
      {"long text", Variant(kLongText)},
      {"line breaks", Variant("a\r\n[Password9]\r\nWord=evil\nb\rc")},
      {"brackets", Variant("[Password2]")},
      {"brackets after equals", Variant("x=[y]")},
      {"Boolean as text", Variant("True")},
      {"Boolean as lower text", Variant("false")},
      {"word", Variant("yes")},
      {"number as text", Variant(" 1024 ")},
      {"control characters", Variant(std::string("\0\x01\x7f\xff", 4))},
      {"currency", Variant(Variant::Currency{std::numeric_limits<int64_t>::max()})},
      {"date", Variant(Variant::Date{-1e300})},
      {"error value", Variant(Variant::ErrorCode{-1})},
      {"no object", Variant(Variant::Object())},
      {"byte", Variant(uint8_t{255})},
      {"Boolean odd", Variant(Variant::Boolean{7})},
  };
  return values;
}

// Where a hostile value goes: the level variables, or one of start-up's and show's; which
// procedure reads it, and the conversion it needs there.
struct Target {
  const char* name;
  std::vector<std::string> variables;
  const char* reader;
  std::function<void(const Variant&)> convert;
};

const std::vector<Target>& targets() {
  static const std::vector<Target> t = [] {
    std::vector<std::string> passwords, flags;
    for (int16_t i = 1; i <= 5; ++i) {
      passwords.push_back(vars::passwort(i));
      flags.push_back(vars::tastatur(i));
      for (int k = 1; k <= 3; ++k) flags.push_back(vars::schluessel(i, k));
    }
    auto text = [](const Variant& v) { (void)toText(v); };
    auto flag = [](const Variant& v) { (void)toBoolean(v); };
    auto integer = [](const Variant& v) { (void)toInteger(v); };
    return std::vector<Target>{
        {"passwords", passwords, "WerteLesen", text},
        {"flags", flags, "WerteLesen", flag},
        {"resolution", {vars::kAufloesung}, "HoleAufloesung", integer},
        {"machine", {vars::kAktuelleMaschine}, "UserControl_Initialize", integer},
        {"level", {vars::kPasswortStufe}, "UserControl_Initialize", integer},
        {"right to left", {vars::kArabisch}, "HoleAufloesung", flag},
        {"background", {vars::kHintergrundgrafik}, "UserControl_Show", flag},
    };
  }();
  return t;
}

bool converts(const Target& t, const Variant& v) {
  try {
    t.convert(v);
    return true;
  } catch (const Failure&) {
    return false;
  }
}

// One key of every password section of an INI text, as the INI service reads it.
std::map<std::string, std::string> iniKey(const std::string& text, const char* key) {
  memory::MemoryPlatform reader;
  reader.files.files[kProgramIni] = text;
  Context ctx(reader.platform());
  std::map<std::string, std::string> values;
  ini::OpenIni(ctx, kProgramIni, false, false);
  for (int16_t i = 1; i <= 5; ++i) {
    const std::string section = "Password" + std::to_string(i);
    values[section] = ini::InputIniString(ctx, section, key, false);
  }
  ini::CloseIni(ctx);
  return values;
}

// Program.ini either kept its bytes or reads back, through the INI service, as the table of
// the last save: every level's five keys once each, with the saved values where the table
// knew them (read or entered) and the file's earlier values where it did not.
void expectProgramIniWhole(Panel& p, const std::string& before) {
  const std::string& now = p.mp.files.files[kProgramIni];
  if (now == before) return;
  memory::MemoryPlatform reader;
  reader.files.files[kProgramIni] = now;
  Context ctx(reader.platform());
  ASSERT_TRUE(ini::OpenIni(ctx, kProgramIni, false, false)) << "cannot read it back";
  const InstanceState& s = p.control->state();
  const auto oldWord = iniKey(before, "Word"), oldKeyboard = iniKey(before, "Keyboard"),
             oldKey3 = iniKey(before, "Key3");
  for (int16_t i = 1; i <= 5; ++i) {
    const std::string section = "Password" + std::to_string(i);
    const auto knows = [&](uint8_t value) { return (s.known(i) & value) != 0; };
    const std::string word = ini::InputIniString(ctx, section, "Word", false);
    if (!knows(kPasswordValue)) {
      EXPECT_EQ(word, oldWord.at(section)) << section << " was not read";
    } else if (s.Passwort(i).find_first_of("\r\n") == std::string::npos) {
      EXPECT_EQ(word, std::string(trimBlanks(s.Passwort(i)))) << section;
    }
    EXPECT_EQ(ini::InputIniString(ctx, section, "Keyboard", false),
              knows(kKeyboardValue) ? flagText(s.TastaturFreigabe(i)) : oldKeyboard.at(section))
        << section;
    EXPECT_EQ(ini::InputIniString(ctx, section, "Key3", false),
              knows(keySwitchValue(3)) ? flagText(s.Schluessel3Freigabe(i)) : oldKey3.at(section))
        << section;
  }
  // One section of each level: no password line was read back as a section of its own.
  const ini::IniTables& t = ini::iniTablesOf(ctx);
  std::map<std::string, int> sections;
  for (int16_t k = 1; k <= t.AnzahlSektionen; ++k) ++sections[t.IniSektionen(k).NameGross];
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(sections["PASSWORD" + std::to_string(i)], 1);
  if (before == kProgramIniText) {
    EXPECT_EQ(sections.size(), 7u) << now.substr(0, 2000);
  }
  ini::CloseIni(ctx);
  EXPECT_EQ(reader.objects.reports.size(), 0u);
}

// The checks every hostile run must pass.
void expectSound(Panel& p, const SessionResult& r, const std::string& programIniBefore) {
  EXPECT_TRUE(r.escaped.empty()) << r.escaped.front();
  for (const auto& rep : p.mp.objects.reports) {
    EXPECT_TRUE(kProcedures.count(procedureOf(rep))) << rep.text;
    // Reports carry fixed texts: a value, however long, never becomes part of one.
    EXPECT_LT(rep.description.size(), 200u) << rep.description.substr(0, 200);
  }
  for (const auto& m : p.mp.messages.shown) EXPECT_LT(m.size(), 400u) << m.substr(0, 400);
  EXPECT_EQ(p.mp.files.files[kDisplayConfig], kDisplayConfigText);
  expectProgramIniWhole(p, programIniBefore);
}

TEST(HostileInput, EveryValueTypeInEveryVariableTheControlReads) {
  for (const Target& target : targets()) {
    for (const auto& [kind, value] : hostileValues()) {
      SCOPED_TRACE(std::string(target.name) + " = " + kind);
      Panel p;
      for (const auto& name : target.variables) p.mp.set(name, value);
      const SessionResult r = runSession(p);
      expectSound(p, r, kProgramIniText);
      // A value that does not convert where it is read is reported there.
      if (!converts(target, value)) {
        size_t there = 0;
        for (const auto& rep : p.mp.objects.reports) there += procedureOf(rep) == target.reader;
        EXPECT_GE(there, target.variables.size()) << "not reported under " << target.reader;
      }
    }
  }
}

// A value that does not convert is reported at every reading, and no save replaces it: the
// variable and Program.ini keep what they hold, the other values are saved.
TEST(HostileInput, UnconvertibleLevelValuesAreReportedAndLeftAsTheyAre) {
  Panel p;
  p.mp.set(vars::passwort(3), Variant::null());
  p.mp.set(vars::tastatur(4), Variant("yes"));
  runSession(p);
  std::vector<std::string> reported;
  for (const auto& rep : p.mp.objects.reports) reported.push_back(procedureOf(rep));
  // Show, ESC and the container's WerteLesen each read them.
  EXPECT_EQ(reported, (std::vector<std::string>(6, "WerteLesen")));
  EXPECT_EQ(p.mp.variables->values[vars::passwort(3)], Variant::null());
  EXPECT_EQ(p.mp.variables->values[vars::tastatur(4)], Variant("yes"));
  const std::string ini = p.mp.files.files[kProgramIni];
  EXPECT_NE(ini.find("[Password3]\r\nWord=charlie\r\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[Password4]\r\nWord=" + kVariableCanary + "\r\nKeyboard=true\r\n"),
            std::string::npos)
      << ini;
  // The level 3 flag the session toggled is saved.
  EXPECT_EQ(p.mp.variables->values[vars::schluessel(3, 2)], Variant::boolean(false));
}

TEST(HostileInput, MachineNumbersAndLevelsOutsideTheirRange) {
  for (int32_t machine : {-32768, -1, 0, 317, 318, 32767, 40000}) {
    for (int32_t level : {-32768, -1, 0, 1, 6, 100, 32767, 40000}) {
      SCOPED_TRACE("machine " + std::to_string(machine) + ", level " + std::to_string(level));
      Panel p;
      p.mp.set(vars::kAktuelleMaschine, machine);
      p.mp.set(vars::kPasswortStufe, level);
      const SessionResult r = runSession(p);
      expectSound(p, r, kProgramIniText);
    }
  }
}

TEST(HostileInput, ResolutionsAndScreenMetricsOutsideEveryRange) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (Variant resolution :
       {Variant(int16_t{0}), Variant(int16_t{799}), Variant(int16_t{1023}), Variant(int16_t{1152}),
        Variant(int16_t{1281}), Variant(int16_t{32767}), Variant(int16_t{-32768}), Variant(1e9),
        Variant("abc")}) {
    for (float twips : {15.0f, 0.0f, -15.0f, 1e-30f, 1e30f, nan}) {
      SCOPED_TRACE(toText(Variant(twips)) + " twips per pixel");
      Panel p;
      p.mp.set(vars::kAufloesung, resolution);
      p.mp.screen.twipsX = twips;
      p.mp.screen.twipsY = twips;
      const SessionResult r = runSession(p);
      expectSound(p, r, kProgramIniText);
    }
  }
}

struct HostileFile {
  const char* name;
  std::string contents;
};

const std::vector<HostileFile>& hostileFiles() {
  static const std::vector<HostileFile> files = {
      {"empty", ""},
      {"garbage", bytes(64 * 1024, 1)},
      {"binary with NULs", std::string(4096, '\0') + "[Password1]\r\nWord=x\r\n"},
      {"truncated in a line", kProgramIniText.substr(0, kProgramIniText.size() / 2)},
      {"truncated in a section line", "[General]\r\nLanguage=de\r\n[Passw"},
      {"one line of a megabyte", std::string(1 << 20, 'A')},
      {"more entries than the tables hold", manyEntries(10050)},
      {"only line feeds and lone returns", "[Password1]\nWord=a\rKey1=true\n\n\r\r"},
      {"brackets and equals everywhere", "[[]]\r\n]=[\r\n=\r\n[=]\r\n[Password3] x=y\r\n"},
  };
  return files;
}

TEST(HostileInput, GarbledProgramIniIsNeverDamagedFurther) {
  for (const HostileFile& f : hostileFiles()) {
    SCOPED_TRACE(f.name);
    Panel p;
    p.mp.files.files[kProgramIni] = f.contents;
    const SessionResult r = runSession(p);
    expectSound(p, r, f.contents);
  }
}

TEST(HostileInput, GarbledDisplayConfiguration) {
  for (const HostileFile& f : hostileFiles()) {
    SCOPED_TRACE(f.name);
    Panel p;
    p.mp.files.files[kDisplayConfig] = f.contents;
    const SessionResult r = runSession(p);
    EXPECT_TRUE(r.escaped.empty());
    EXPECT_EQ(p.mp.files.files[kDisplayConfig], f.contents);
    // Whatever the file holds, the screen still saves the table whole.
    EXPECT_EQ(p.mp.files.files[kProgramIni],
              programIniOf(p.control->state(), p.files.befores[kProgramIni]));
    for (const auto& rep : p.mp.objects.reports) EXPECT_TRUE(kProcedures.count(procedureOf(rep)));
  }
}

// Passwords that look like INI syntax must come back as the same passwords.
TEST(HostileInput, PasswordsThatLookLikeIniLinesSurviveASaveAndAReading) {
  const std::vector<std::string> passwords = {"[Password2]", "a=b", "x]y[z",     "=",
                                              "[",           "]=[", "; comment", "\xff\xfe"};
  for (const std::string& pw : passwords) {
    SCOPED_TRACE(pw);
    Panel p;
    p.mp.set(vars::passwort(1), pw);
    const SessionResult r = runSession(p);
    expectSound(p, r, kProgramIniText);
    memory::MemoryPlatform reader;
    reader.files.files[kProgramIni] = p.mp.files.files[kProgramIni];
    Context ctx(reader.platform());
    ini::OpenIni(ctx, kProgramIni, false, false);
    EXPECT_EQ(ini::InputIniString(ctx, "Password1", "Word", false), std::string(trimBlanks(pw)));
    ini::CloseIni(ctx);
  }
}

}  // namespace
}  // namespace orlenta::proof

namespace orlenta::proof {
namespace {

// A Currency near its largest value must not wrap when Rahmen adds its pixel (found by
// fuzzing): the figure's step fails with an overflow, reported under "Rahmen".
TEST(HostileInput, RahmenWithTheLargestCurrencyReportsAnOverflow) {
  Panel p;
  p.site = p.mp.createSite();
  p.control = std::make_unique<Orlenta>(p.ctx, p.site->container());
  p.control->Initialize();
  p.site->surface.figures.clear();
  Variant x1 = Variant::Currency{std::numeric_limits<int64_t>::max()};
  Variant y1 = int16_t{0}, x2 = int16_t{100};
  int16_t y2 = 100;
  p.control->Rahmen(x1, y1, x2, y2);
  std::vector<std::string> reported;
  for (const auto& rep : p.mp.objects.reports) reported.push_back(procedureOf(rep));
  // Step 4, the second light column at x1 + 15, fails; the other five figures are drawn.
  EXPECT_EQ(reported, std::vector<std::string>{"Rahmen"});
  EXPECT_EQ(p.site->surface.figures.size(), 5u);
}

}  // namespace
}  // namespace orlenta::proof
