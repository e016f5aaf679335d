#pragma once
// What a session script drives: a container with one control on a panel, and the operator in
// front of it. A headless driver (memory_driver.h) and the Qt host implement it; the runner
// and the dumps never see more of the panel than this.

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/variant.h"
#include "model/appearance.h"
#include "model/faults.h"
#include "script/dump_data.h"
#include "script/script.h"

namespace orlenta::script {

class ScriptDriver {
 public:
  virtual ~ScriptDriver() = default;

  // The panel's outside world.
  virtual void set(const std::string& variable, const Variant& value) = 0;
  virtual void permit(bool permitted) = 0;
  // The next call of the operation fails, as FailStep names it.
  virtual void fail(const std::string& operation, const std::vector<std::string>& arguments) = 0;

  // The container. The runner only calls these in a sensible order: start before anything
  // that needs the control, terminate after it.
  virtual void start() = 0;
  virtual void show() = 0;
  virtual void resize(float width, float height) = 0;
  virtual void terminate() = 0;
  // A public operation by its member id, the arguments by reference.
  virtual void call(identity::MemberId operation, std::vector<Variant>& arguments) = 0;

  // The operator. A touch on a disabled or hidden element does nothing.
  virtual void touch(const std::string& element, std::optional<int> index) = 0;
  virtual void type(const std::u32string& text) = 0;
  virtual void press(Key key) = 0;
  // Touches the keypad's keys that give `key` (a character or a key's name), opening its page
  // and shift state first; the reason when there is no keypad or no such key on it.
  virtual std::optional<std::string> touchKeypad(const std::string& key) = 0;
  // Writes the screen as a PNG; the reason when it cannot.
  virtual std::optional<std::string> screenshot(const std::string& file) = 0;

  // The host runs its timers and events for that long: the controller's news reaches the
  // screen as it does on the panel.
  virtual void wait(std::chrono::milliseconds span) = 0;
  // Before every dump and expectation: waits until the controller's thread has done the saves
  // handed to it and read every block once more (at most what a save and a scan may take:
  // four times TimeoutMs and ScanMs), and the screen has taken it. False when it took longer.
  // True at once for a panel without a controller.
  virtual bool settleController() = 0;

  // The dumps. Message boxes are answered with OK at once and only recorded.
  virtual VarsInspection vars() = 0;
  virtual VarInspection var(const std::string& name) = 0;
  virtual FileInspection file(const std::string& name) = 0;
  virtual FooterInspection footer() = 0;
  virtual ElementInspection element(const std::string& name, std::optional<int> index) = 0;
  virtual InputInspection input() = 0;
  virtual SurfaceInspection surface() = 0;
  virtual StateInspection state() = 0;
  virtual ReportsInspection reports() = 0;
  virtual MessagesInspection messages() = 0;
  virtual KeypadInspection keypad() = 0;
  virtual AuditInspection audit() = 0;
  virtual LevelsInspection levels() = 0;
  virtual SaveInspection save() = 0;
};

// What both drivers share.

// Arms the fault a FailStep names: a footer fault on its key, a picture or write fault on the
// full path `fullPath` gives for the file, any other on its first argument.
template <class FullPath>
void armFault(runtime::Faults& faults, const std::string& operation,
              const std::vector<std::string>& args, FullPath fullPath) {
  const std::string first = args.empty() ? std::string() : args[0];
  if (operation == "footer") {
    faults.failNext("footer." + first, args.size() > 1 ? args[1] : std::string());
  } else if ((operation == "picture" || operation == "write") && !first.empty()) {
    faults.failNext(operation, fullPath(first));
  } else {
    faults.failNext(operation, first);
  }
}

// The KeyDown code of a key and its KeyPress character (0: none), as the panel's keyboard
// gives them.
struct KeyCodes {
  int16_t keyCode, keyAscii;
};

inline KeyCodes codesOf(Key k) {
  namespace vk = runtime::vk;
  switch (k) {
    case Key::Enter:
      return {vk::kReturn, 13};
    case Key::Escape:
      return {vk::kEscape, 27};
    case Key::Backspace:
      return {vk::kBack, 8};
    case Key::Delete:
      return {vk::kDelete, 0};
    case Key::Home:
      return {vk::kHome, 0};
    case Key::End:
      return {vk::kEnd, 0};
    case Key::Left:
      return {vk::kLeft, 0};
    case Key::Right:
      return {vk::kRight, 0};
  }
  return {0, 0};
}

// The properties an element's geometry is dumped from: a line's end points, any other's box.
inline const std::array<const char*, 4>& geometryMembers(bool line) {
  static constexpr std::array<const char*, 4> kEnds{"X1", "Y1", "X2", "Y2"};
  static constexpr std::array<const char*, 4> kBox{"Left", "Top", "Width", "Height"};
  return line ? kEnds : kBox;
}

// The value as the dumps show it; empty for a value that has no text.
inline std::string dumpedText(const Variant& v) {
  try {
    return toText(v);
  } catch (const Failure&) {
    return {};
  }
}

}  // namespace orlenta::script
