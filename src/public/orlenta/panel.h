#pragma once
// A panel folder without a screen, for an application that does without Qt (a service, a web
// page's back end, a provisioning script): the five levels' settings, read and saved as the
// screen's OK saves them, the access level the screen starts with and whether the machine's
// controller answers.
//
//   orlenta::Panel panel("/srv/panel");
//   if (!panel.isValid()) std::cerr << panel.errorString() << "\n";
//   orlenta::LevelTable levels = panel.levels();
//   levels[1].password = "geheim";                  // level 2
//   if (!panel.saveLevels(levels, "alice")) std::cerr << panel.errorString() << "\n";
//
// The folder is locked while the object lives, as a running screen locks it: the two never
// write it at once. Nothing here throws; a failure is in errorString(). The object belongs to
// the thread that uses it; it calls back on that thread only.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace orlenta {

// The settings of one access level. A value that could not be read (the controller has not
// given it, or it does not convert) is empty, and an empty value is never written.
struct LevelSettings {
  std::optional<std::string> password;
  std::optional<bool> keyboard;
  std::optional<bool> keySwitch1;
  std::optional<bool> keySwitch2;
  std::optional<bool> keySwitch3;
};

// Levels 1 to 5, at index 0 to 4.
using LevelTable = std::array<LevelSettings, 5>;

// What became of one save.
struct SaveOutcome {
  // The save stands with all its values: the variable journal holds it (and the controller,
  // where it has them); Program.ini and the audit are copies made from it.
  bool saved = false;
  // Why it does not, or why its copy of Program.ini failed after it stood; empty: neither.
  std::string failure;
};

class Panel {
 public:
  explicit Panel(const std::string& folder);
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // False when the folder could not be opened; errorString() says why.
  bool isValid() const;
  // Why the folder could not be opened, or why the last change was not saved.
  const std::string& errorString() const { return error_; }

  // The access level (1 to 5) the screen starts with; 0 when none is set.
  int level() const;
  // Sets it and saves it; false when the level is not 1 to 5 or it could not be saved.
  bool setLevel(int level);
  // False while the machine's controller does not answer; true for a panel without one.
  bool controllerOnline() const;

  // The five levels' settings as the process variables hold them: the controller's where it
  // has them (waited for while it is being read at first), else the folder's. Every value is
  // empty on an invalid panel.
  LevelTable levels();
  // Saves the values set in `levels` as the screen's OK saves its table: the process
  // variables (the controller's first, where it has them), then Program.ini and the audit,
  // whose records name `operatorName` (empty: the operator the display configuration's
  // variable names, as for the screen). A new password must pass the display configuration's
  // password policy (MinLength, Distinct); one it refuses saves nothing. Waits for the save's
  // outcome, which the save handler is told as well. False, with errorString(), when the save
  // was refused, failed, or had no outcome in time (it then comes with a later poll()).
  bool saveLevels(const LevelTable& levels, const std::string& operatorName);
  // Told the outcome of every save, on the thread that calls saveLevels() or poll(). What it
  // throws is reported to the folder's error log; the save stands as it is.
  void setSaveHandler(std::function<void(const SaveOutcome&)> handler);
  // Takes what the controller's thread and the save's writer have brought since the last
  // call, and tells the save handler the outcomes that came with it.
  void poll();

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string error_;
};

}  // namespace orlenta
