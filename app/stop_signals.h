#pragma once
// SIGTERM, SIGINT and SIGHUP, as systemd, Ctrl+C and a closed terminal stop the panel, end Qt's
// event loop instead of the process, so that the control terminates, the last changes are saved
// and a temporary copy of the sample panel folder is removed. The handler only writes a byte
// into a pipe; the event loop reads it (the self-pipe: nothing else is safe inside a signal
// handler). From the first line of main they are held back, so that a stop in the first moments
// of the start waits until it can end the panel cleanly. A stop waits for nobody: the message
// boxes open then close, and every box that opens after it closes at once, its text said on
// standard error (the report behind it stays in the log and the journal).

#include <QObject>

class QMessageBox;
class QSocketNotifier;

namespace orlenta::qt {
class PanelHost;
}

namespace orlenta::app {

// Blocks the stop signals; one that comes meanwhile waits, pending. First thing in main.
void holdStopSignals();
// Lets them through again with their default action, for the modes that show no screen.
void releaseStopSignals();

class StopSignals : public QObject {
 public:
  // Installs the handlers and lets the held signals through: one that came before the event
  // loop runs ends it at once.
  StopSignals();
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The signal that stopped the panel, 0 when none did.
  int received() const { return received_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void drain();
  void closeWhenItRuns(QMessageBox* box);

  QSocketNotifier* notifier_ = nullptr;
  int received_ = 0;
};

// The panel's life after its start: the event loop until a stop or the window's close (none
// when a stop came during the start), then the control's Terminate. The exit status.
int runUntilStopped(qt::PanelHost& host, const StopSignals& stop);

}  // namespace orlenta::app
