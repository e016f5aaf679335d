#pragma once
// A panel folder without a screen, for an application that does without Qt: the access level
// the screen starts with and whether the machine's controller answers.
//
//   orlenta::Panel panel("/srv/panel");
//   if (!panel.isValid()) std::cerr << panel.errorString() << "\n";
//   panel.setLevel(3);   // the operator's level when the screen next starts
//
// The folder is locked while the object lives, as a running screen locks it: the two never
// write it at once. Nothing here throws; a failure is in errorString().

#include <memory>
#include <string>

namespace orlenta {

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

 private:
  struct State;
  std::unique_ptr<State> state_;
  std::string error_;
};

}  // namespace orlenta
