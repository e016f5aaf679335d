#pragma once
// What a loop that interrupts the panel's saves needs on both of its sides: the panel folder it
// starts from, the save it makes over and over, and the checks afterwards that the process
// variables, Program.ini and the audit agree on the saves that stand.
//
// Each save toggles one of two flags, level 1's keyboard (a) and level 2's key switch 1 (b), so
// that the two count in a Gray code 00 01 11 10: one step on per save, and every save one audit
// record of a flag.

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/tests/test_folders.h"
#include "runtime/reports/audit_chain.h"
#include "runtime/reports/audit_record.h"
#include "session/panel_runtime.h"
#include "tests/disk_panel.h"
#include "tests/panel_session.h"

namespace orlenta::proof::agreement {

namespace fs = std::filesystem;

inline runtime::VariableMap startVariables() {
  runtime::VariableMap v;
  setStartValues([&](const std::string& n, Variant value) { v[n] = std::move(value); });
  v[runtime::hostvars::kBearbeitungErlaubt] = Variant::boolean(true);
  return v;
}

// The files of a panel folder the loop saves into.
struct PanelFiles {
  explicit PanelFiles(fs::path at) : root(std::move(at)) {}
  fs::path programIni() const { return root / "Parameter" / "Program.ini"; }
  fs::path variables() const { return root / "Parameter" / "Variables.txt"; }
  fs::path journal() const { return root / "Parameter" / "Variables.journal"; }
  fs::path audit() const { return root / "Log" / "Audit.log"; }
  fs::path root;
};

// A fresh panel folder there: the display configuration, Program.ini and the variable file.
inline PanelFiles madePanelFolder(const fs::path& root) {
  const PanelFiles f(root);
  const auto put = [](const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  };
  put(root / "Orlenta" / "Orlenta.ini", kDisplayConfigText);
  put(f.programIni(), kProgramIniText);
  put(f.variables(), runtime::writeVariableFile(startVariables()));
  return f;
}

inline std::string readIfThere(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec) ? disk_test::readFile(p) : std::string();
}

// One step on and OK; the runtime saves after the event, as the host does. False when the
// save was not handed over.
inline bool stepAndSave(DiskPanel& panel) {
  const InstanceState& s = panel.control->state();
  if ((s.TastaturFreigabe(1) != 0) == (s.Schluessel1Freigabe(2) != 0))
    panel.site->key("SchlüsselSchalter1", 2).touch();
  else
    panel.site->key("Tastatur", 1).touch();
  panel.site->footer->touch(10);
  return panel.rt.saveVariables();
}

inline int stepOf(bool a, bool b) {
  return a ? (b ? 2 : 3) : (b ? 1 : 0);
}

inline int stepOfProgramIni(const std::string& ini) {
  const size_t one = ini.find("[Password1]"), two = ini.find("[Password2]");
  return stepOf(ini.find("Keyboard=true", one) < two,
                ini.find("Key1=true", two) < ini.find("[Password3]"));
}

// The variables as the panel reads them: the variable file with its journal laid over it.
inline runtime::VariableMap storedVariables(const fs::path& variableFile) {
  runtime::DiskFiles disk;
  return runtime::storedVariables(disk, variableFile.string());
}

inline int stepOfVariables(const fs::path& p) {
  const runtime::VariableMap v = storedVariables(p);
  return stepOf(toBoolean(v.at(vars::tastatur(1))) != 0,
                toBoolean(v.at(vars::schluessel(2, 1))) != 0);
}

// The audit's records of the two flags: variable, old and new value.
struct FlagRecord {
  std::string variable;
  bool before, after;
};

inline std::vector<FlagRecord> flagRecords(const std::string& audit) {
  std::vector<FlagRecord> out;
  for (const std::string& line : disk_test::linesOf(audit)) {
    const auto r = runtime::auditRecordOf(line);
    if (r && !r->password &&
        (r->variable == vars::tastatur(1) || r->variable == vars::schluessel(2, 1)))
      out.push_back({r->variable, r->old == "Boolean True", r->value == "Boolean True"});
  }
  return out;
}

// The first record of the audit that breaks its hash chain, "" when none does.
inline std::string hashChainBreak(const std::string& audit) {
  runtime::ChainVerifier chain;
  for (const std::string& line : disk_test::linesOf(audit))
    if (std::string broken = chain.check(line, line); !broken.empty()) return broken;
  return "";
}

// What the audit says of the two flags: how many records break the chain (a record whose old
// value is not the new value of the record before: a save without its record, or one recorded
// twice), and the step their latest values make.
struct AuditChain {
  int breaks = 0;
  int step = 0;
};

inline AuditChain chainOf(const std::vector<FlagRecord>& records) {
  std::map<std::string, bool> now = {{vars::tastatur(1), kLevels[0].keyboard},
                                     {vars::schluessel(2, 1), kLevels[1].key1}};
  AuditChain chain;
  for (const FlagRecord& r : records) {
    chain.breaks += r.before != now[r.variable];
    now[r.variable] = r.after;
  }
  chain.step = stepOf(now[vars::tastatur(1)], now[vars::schluessel(2, 1)]);
  return chain;
}

// Lines of the audit that stand there more than once (each line has its own time stamp).
inline int repeatedLines(const std::string& audit) {
  std::map<std::string, int> seen;
  int repeated = 0;
  for (const std::string& line : disk_test::linesOf(audit))
    if (!line.empty()) repeated += seen[line]++ > 0;
  return repeated;
}

// Every complete Program.ini the loop can write: the two toggled flags in each combination.
inline std::set<std::string> completeProgramInis() {
  std::set<std::string> all;
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      all.insert(programIni([&](int i) {
        Level l = kLevels[i - 1];
        if (i == 1 && a) l.keyboard = !l.keyboard;
        if (i == 2 && b) l.key1 = !l.key1;
        return l;
      }));
  return all;
}

// What is wrong with the stored variables, or "" when each holds its old or its new value:
// every variable the loop does not touch as it started, the two flags it toggles Booleans.
inline std::string variableFileProblem(const fs::path& p) {
  try {
    const runtime::VariableMap v = storedVariables(p);
    const std::set<std::string> toggled = {vars::tastatur(1), vars::schluessel(2, 1)};
    for (const auto& [name, value] : startVariables()) {
      auto it = v.find(name);
      if (it == v.end()) return "the store lost " + name;
      if (toggled.count(name) ? it->second.type() != VarType::Boolean : !(it->second == value))
        return name + " is neither its old nor its new value";
    }
    return {};
  } catch (const Failure& f) {
    return "variables unreadable: " + f.description();
  }
}

}  // namespace orlenta::proof::agreement
