#include "script/runner.h"

#include <optional>

#include "script/dump_json.h"
#include "script/field_path.h"
#include "script/masked.h"

namespace orlenta::script {

namespace {

std::string shown(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The query as the script wrote it: "element Tastatur 1".
std::string described(const Query& q) {
  std::string out(dumpName(q.what));
  if (!q.name.empty()) out += " " + q.name;
  if (q.index) out += " " + std::to_string(*q.index);
  return out;
}

class Runner {
 public:
  Runner(ScriptDriver& driver, std::ostream& out, std::ostream& err)
      : d_(driver), out_(out), err_(err) {}

  // False when the step did not hold: a failed expectation or a step that could not run.
  bool run(const Step& step) {
    line_ = step.line;
    return std::visit([this](const auto& a) { return (*this)(a); }, step.action);
  }

  // A variable in the controller is written there: the controller may refuse it.
  bool operator()(const SetStep& s) {
    try {
      d_.set(s.name, s.value);
      return true;
    } catch (const std::exception& e) {
      err_ << "line " << line_ << ": set " << s.name << ": " << e.what() << '\n';
      return false;
    }
  }
  bool operator()(const PermitStep& s) { return d_.permit(s.permitted), true; }
  bool operator()(const FailStep& s) { return d_.fail(s.operation, s.arguments), true; }
  bool operator()(const ResizeStep& s) { return d_.resize(s.width, s.height), true; }
  bool operator()(const TouchStep& s) {
    if (s.element != "keypad") return d_.touch(s.element, s.index), true;
    const auto problem = d_.touchKeypad(s.key);
    if (!problem) return true;
    err_ << "line " << line_ << ": touch keypad " << s.key << ": " << *problem << '\n';
    return false;
  }
  bool operator()(const TypeStep& s) { return d_.type(s.text), true; }
  bool operator()(const PressStep& s) { return d_.press(s.key), true; }

  bool operator()(const LifecycleStep& s) {
    switch (s.what) {
      case Lifecycle::Start:
        d_.start();
        break;
      case Lifecycle::Show:
        d_.show();
        break;
      case Lifecycle::Terminate:
        d_.terminate();
        break;
    }
    return true;
  }

  bool operator()(const CallStep& s) {
    std::vector<Variant> arguments = s.arguments;  // passed by reference, as the container does
    d_.call(s.member, arguments);
    return true;
  }

  // Flushed with its step, so that a program reading the dumps can act on each at once.
  bool operator()(const DumpStep& s) {
    const bool settled = settle();
    out_ << printed(inspect(d_, s.query)) << '\n';
    out_.flush();
    return settled;
  }

  bool operator()(const ExpectStep& s) {
    const bool settled = settle();
    // Compared unordered: members may stand in any order in the expected value.
    const nlohmann::json dump =
        nlohmann::json::parse(printed(inspect(d_, s.query)), nullptr, false);
    const nlohmann::json* actual = findField(dump, s.field);
    if (actual != nullptr && *actual == s.expected) return settled;
    const auto [expected, found] = maskedPair(s, dump, actual != nullptr);
    err_ << "line " << line_ << ": expect " << described(s.query) << " " << s.field << ": expected "
         << shown(expected) << ", actual " << (found ? shown(*found) : "(no such field)") << '\n';
    return false;
  }

  bool operator()(const WaitStep& s) { return d_.wait(s.span), true; }

  bool operator()(const ScreenshotStep& s) {
    const auto problem = d_.screenshot(s.file);
    if (!problem) return true;
    err_ << "line " << line_ << ": screenshot " << s.file << ": " << *problem << '\n';
    return false;
  }

 private:
  // What is inspected does not depend on how fast the controller answered: its thread has
  // done what it was handed and read every block again, and the screen has taken that.
  bool settle() {
    if (d_.settleController()) return true;
    err_ << "line " << line_
         << ": the controller did not settle in time; what follows shows it as it stood\n";
    return false;
  }

  // The expected and the actual value as a failed expectation prints them, passwords masked:
  // the expected one masked as if it stood in the dump in the actual one's place.
  struct Shown {
    nlohmann::json expected;
    std::optional<nlohmann::json> actual;
  };
  static Shown maskedPair(const ExpectStep& s, const nlohmann::json& dump, bool found) {
    if (!found) {
      const bool secret =
          namesPassword(s.query.name) || namesPassword(s.field) || namesPassword(shown(s.expected));
      return {secret ? maskedWhole(s.expected) : s.expected, std::nullopt};
    }
    nlohmann::json withExpected = dump;
    *findField(withExpected, s.field) = s.expected;
    const nlohmann::json expectedIn = maskedDump(s.query, std::move(withExpected));
    const nlohmann::json actualIn = maskedDump(s.query, dump);
    return {*findField(expectedIn, s.field), *findField(actualIn, s.field)};
  }

  ScriptDriver& d_;
  std::ostream& out_;
  std::ostream& err_;
  int line_ = 0;
};

}  // namespace

int rejected(const ScriptError& error, std::ostream& err) {
  err << "line " << error.line << ": " << error.reason << '\n';
  return kUnusable;
}

int runSteps(const ParsedScript& script, ScriptDriver& driver, std::ostream& out,
             std::ostream& err) {
  if (script.error) return rejected(*script.error, err);
  Runner runner(driver, out, err);
  int status = kAllHeld;
  for (const Step& step : script.steps)
    if (!runner.run(step)) status = kExpectationFailed;
  // A script ends with its saves written, as the panel leaves them.
  driver.settleController();
  out.flush();
  return status;
}

int runScript(std::string_view text, ScriptDriver& driver, std::ostream& out, std::ostream& err) {
  return runSteps(parseScript(text), driver, out, err);
}

}  // namespace orlenta::script
