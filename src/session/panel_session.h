#pragma once
// One panel's session on a host, without any toolkit: the control on a panel folder's runtime,
// the container's side of it (start, show, resize, terminate) and the step after every event.
// A host gives its screen, component file, message boxes and pictures, creates the elements
// the control runs on and routes its events here; it paints, and nothing more.
//
//   session::PanelSession s(rt, {&screen, &component, &messages, &pictures});
//   s.start(site);                                  // Initialize, then the step
//   s.event([&] { footer.touch(10); });             // any event: the handler, then the step

#include <chrono>
#include <functional>
#include <memory>

#include "control/shell/orlenta.h"
#include "control/support/context.h"
#include "platform/hosted_elements.h"
#include "platform/system.h"
#include "session/live_levels.h"
#include "session/panel_runtime.h"

namespace orlenta::session {

// What a host adds to the runtime's services.
struct HostParts {
  ScreenMetrics* screen = nullptr;
  ComponentFile* component = nullptr;
  MessageBoxes* messages = nullptr;
  PictureLoader* pictures = nullptr;
};

class PanelSession {
 public:
  // Attaches the session's context to the runtime: a failed save is then reported under the
  // procedure that made the changes and told in the host's message boxes, and every fault
  // check is named by the procedure that runs.
  PanelSession(runtime::PanelRuntime& rt, HostParts host);
  // As close().
  ~PanelSession();
  PanelSession(const PanelSession&) = delete;
  PanelSession& operator=(const PanelSession&) = delete;

  // The container. start() creates the control on the site and initializes it (a started
  // control stays as it is); show() and resize() pass the host's showing and its new size on
  // (the host shows its window and sets the size before); terminate() ends the control, which
  // is gone afterwards. Each ends with the step after every event and returns what it
  // returned.
  bool start(ContainerSite site);
  bool show();
  bool resize();
  bool terminate();
  // Ends the session without a Terminate, as when the host goes: the control is gone, the
  // last save is reported to standard error only.
  void close() noexcept;

  // One event: the handler, then the step after it.
  template <class Handler>
  bool event(Handler&& handler) {
    handler();
    return afterEvent();
  }

  // The step after every event: saves what the event changed through the store (the variable
  // file and its journal) and the controller, audits it once every file holds it, collects the
  // failed writes of the control's own files and tells the operator of what was not saved.
  // Then the host's own part, `afterSave`. False when the variables could not be saved.
  bool afterEvent() noexcept;

  // Between events, when the controller's thread has woken the host (or at its timer): takes
  // what the controller's image brought, finishes the saves that came back, reads the levels
  // again that moved while nothing waits (once the control is shown: its show reads what came
  // before), and marks them while changes wait; then the host's `afterSave`. True when
  // anything changed.
  bool pollController() noexcept;
  // Waits until the controller's thread has done the saves handed to it and read every block
  // once more, and the writer has written every save (at most `within`), then polls: for the
  // scripts and the tests, whose next step must see what the controller and the files hold.
  // False when it took longer.
  bool settleController(std::chrono::milliseconds within) noexcept;
  // Within what a save and a scan may take at most: four requests' timeouts and a scan's
  // wait, and a disk's write.
  bool settleController() noexcept;
  // For the host to paint on the level headings.
  const LevelMarks& levelMarks() const { return marks_; }
  // For the host to paint on the flag keys: none before the control is shown.
  const UnknownFlags& unknownFlags() const { return unknown_; }

  bool started() const { return control_ != nullptr; }
  Orlenta* control() const { return control_.get(); }
  Context& context() { return ctx_; }
  runtime::PanelRuntime& runtime() { return rt_; }

  // The host's repaint after Show and Resize, where what was not drawn persistently goes; and
  // its part after every step (a window that grows to the control's surface, say).
  std::function<void()> repaint;
  std::function<void()> afterSave;

 private:
  runtime::PanelRuntime& rt_;
  Context ctx_;
  void followController(bool valuesMoved) noexcept;
  bool changesWait() const;
  void hostStep() noexcept;

  std::unique_ptr<Orlenta> control_;
  LevelMarks marks_;
  UnknownFlags unknown_;
  bool closed_ = false;
};

}  // namespace orlenta::session
