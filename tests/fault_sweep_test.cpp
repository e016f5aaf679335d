// The fault sweep: the representative session once as it should go, then once for every
// platform call it made, with exactly that call failing. Each run must report the failure
// once under the procedure that made the call (or stay silent where the failure is the
// operator's message, as in picture loading), carry on with every later step, and leave
// Program.ini and the process variables whole. The same runs prove that the two canary
// passwords never leave the process variables and Program.ini.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "base/text_keys.h"
#include "control/settings/settings.h"
#include "tests/panel_session.h"

namespace orlenta::proof {
namespace {

using memory::Call;

const std::set<std::string> kIniOperations = {
    "OpenIni", "CloseIni", "FindeIniEintrag", "InputIniString", "InputIniBoolean", "OutputIni"};

std::vector<std::string> chainOf(const Call& c) {
  std::vector<std::string> names;
  std::stringstream in(c.procedure);
  for (std::string name; std::getline(in, name, '/');) names.push_back(name);
  return names;
}

std::string innermost(const Call& c) {
  const auto names = chainOf(c);
  return names.empty() ? std::string() : names.back();
}

// The INI service hands failures of its file steps to the procedure that called it.
std::string callerOfIni(const Call& c) {
  const auto names = chainOf(c);
  for (auto it = names.rbegin(); it != names.rend(); ++it)
    if (kIniOperations.count(*it) == 0) return *it;
  return {};
}

std::string resolved(const std::string& name) {
  std::string path = name;
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  return kRoot + "/" + path;
}

std::string pictureMessage(const std::string& path) {
  return "Picture '" + path + "' can not be loaded !";
}

std::string f3Message(const std::string& file) {
  return "Section [Footer] or Entry 'F3' in file '" + file + "' not found";
}

struct ExpectedReport {
  std::string procedure;
  bool injected;  // the injected failure itself, not one that follows from it
};

struct Expected {
  std::vector<ExpectedReport> reports;
  std::vector<std::string> messages;
  // Reports after the listed ones that the failure implies but whose number depends on the
  // layout: each a division by zero in placement.
  bool divisionsFollow = false;
  std::string rule;  // the table's outcome column
};

struct Target {
  size_t index;       // position of the call in the baseline
  size_t occurrence;  // how often the same operation and argument came before, plus one
  Call call;
};

bool isPicturePath(const std::string& name) {
  return name.ends_with(".gif") || name.ends_with(".bmp");
}

// The values the session's operator enters between the show and OK.
const std::set<std::string> kEnteredBeforeOk = {vars::passwort(2), vars::tastatur(1),
                                                vars::schluessel(3, 2)};

// What the control makes of one failing call: its reports, its messages and the rule they follow.
Expected expectFor(const Target& t, int permissionTouches) {
  const Call& c = t.call;
  const std::string& op = c.operation;
  Expected e;
  if (op == "picture") {
    e.messages = {pictureMessage(c.argument)};
    e.rule = "silent, picture message";
  } else if (op == "ResolvePath" && isPicturePath(c.argument)) {
    // Only the load's ResolvePath fails; the message step asks again and gets the path.
    e.messages = {pictureMessage(resolved(c.argument))};
    e.rule = "silent, picture message";
  } else if (op == "ResolvePath" && c.argument == "Parameter\\Program.ini") {
    // Without its full name the file is never rewritten from tables not read from it, and
    // CloseIni says so to WerteSchreiben.
    e.reports = {{"OpenIni", true}, {"WerteSchreiben", false}};
    e.rule = "reported, save refused";
  } else if (op == "ResolvePath") {
    // The display configuration then counts as not found under the name as passed.
    e.reports = {{"OpenIni", true}};
    e.messages = {f3Message(c.argument)};
    e.rule = "reported, F3 message";
  } else if (op == "open" && c.argument == kDisplayConfig) {
    // A file that cannot be opened is the not-found case, asked without a message.
    e.messages = {f3Message(kDisplayConfig)};
    e.rule = "silent, F3 message";
  } else if (op == "open") {
    // Program.ini is there but cannot be read: it is never replaced by the five sections.
    e.reports = {{"WerteSchreiben", false}};
    e.rule = "save refused";
  } else if (op == "read" && c.argument == kDisplayConfig) {
    e.reports = {{callerOfIni(c), true}};
    // Reads 1 and 2 fetch "[Footer]" and "F3=".
    if (t.occurrence <= 2) e.messages = {f3Message(kDisplayConfig)};
    e.rule = "reported by the caller";
  } else if (op == "read") {
    e.reports = {{callerOfIni(c), true}};
    e.rule = "reported by the caller";
  } else if (op == "write") {
    // The next open reads the file afresh, so the next show and the next save work.
    e.reports = {{callerOfIni(c), true}};
    e.rule = "reported by the caller";
  } else if (op == "ComponentFile") {
    // Without its own name the control looks for its display configuration under an empty
    // one, which is not there.
    e.reports = {{innermost(c), true}};
    e.messages = {f3Message(resolved("\\.ini"))};
    e.rule = "reported, F3 message";
  } else if (op == "QueryPermission" || (op == "CreateObject" && c.argument == "PanelServices")) {
    // Editing then stays forbidden: every touch that needs it shows the refusal instead.
    e.reports = {{innermost(c), true}};
    e.messages.assign(static_cast<size_t>(permissionTouches), "Editing is not permitted");
    e.rule = "reported, refusals shown";
  } else if (op == "GetValue" && c.argument.starts_with("parameter<.pass_") &&
             c.procedure.find("Fußzeile_TasteClick") == std::string::npos &&
             !(c.procedure.starts_with("UserControl_Show") && kEnteredBeforeOk.count(c.argument))) {
    // A level value the show or the container's reading could not get, and the operator did
    // not enter before the next save: that save leaves it as the variables hold it and tells
    // which level it did not save. (ESC's reading is read again before the next save.)
    e.reports = {{innermost(c), true}};
    e.messages = {
        texts::builtInText(texts::kNotRead)
            .replace(texts::builtInText(texts::kNotRead).find("%1"), 2, c.argument.substr(16, 1))};
    e.rule = "reported, the save leaves it and tells";
  } else if (op == "TwipsPerPixelX" || op == "TwipsPerPixelY") {
    // Twips per pixel stay 0, so every scaled placement divides by a zero pixel step.
    e.reports = {{innermost(c), true}};
    e.divisionsFollow = true;
    e.rule = "reported, divisions by zero follow";
  } else {
    e.reports = {{innermost(c), true}};
    e.rule = "reported once";
  }
  return e;
}

std::string procedureOf(const memory::Report& r) {
  const size_t at = r.text.rfind("###");
  return at == std::string::npos ? r.text : r.text.substr(at + 3);
}

bool isInjected(const memory::Report& r) {
  return r.number == runtime::kInjectedNumber && r.description == runtime::kInjectedDescription &&
         r.source == runtime::kInjectedSource;
}

std::string describe(const memory::Report& r) {
  return procedureOf(r) + " (" + std::to_string(static_cast<long long>(r.number)) + " " +
         r.description + ")";
}

// Everything wrong with one run's reports and messages.
void checkReports(const Panel& p, const Expected& e, std::vector<std::string>& problems) {
  const auto& reports = p.mp.objects.reports;
  size_t k = 0;
  for (const ExpectedReport& want : e.reports) {
    if (k >= reports.size()) {
      problems.push_back("missing report under " + want.procedure);
      continue;
    }
    const memory::Report& got = reports[k++];
    if (procedureOf(got) != want.procedure || isInjected(got) != want.injected)
      problems.push_back("report " + describe(got) + ", wanted one under " + want.procedure +
                         (want.injected ? " of the injected failure" : ""));
    if (got.text.rfind("###U:### ###B:false### ###F:0###", 0) != 0)
      problems.push_back("report text " + got.text);
  }
  for (; k < reports.size(); ++k) {
    const memory::Report& got = reports[k];
    const std::string name = procedureOf(got);
    const bool division =
        got.number == err::kDivisionByZero && (name == "PosObjekt" || name == "KorrekturTwipPix");
    if (!(e.divisionsFollow && division)) problems.push_back("further report " + describe(got));
  }
  if (p.mp.messages.shown != e.messages) {
    std::string shown;
    for (const auto& m : p.mp.messages.shown) shown += " [" + m + "]";
    problems.push_back("messages:" + (shown.empty() ? std::string(" none") : shown));
  }
}

// Program.ini holds its old or a complete new contents; the display configuration is never
// written; every level variable holds what the last save wrote of the table.
void checkFiles(Panel& p, const Target& t, std::vector<std::string>& problems) {
  for (bool whole : p.files.complete)
    if (!whole) problems.push_back("Program.ini written with other than the table's contents");
  const std::string& now = p.mp.files.files[kProgramIni];
  const auto& written = p.files.versions[kProgramIni];
  if (now != kProgramIniText && (written.empty() || now != written.back()))
    problems.push_back("Program.ini neither old nor last written contents");
  if (p.mp.files.files[kDisplayConfig] != kDisplayConfigText ||
      p.files.versions.count(kDisplayConfig))
    problems.push_back("display configuration changed");
  if (!p.control) return;
  const InstanceState& s = p.control->state();
  for (int16_t i = 1; i <= 5; ++i) {
    auto differs = [&](const std::string& name, auto want, auto convert) {
      if (t.call.operation == "SetValue" && t.call.argument == name) return;
      try {
        if (convert(p.mp.variables->values[name]) != want)
          problems.push_back(name + " does not hold the saved table");
      } catch (const Failure&) {
        problems.push_back(name + " holds no value of its type");
      }
    };
    auto text = [](const Variant& v) { return toText(v); };
    auto flag = [](const Variant& v) { return toBoolean(v) != 0; };
    differs(vars::passwort(i), s.Passwort(i), text);
    differs(vars::tastatur(i), s.TastaturFreigabe(i) != 0, flag);
    differs(vars::schluessel(i, 1), s.Schluessel1Freigabe(i) != 0, flag);
    differs(vars::schluessel(i, 2), s.Schluessel2Freigabe(i) != 0, flag);
    differs(vars::schluessel(i, 3), s.Schluessel3Freigabe(i) != 0, flag);
  }
}

// Report and continue: the procedure that met the failure (for a failure inside the INI
// service, the procedure that called the service) runs to its end. Its last call in the baseline
// still comes; the argument may differ where the failure changed a value the name is made of (a
// picture of another resolution).
std::string continuingChain(const Call& c) {
  std::string chain = c.procedure;
  for (size_t at; kIniOperations.count(chain.substr((at = chain.rfind('/')) + 1)) != 0;) {
    if (at == std::string::npos) return {};
    chain.resize(at);
  }
  return chain;
}

void checkContinues(const std::vector<Call>& baseline, const std::vector<Call>& run,
                    const Target& t, std::vector<std::string>& problems) {
  const std::string chain = continuingChain(t.call);
  if (chain.empty()) return;
  size_t last = t.index;
  for (size_t k = t.index + 1; k < baseline.size() && baseline[k].procedure.starts_with(chain); ++k)
    last = k;
  if (last == t.index) return;
  for (size_t m = t.index + 1; m < run.size(); ++m)
    if (run[m].operation == baseline[last].operation &&
        run[m].procedure == baseline[last].procedure)
      return;
  problems.push_back(chain + " did not run to its end (" + baseline[last].operation + " " +
                     baseline[last].argument + ")");
}

// Places the canaries could leak to, other than the process variables and Program.ini.
void checkSecrets(const Panel& p, const std::string& stderrText,
                  std::vector<std::string>& problems) {
  std::vector<std::pair<std::string, std::string>> places;
  for (const auto& r : p.mp.objects.reports)
    places.push_back({"a report", r.description + "|" + r.source + "|" + r.text});
  for (const auto& m : p.mp.messages.shown) places.push_back({"a message box", m});
  for (const Call& c : p.mp.faults.calls())
    places.push_back({"the call log", c.operation + "|" + c.argument + "|" + c.procedure});
  for (const auto& [path, contents] : p.mp.files.files)
    if (path != kProgramIni) places.push_back({"file " + path, contents});
  places.push_back({"standard error", stderrText});
  if (p.site) {
    for (int i = 1; i <= 5; ++i)
      places.push_back({"a password field", p.site->label("PasswortAusgabe", i).caption()});
    for (const auto& f : p.site->footer->keys) places.push_back({"the footer", f.picture});
  }
  for (const auto& [where, text] : places)
    for (const std::string& canary : {kTypedCanary, kVariableCanary})
      if (text.find(canary) != std::string::npos)
        problems.push_back("a password reached " + where + ": " + text.substr(0, 120));
}

struct RunOutcome {
  Target target;
  std::string rule;
  std::vector<std::string> problems;  // outcome
  std::vector<std::string> leaks;     // secrets
};

struct Baseline {
  std::vector<Call> calls;
  std::vector<size_t> stepStart;
  std::vector<std::string> problems;
};

struct Sweep {
  std::vector<RunOutcome> runs;
};

// Fails exactly the baseline's call at `index`. The session is deterministic up to that call,
// so the call the control makes at that position is the same one.
void armAt(Panel& p, size_t index, const Call& call) {
  p.mp.faults.caller = [&p, index, call, name = p.mp.faults.caller] {
    if (p.mp.faults.calls().size() == index) p.mp.faults.failNext(call.operation, call.argument);
    return name();
  };
}

const Baseline& baseline() {
  static const Baseline b = [] {
    Baseline base;
    Panel p;
    testing::internal::CaptureStderr();
    const SessionResult r = runSession(p);
    const std::string err = testing::internal::GetCapturedStderr();
    base.calls = p.mp.faults.calls();
    base.stepStart = r.stepStart;
    for (const auto& e : r.escaped) base.problems.push_back("escaped: " + e);
    for (const auto& rep : p.mp.objects.reports) base.problems.push_back("report " + describe(rep));
    for (const auto& m : p.mp.messages.shown) base.problems.push_back("message " + m);
    for (bool whole : p.files.complete)
      if (!whole) base.problems.push_back("Program.ini not the table's contents");
    if (p.files.complete.size() != 2) base.problems.push_back("Program.ini not saved twice");
    checkSecrets(p, err, base.problems);
    return base;
  }();
  return b;
}

// The same call from the same procedures in the same step of the session meets the same
// handling each time; by default only its first occurrence is swept, ORLENTA_SOAK=1 sweeps
// every call. Reads of a file line are all swept: which line fails decides what was read.
bool everyCall() {
  const char* soak = std::getenv("ORLENTA_SOAK");
  return soak != nullptr && *soak != '\0' && *soak != '0';
}

size_t stepOf(size_t index) {
  const auto& starts = baseline().stepStart;
  return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), index) -
                             starts.begin());
}

