#include <orlenta/panel.h>

#include <exception>

#include "base/failure.h"
#include "base/variable_names.h"
#include "control/instance/instance.h"
#include "session/panel_runtime.h"

namespace orlenta {

// With a controller, its thread keeps the process image and tells whether it answers; without
// an event loop nothing wakes this side, which takes the news when asked.
struct Panel::State {
  explicit State(const std::string& folder) : rt(folder) { rt.startController(); }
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

bool Panel::controllerOnline() const {
  if (!state_) return true;
  state_->rt.pollController();
  return !state_->rt.controllerOffline();
}

}  // namespace orlenta
