// The fault sweep against the controller: a session on the simulated controller once as it
// should go, then once for each of the controller's process-variable calls it made with that
// call failing, and once with the controller killed before each step. No failure leaves an
// event, a save is never taken for saved unless the controller holds it, and the two canary
// passwords (one typed, one only the controller holds) reach no report, log, audit or message.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/variable_names.h"
#include "tests/controller_panel.h"
#include "tests/panel_session.h"

namespace orlenta::proof {
namespace {

struct Step {
  const char* name;
  std::function<bool(ControllerPanel&)> run;  // false: the save after it failed
};

const std::vector<Step>& steps() {
  static const std::vector<Step> all = {
      {"start", [](ControllerPanel& p) { return p.start(); }},
      {"show", [](ControllerPanel& p) { return p.event([&] { p.control->Show(); }); }},
      {"type a password",
       [](ControllerPanel& p) {
         p.changePassword(2, kTypedCanary);
         return true;
       }},
      {"toggle two flags",
       [](ControllerPanel& p) {
         p.toggle("Tastatur", 1);
         p.toggle("SchlüsselSchalter2", 3);
         return true;
       }},
      {"OK", [](ControllerPanel& p) { return p.ok(); }},
      {"change again",
       [](ControllerPanel& p) {
         p.toggle("SchlüsselSchalter3", 2);
         return true;
       }},
      {"ESC", [](ControllerPanel& p) { return p.event([&] { p.site->footer->touch(11); }); }},
      {"WerteSchreiben",
       [](ControllerPanel& p) { return p.event([&] { p.control->WerteSchreiben(); }); }},
  };
  return all;
}

// A failing call of the controller's variables, by step, or the controller killed before it.
struct Target {
  size_t step;
  runtime::Call call;  // empty operation: killed
};

struct SweepRun {
  std::vector<std::string> problems;
  std::vector<runtime::Call> calls;
};

class ControllerSweep : public ::testing::Test {
 protected:
  // The controller's start values, and the canary that only the controller holds.
  void reset() {
    if (!controller.running()) controller.restart();
    Client(controller.port()).setPassword(3, kVariableCanary);
  }

  SweepRun sweepRun(const std::optional<Target>& target) {
    reset();
    SweepRun out;
    ControllerFolder f(mapFor(controller.port()));
    {
      ControllerPanel panel(f.folder.path(), false);
      panel.rt.faults.recording = true;
      for (size_t k = 0; k < steps().size(); ++k) {
        panel.rt.faults.clearCalls();
        if (target && target->step == k) {
          if (target->call.operation.empty())
            controller.kill();
          else
            panel.rt.faults.failNext(target->call.operation, target->call.argument);
        }
        bool saved = false;
        try {
          saved = steps()[k].run(panel);
        } catch (...) {
          out.problems.push_back(std::string("a failure left ") + steps()[k].name);
        }
        for (const runtime::Call& c : panel.rt.faults.calls())
          if (panel.rt.controller->maps(c.argument))
            out.calls.push_back({c.operation, c.argument, std::to_string(k)});
        // A SetValue that failed was reported and leaves that one variable as it was.
        const std::string refused =
            target && target->step == k && target->call.operation == "SetValue"
                ? target->call.argument
                : "";
        if (saved && steps()[k].name == std::string("OK")) checkHeld(panel, refused, out);
      }
      if (panel.rt.controller->requests() == 0 && !target)
        out.problems.push_back("the session never reached the controller");
      for (const std::string& text : panel.mp.messages.shown) checkSecret("message box", text, out);
    }
    checkSecret("error log", f.errorLog(), out);
    checkSecret("audit", f.audit(), out);
    checkSecret("variable file", readFile(f.folder / "Parameter/Variables.txt"), out);
    return out;
  }

  // A save taken for saved: the controller holds what the screen holds, of the values the
  // screen read or the operator entered (the others it never wrote).
  void checkHeld(ControllerPanel& p, const std::string& refused, SweepRun& out) {
    const InstanceState& s = p.state();
    try {
      Client client(controller.port());
      for (int16_t level : {1, 2, 3})
        if (vars::passwort(level) != refused && (s.known(level) & kPasswordValue) != 0 &&
            client.password(level) != s.Passwort(level))
          out.problems.push_back("OK said saved, but level " + std::to_string(level) +
                                 "'s password is not in the controller");
      if (vars::tastatur(1) != refused && (s.known(1) & kKeyboardValue) != 0 &&
          ((client.flags(1) & 1) != 0) != (s.TastaturFreigabe(1) != 0))
        out.problems.push_back("OK said saved, but level 1's keyboard flag is not");
    } catch (const std::exception& e) {
      out.problems.push_back(std::string("OK said saved, but ") + e.what());
    }
  }

  static void checkSecret(const char* where, const std::string& text, SweepRun& out) {
    for (const std::string& canary : {kTypedCanary, kVariableCanary})
      if (text.find(canary) != std::string::npos)
        out.problems.push_back(std::string("a password reached the ") + where);
  }

  ControllerProcess controller{kExampleMap, kSampleValues};
};

TEST_F(ControllerSweep, EveryFailingCallAndALostControllerKeepTheSessionSafe) {
  const SweepRun baseline = sweepRun(std::nullopt);
  for (const std::string& p : baseline.problems) ADD_FAILURE() << "without faults: " << p;
  std::vector<Target> targets;
  std::set<std::pair<size_t, std::string>> seen;
  for (const runtime::Call& c : baseline.calls) {
    const size_t step = std::stoul(c.procedure);
    // The first of each call in its step: a fault armed before the step hits it.
    if (seen.insert({step, c.operation + " " + c.argument}).second)
      targets.push_back({step, {c.operation, c.argument, {}}});
  }
  for (size_t k = 0; k < steps().size(); ++k) targets.push_back({k, {}});
  ASSERT_GT(targets.size(), steps().size() + 20);  // the reads and writes of the settings
  size_t failed = 0;
  for (const Target& t : targets) {
    const SweepRun r = sweepRun(t);
    if (r.problems.empty()) continue;
    ++failed;
    const std::string what =
        t.call.operation.empty() ? "controller killed" : t.call.operation + " " + t.call.argument;
    ADD_FAILURE() << what << " before step " << steps()[t.step].name << ": " << r.problems.front();
  }
  std::printf("\nController sweep: %zu runs, %zu failed\n", targets.size(), failed);
}

}  // namespace
}  // namespace orlenta::proof