Sweep runSweep() {
  const std::vector<Call>& calls = baseline().calls;
  Sweep sw;
  std::map<std::pair<std::string, std::string>, size_t> seen;
  std::set<std::tuple<std::string, std::string, std::string, size_t>> swept;
  for (size_t i = 0; i < calls.size(); ++i) {
    const Call& c = calls[i];
    const Target t{i, ++seen[{c.operation, c.argument}], c};
    if (!swept.insert({c.operation, c.argument, c.procedure, stepOf(i)}).second &&
        c.operation != "read" && !everyCall())
      continue;
    Panel p;
    armAt(p, i, c);
    testing::internal::CaptureStderr();
    const SessionResult r = runSession(p);
    const std::string err = testing::internal::GetCapturedStderr();
    const Expected e = expectFor(t, p.permissionTouches);
    RunOutcome out{t, e.rule, {}, {}};
    for (const auto& x : r.escaped) out.problems.push_back("escaped from " + x);
    const auto& made = p.mp.faults.calls();
    if (p.mp.faults.fired() != 1 || made.size() <= i || !(made[i] == c))
      out.problems.push_back("the fault did not hit its call");
    checkReports(p, e, out.problems);
    checkFiles(p, t, out.problems);
    checkContinues(calls, made, t, out.problems);
    if (!p.mp.objects.reports.empty() && p.mp.objects.closed != 1)
      out.problems.push_back("termination did not close the error-message server");
    checkSecrets(p, err, out.leaks);
    sw.runs.push_back(std::move(out));
  }
  return sw;
}

