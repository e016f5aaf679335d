#pragma once
// The password and access-level screen as a Qt widget, for an application's own window:
//
//   orlenta::PanelWidget::Options options;
//   options.panelFolder = "/srv/panel";
//   auto* panel = new orlenta::PanelWidget(options, this);
//   if (!panel->isValid()) qWarning() << panel->errorString();
//   layout->addWidget(panel);
//   connect(panel, &orlenta::PanelWidget::saved, this, &MainWindow::onSaved);
//
// A folder that cannot be opened, or is no panel folder, gives an invalid widget: it shows
// errorString(), never signals and creates nothing in the folder; the constructor throws
// nothing. The constructor returns at once: the screen starts on the turn of the event loop
// after the widget is first shown, and nothing the application calls opens a box or runs an
// event loop inside the call. The keyboard focus is the application's to give: the widget
// takes it when the operator touches it or the application calls setFocus(), never on its own.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include <orlenta/editing_permission.h>
#include <orlenta/process_variables.h>

namespace orlenta {

class PanelWidget : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
  Q_PROPERTY(bool pending READ pending NOTIFY pendingChanged)
  Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
  Q_PROPERTY(bool controllerOnline READ controllerOnline NOTIFY controllerOnlineChanged)

 public:
  struct Options {
    // The panel folder with the screen's files (Parameter/, the pictures, the languages).
    QString panelFolder;
    // Each report of the screen, as it is written to the folder's error log. None: reports
    // go to the logging category "orlenta.panel" as warnings.
    std::function<void(const QString& report)> report;
    // Each message for the operator, for an application that shows them its own way; each
    // counts as answered with OK, and comes from the event loop. None: the screen's own boxes.
    std::function<void(const QString& text)> message;
    // Message boxes for the operator are answered with OK at once, without opening; for
    // tests and unattended runs.
    bool answerMessages = false;
    // Whether the operator may edit, asked of the application each time the screen starts.
    // None: the panel folder's variable Ch-1.intern<.bearbeitung_erlaubt> says.
    std::shared_ptr<EditingPermission> permission;
    // The application's own process variables (the five levels' settings in its PLC driver,
    // say), the master of those they hold; the others stay in the panel folder. None: the
    // folder's (and its controller). A folder that maps a controller as well gives an invalid
    // widget.
    std::shared_ptr<ProcessVariables> variables;
  };

  // A widget on a folder that another widget of this process left a moment ago waits until
  // that one's save has finished (a second panel on the folder is refused as ever).
  explicit PanelWidget(const Options& options, QWidget* parent = nullptr);
  // Returns at once, also during a save. Changes the operator has not saved are discarded,
  // and a report says so. Otherwise: the widget's Qt objects go here, on the GUI thread,
  // and the panel's runtime carries the save to its outcome on a thread of its own (a
  // controller save under way is given its TimeoutMs) and then lets the folder go. It signals
  // nothing then, and what it reports goes to the folder's error log only. The application's
  // end waits for it (in QCoreApplication's destructor); a process killed meanwhile leaves the
  // save as a kill does: the journal holds it when it was committed, and the next start
  // writes Program.ini and the audit from it.
  ~PanelWidget() override;

  // False when the panel folder could not be opened; errorString() says why.
  bool isValid() const;
  QString errorString() const;

  // The design size at the panel's resolution, in pixels; the smallest size that shows the
  // whole screen is the same, since the screen does not reflow.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  // The access level the screen runs with (1 to 5; 0 on an invalid widget). A new level takes
  // effect at once when no change is pending, else once the pending changes are saved or
  // discarded; levelChanged() tells when.
  int level() const;
  void setLevel(int level);
  // True while the operator has changes that are neither saved nor discarded: from the first
  // change until the save OK made of them is committed (the variable journal holds it), or
  // until ESC discards them. A save that failed keeps them pending: they go again with the
  // save after the next event (any touch).
  bool pending() const;
  // True from OK until the save of the operator's changes has its outcome, committed or
  // failed; again while a failed one goes again. The disk and the controller are written off
  // the GUI thread meanwhile.
  bool saving() const;
  // False while the machine's controller does not answer; true on a panel without one.
  bool controllerOnline() const;

 public Q_SLOTS:
  // For the application's own navigation, each as the operator's key would do it, on the next
  // turn of the event loop: save() what OK saves, while changes are pending and the operator
  // is not in the middle of typing a password; discard() them as ESC does; reload() the
  // settings from the process variables, discarding pending changes. Hiding the widget keeps
  // the changes on the screen.
  void save();
  void discard();
  void reload();

 Q_SIGNALS:
  // One OK is told in this order: savingChanged(true) as OK hands the changes over; once
  // the save is committed, saved(), pendingChanged(false) and savingChanged(false). A save
  // the controller did not take gives saveFailed(reason) in place of saved(); a copy of
  // Program.ini that fails after the commit gives saveFailed(reason) after it; one that
  // failed before it was committed gives savingChanged(true), saveFailed(reason) and
  // savingChanged(false), and pending stays.
  // They come on the GUI thread; a slot may delete the widget (deleteLater() is as good).

  // Once per committed save: the variable journal holds the changes (and the controller,
  // where it has them); Program.ini follows as a copy.
  void saved();
  // Whenever the operator is told that a save failed.
  void saveFailed(const QString& reason);
  void pendingChanged(bool pending);
  void savingChanged(bool saving);
  void levelChanged(int level);
  void controllerOnlineChanged(bool online);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  struct Session;
  void startScreen();
  void pressFooterKey(int key);
  void report(const std::string& line);
  void afterEvent();
  void heard(std::optional<QString> failure);
  void applyLevel();
  std::unique_ptr<Session> session_;
  QString error_;
};

}  // namespace orlenta
