#pragma once
// One panel on Qt: the runtime of a panel folder, the platform on Qt Widgets, the control's
// surface with every hosted element created from the design-time layout, and the control
// itself. The container's side (start, show, resize, terminate) is here, and so is access to
// every element's widget, the process variables, the faults, the message boxes and the
// reports, so that a scripted session or a test can drive the panel with real Qt events.
//
//   qt::PanelHost host("/srv/panel");   // throws a Failure when the folder is unusable
//   host.start();
//   host.show();
//   QTest::mouseClick(host.widget("PasswortAusgabe", 2), Qt::LeftButton);

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/shell/orlenta.h"
#include "control/support/context.h"
#include "hosts/qt/elements.h"
#include "hosts/qt/host_env.h"
#include "hosts/qt/level_marks.h"
#include "hosts/qt/qt_system.h"
#include "hosts/qt/siblings.h"
#include "hosts/qt/surface.h"
#include "hosts/qt/unknown_flags.h"
#include "model/element_table.h"
#include "session/panel_runtime.h"
#include "session/panel_session.h"

namespace orlenta::qt {

class PanelWindow;

class PanelHost : public QObject {
 public:
  struct Options {
    // Message boxes are recorded and answered with OK at once, without opening.
    bool answerMessages = false;
    // Where reports go besides the log file; nullptr: only the log file.
    std::FILE* errorStream = stderr;
    // The widget the panel stands in; none: a window of its own.
    QWidget* parent = nullptr;
    // Where the operator's messages go; nullptr: the host's own boxes.
    MessageRoute* messageRoute = nullptr;
    // The application's own process variables; nullptr: the folder's.
    std::shared_ptr<ProcessVariables> variables;
  };

  explicit PanelHost(const std::string& folder);
  PanelHost(const std::string& folder, Options options);
  ~PanelHost() override;
  PanelHost(const PanelHost&) = delete;
  PanelHost& operator=(const PanelHost&) = delete;

  // The container, through the session: creates the control (Initialize), shows it (the
  // window and then Show), asks for a size in twips (then Resize), destroys it (Terminate,
  // after which the control is gone). Each ends with the session's step after every event.
  void start();
  void show();
  void resize(float widthTwips, float heightTwips);
  void terminate();
  bool started() const { return session_->started(); }
  Orlenta* control() const { return session_->control(); }

  // The window the panel stands in, and the control's surface in it.
  QWidget* window() const;
  SurfaceWidget* surface() const { return surfaceWidget_; }
  QtSurface& surfaceState() { return *surface_; }
  // The widget of an element by its name and index ("PasswortAusgabe", 2); "Fußzeile" with an
  // index is that footer key; nullptr for none.
  QWidget* widget(const std::string& name, int index = design::kNoIndex) const;
  QtElement* element(const std::string& name, int index = design::kNoIndex) const;
  QtFooter& footer() const { return *footer_; }
  QtInputLine& inputLine() const { return *input_; }
  // The widget key events go to: the one holding the focus, else the surface.
  QWidget* keyboardTarget() const;

  // Writes the screen as the operator sees it: the control's surface, its size in pixels.
  QImage screenshot() const;

  runtime::PanelRuntime& runtime() { return *rt_; }
  runtime::VariableStore& variables() { return *rt_->variables; }
  runtime::Faults& faults() { return rt_->faults; }
  Context& context() { return session_->context(); }
  session::PanelSession& session() { return *session_; }
  const std::vector<std::string>& messages() const { return messages_.recorded; }
  const runtime::ReceivedReports& reports() const { return rt_->received; }
  QtMessageBoxes& messageBoxes() { return messages_; }

  // Saves the process variables now if they changed.
  bool saveVariables();

  // What a host that goes at once leaves behind, the runtime and its session, with nothing
  // that leads back to the host or to Qt: no wake, no message boxes, no host's part, the
  // control terminated. Destroying them (members go last to first: the session, then the
  // runtime) ends the session, which gives a controller save under way its TimeoutMs and lets
  // the writer write what is left, and then the runtime, which lets the folder go; on any one
  // thread.
  struct Remains {
    std::unique_ptr<runtime::PanelRuntime> runtime;
    std::unique_ptr<session::PanelSession> session;
  };
  // Gives them up; the host is then only to be destroyed, on the GUI thread, and waits for
  // nothing. They live on meanwhile, so that what goes with the window may still reach them.
  Remains release();

  // The marks of the level headings as painted after the session's last step, and the covers
  // of the flag keys whose flags the screen does not know.
  const LevelMarkPainter& levelMarks() const { return marks_; }
  const UnknownFlagPainter& unknownFlags() const { return unknown_; }

  // Runs after every event's save (and after start, show, resize and terminate), and after
  // each poll between events (what the controller's thread and the saves' writer brought), for
  // a widget that tells its application what changed.
  std::function<void()> afterEachEvent;

 private:
  void createElements();
  ContainerSite site();
  void keyBound(int16_t keyCode);
  void foldLater();
  void foldWhenIdle();
  // On the controller's thread: a call of the session's pollController on the screen's.
  void controllerWoke();

  // Both are the host's until release() gives them up.
  std::unique_ptr<runtime::PanelRuntime> rt_;
  HostEnv env_;
  QtScreenMetrics screen_{rt_->faults};
  QtComponentFile component_;
  QtMessageBoxes messages_{rt_->faults};
  QtPictureLoader pictures_{rt_->faults, rt_->disk};
  runtime::PictureCache cachedPictures_{pictures_, &rt_->faults};
  QtPictureFiles siblingFiles_{rt_->disk};
  runtime::PictureCache siblingPictures_{siblingFiles_, nullptr};
  std::unique_ptr<session::PanelSession> session_;
  bool saveQueued_ = false;
  // A poll is posted and has not run yet: the controller's thread posts no second one.
  std::atomic<bool> pollQueued_{false};
  LevelMarkPainter marks_;
  UnknownFlagPainter unknown_;
  // How long the panel stays quiet after a save before a grown journal is folded.
  static constexpr int kFoldAfterQuiet = 2000;  // ms
  QTimer* foldTimer_ = nullptr;
  // A control ran on the elements: the next start gives them back their design first.
  bool used_ = false;

  // Element adapters outlive the widgets, which the window owns.
  std::unique_ptr<runtime::ElementTable<QtElement>> elements_;
  QtFooter* footer_ = nullptr;
  QtInputLine* input_ = nullptr;
  std::unique_ptr<QtSurface> surface_;
  // Deleted with the host, unless the widget it stands in went first.
  QPointer<PanelWindow> window_;
  SurfaceWidget* surfaceWidget_ = nullptr;
};

// The container's window: the surface at its top left on a dark ground.
class PanelWindow : public QWidget {
 public:
  explicit PanelWindow(QWidget* parent);
  std::function<void(int16_t keyCode)> keyBound;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace orlenta::qt