std::string callName(const Call& c) {
  return c.argument.empty() ? c.operation : c.operation + " " + c.argument;
}

TEST(FaultSweep, TheSessionRunsCleanWithoutFaults) {
  for (const auto& problem : baseline().problems) ADD_FAILURE() << problem;
  std::set<std::string> procedures;
  for (const Call& c : baseline().calls)
    for (const std::string& name : chainOf(c)) procedures.insert(name);
  // The session reaches every part of the control, not just start-up.
  for (const char* name :
       {"UserControl_Initialize", "UserControl_Show", "WerteLesen", "WerteSchreiben",
        "FußzeileFreigabe", "KeyClick", "Rahmen", "PasswortAusgabe_Click", "EingabeZeile_Ende",
        "Tastatur_Click", "Fußzeile_TasteClick", "UserControl_Resize"})
    EXPECT_TRUE(procedures.count(name)) << name << " made no platform call in the session";
}

// One test for the whole sweep, so that a test runner that starts each test in a process of
// its own runs it once.
TEST(FaultSweep, EveryFailingCallIsReportedOnceTheSessionGoesOnAndNoPasswordLeaks) {
  const Sweep s = runSweep();
  struct Row {
    size_t runs = 0, failed = 0;
    std::set<std::string> rules;
  };
  std::map<std::string, Row> table;
  size_t failed = 0;
  for (const RunOutcome& r : s.runs) {
    Row& row = table[r.target.call.operation];
    ++row.runs;
    row.rules.insert(r.rule);
    if (r.problems.empty()) continue;
    ++row.failed;
    ++failed;
    std::string all;
    for (const auto& p : r.problems) all += "\n  " + p;
    ADD_FAILURE() << "failing " << callName(r.target.call) << " (call " << r.target.index << ", in "
                  << r.target.call.procedure << "):" << all;
  }
  std::printf(
      "\nFault sweep: %zu of the session's %zu platform calls swept, %zu distinct "
      "operations, %zu runs failed\n",
      s.runs.size(), baseline().calls.size(), table.size(), failed);
  std::printf("%-22s %6s %6s  %s\n", "operation", "runs", "failed", "outcome");
  for (const auto& [op, row] : table) {
    std::string rules;
    for (const auto& rule : row.rules) rules += (rules.empty() ? "" : "; ") + rule;
    std::printf("%-22s %6zu %6zu  %s\n", op.c_str(), row.runs, row.failed, rules.c_str());
  }

  size_t leaking = 0;
  for (const RunOutcome& r : s.runs) {
    if (r.leaks.empty()) continue;
    ++leaking;
    ADD_FAILURE() << "failing " << callName(r.target.call) << ": " << r.leaks.front();
  }
  std::printf("\nSecrets: %zu runs checked, %zu leaked a password\n", s.runs.size(), leaking);
}

}  // namespace
}  // namespace orlenta::proof
