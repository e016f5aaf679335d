#include <orlenta/panel.h>

#include <exception>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/variable_names.h"
#include "control/instance/instance.h"
#include "embedding/level_settings.h"
#include "session/panel_runtime.h"

namespace orlenta {

// With a controller, its thread keeps the process image and tells whether it answers; without
// an event loop nothing wakes this side, which takes the news when asked. The runtime tells
// each save's outcome inside its own step; the handler hears them once that step is over, so
// that it may save again.
// Reports go to the folder's error log and the system journal; the library writes nothing to
// standard error, which is the application's.
struct Panel::State : MessageBoxes {
  explicit State(const std::string& folder) : rt(folder, nullptr) {
    rt.saved = [this] { outcomes.push_back({true, {}}); };
    // A copy of Program.ini that failed after its save stood belongs to that save.
    rt.saveFailed = [this](const std::string& why) {
      if (!outcomes.empty() && outcomes.back().saved && outcomes.back().failure.empty())
        outcomes.back().failure = why;
      else
        outcomes.push_back({false, why});
    };
    // What the screen would show the operator; the outcome's reason says the same.
    rt.operatorMessages = this;
    rt.startController();
  }
  void showMessage(const std::string&) override {}

  // The outcomes since the last call, each told to the handler; the last of them.
  std::optional<SaveOutcome> tell() {
    std::optional<SaveOutcome> last;
    for (SaveOutcome& outcome : std::exchange(outcomes, {})) {
      if (handler) {
        try {
          handler(outcome);
        } catch (const std::exception& e) {
          rt.reportHandlerFailure(e.what());
        } catch (...) {
          rt.reportHandlerFailure("Unknown failure");
        }
      }
      last = std::move(outcome);
    }
    return last;
  }

  // Before the runtime, whose end may still tell a save's outcome.
  std::vector<SaveOutcome> outcomes;
  std::function<void(const SaveOutcome&)> handler;
  runtime::PanelRuntime rt;
};

Panel::Panel(const std::string& folder) {
  try {
    state_ = std::make_unique<State>(folder);
  } catch (const Failure& f) {
    error_ = f.description();
  } catch (const std::exception& e) {
    error_ = e.what();
  }
}

Panel::~Panel() = default;

bool Panel::isValid() const {
  return state_ != nullptr;
}

int Panel::level() const {
  if (!state_) return 0;
  const auto value = state_->rt.variables->find(vars::kPasswortStufe);
  try {
    return value ? toInteger(*value) : 0;
  } catch (const Failure&) {
    return 0;
  }
}

bool Panel::setLevel(int level) {
  if (!state_ || level < kFirstLevel || level > kLastLevel) return false;
  try {
    // The application's setting, as --level is: saved, and no change of the operator's to audit.
    state_->rt.variables->assign(vars::kPasswortStufe, Variant(static_cast<int16_t>(level)));
  } catch (const std::exception& e) {
    error_ = e.what();
    return false;
  }
  state_->rt.saveVariables();
  if (state_->rt.variables->unsaved()) {
    error_ = "The level was not saved to " + state_->rt.variables->path();
    return false;
  }
  return true;
}

LevelTable Panel::levels() {
  if (!state_) return {};
  runtime::PanelRuntime& rt = state_->rt;
  rt.pollController();
  if (rt.controllerReading()) rt.settle(rt.longestSave());
  state_->tell();
  return embedding::readLevels(rt);
}

bool Panel::saveLevels(const LevelTable& levels, const std::string& operatorName) {
  if (!state_) return false;
  runtime::PanelRuntime& rt = state_->rt;
  poll();
  if (std::optional<std::string> why = embedding::refusedPassword(rt, levels)) {
    error_ = *why;
    return false;
  }
  rt.nameOperator(operatorName.empty() ? std::nullopt : std::optional(operatorName));
  const std::optional<std::string> refused = embedding::handOverLevels(rt, levels);
  rt.saveVariables();
  const bool settled = rt.settle(rt.longestSave());
  rt.nameOperator(std::nullopt);
  const std::optional<SaveOutcome> outcome = state_->tell();
  if (!settled) {
    error_ = "The save has no outcome yet; poll() tells it when it has";
    return false;
  }
  if (!outcome || !outcome->saved || !outcome->failure.empty()) {
    error_ = outcome ? outcome->failure : "The save had no outcome";
    return false;
  }
  if (refused) {
    error_ = *refused;
    return false;
  }
  return true;
}

void Panel::setSaveHandler(std::function<void(const SaveOutcome&)> handler) {
  if (state_) state_->handler = std::move(handler);
}

void Panel::poll() {
  if (!state_) return;
  state_->rt.pollController();
  state_->tell();
}

bool Panel::controllerOnline() const {
  if (!state_) return true;
  state_->rt.pollController();
  return !state_->rt.controllerOffline();
}

}  // namespace orlenta
