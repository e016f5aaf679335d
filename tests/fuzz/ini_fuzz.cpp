// Reads arbitrary bytes as an INI file and checks that what the service writes back reads to
// the same tables; then applies random OutputIni calls, checks the tables against a plain
// model of first-match lookup and insert, and that their save reads back to them too.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "base/text.h"
#include "control/ini/ini_line.h"
#include "control/ini/ini_service.h"
#include "control/ini/ini_tables.h"
#include "control/ini/ini_value.h"
#include "control/ini/ini_written_form.h"
#include "hosts/memory/memory_platform.h"

namespace {

using namespace orlenta;
using namespace orlenta::ini;

constexpr const char* kPath = "/panel/fuzz.ini";

struct Section {
  std::string name;
  std::vector<std::pair<std::string, std::string>> entries;
  bool operator==(const Section&) const = default;
};
using Model = std::vector<Section>;

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "ini_fuzz: %s\n", why);
  std::abort();
}

// The sections and their entries as the tables hold them, checking the ranges on the way.
Model held(const IniTables& t) {
  Model m;
  int next = 0;
  for (int k = 1; k <= t.AnzahlSektionen; ++k) {
    const IniSektion& s = t.IniSektionen(k);
    if (next != 0 && s.ErsterEintrag != next) fail("section ranges do not follow one another");
    if (s.NameGross != upperCase(s.Name)) fail("section NameGross");
    Section section{s.Name, {}};
    for (int i = s.ErsterEintrag; i <= s.LetzterEintrag; ++i) {
      const IniEintrag& e = t.IniEintraege(i);
      if (e.NameGross != upperCase(e.Name)) fail("entry NameGross");
      section.entries.emplace_back(e.Name, e.Wert);
    }
    next = s.LetzterEintrag >= s.ErsterEintrag ? s.LetzterEintrag + 1 : s.ErsterEintrag;
    m.push_back(std::move(section));
  }
  if (next > t.AnzahlEintraege + 1) fail("a section reaches beyond the entries");
  return m;
}

int countEntries(const Model& m) {
  int n = 0;
  for (const Section& s : m) n += static_cast<int>(s.entries.size());
  return n;
}

// OutputIni as a plain linear model: the first section and first key in any case win.
void modelStore(Model& m, int& entries, const std::string& section, const std::string& key,
                const std::string& value) {
  if (!writableSectionName(section) || !writableKey(key) || !writableValue(value)) return;
  for (Section& s : m) {
    if (!equalsIgnoringCase(s.name, section)) continue;
    for (auto& [k, v] : s.entries)
      if (equalsIgnoringCase(k, key)) {
        v = value;
        return;
      }
    if (entries >= kMaxEntries) return;
    s.entries.emplace_back(key, value);
    ++entries;
    return;
  }
  if (m.size() >= static_cast<size_t>(kMaxSections) || entries >= kMaxEntries) return;
  m.push_back({section, {{key, value}}});
  ++entries;
}

// Every section and key that the model can find, the service finds with the same value.
void checkLookups(Context& ctx, const Model& m) {
  for (const Section& s : m)
    for (const auto& [k, v] : s.entries) {
      std::string expected;
      bool found = false;
      for (const Section& first : m)
        if (equalsIgnoringCase(first.name, s.name)) {
          for (const auto& [fk, fv] : first.entries)
            if (!found && equalsIgnoringCase(fk, k)) {
              expected = fv;
              found = true;
            }
          break;
        }
      if (FindeIniEintrag(ctx, s.name, k, false) != expected) fail("lookup differs from model");
    }
}

void reopen(Context& ctx) {
  if (!OpenIni(ctx, kPath, false, false)) fail("written file not read");
}

Variant someValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 4)) {
    case 0:
      return Variant::boolean(in.ConsumeBool());
    case 1:
      return in.ConsumeIntegral<int16_t>();
    case 2:
      return in.ConsumeFloatingPoint<double>();
    default:
      return in.ConsumeRandomLengthString(32);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One platform for the whole run, as the tables are allocated once per process.
  static memory::MemoryPlatform* mp = new memory::MemoryPlatform();
  static Context* ctx = new Context(mp->platform());
  mp->files.files.clear();
  mp->reports().clear();
  mp->messages.shown.clear();
  mp->faults.clearCalls();
  IniTables& t = iniTablesOf(*ctx);
  t.IniOffen = kFalse;

  FuzzedDataProvider in(data, size);
  std::string& file = mp->files.files[kPath];
  file = in.ConsumeRandomLengthString(size);
  try {
    if (!OpenIni(*ctx, kPath, false, false)) fail("present file not read");
  } catch (const Failure& f) {
    if (f.number() != err::kSubscript) fail("reading failed other than by the limits");
    return 0;
  }
  Model model = held(t);
  int entries = t.AnzahlEintraege;  // entries before the first section count as well
  checkLookups(*ctx, model);
  CloseIni(*ctx);

  file = writtenForm(t);
  reopen(*ctx);
  if (held(t) != model) fail("written form reads back differently");
  entries = countEntries(model);

  const int changes = in.ConsumeIntegralInRange<int>(0, 24);
  for (int i = 0; i < changes; ++i) {
    const Variant value = someValue(in);
    const std::string section = in.ConsumeRandomLengthString(16);
    const std::string key = in.ConsumeRandomLengthString(16);
    OutputIni(*ctx, value, section, key);
    modelStore(model, entries, section, key, std::string(trimBlanks(valueText(value))));
  }
  if (held(t) != model) fail("changed tables differ from model");
  checkLookups(*ctx, model);
  try {
    CloseIni(*ctx);
  } catch (const Failure& f) {
    if (f.number() != err::kPathFileAccess) fail("save failed other than by the limits");
    return 0;
  }
  reopen(*ctx);
  if (held(t) != model) fail("saved changes read back differently");
  CloseIni(*ctx);
  return 0;
}
