#pragma once
// SIGTERM, SIGINT and SIGHUP, as systemd, Ctrl+C and a closed terminal stop the panel, end Qt's
// event loop instead of the process, so that the control terminates, the last changes are saved
// and a temporary copy of the sample panel folder is removed. The handler only writes a byte
// into a pipe; the event loop reads it (the self-pipe: nothing else is safe inside a signal
// handler). From the first line of main they are held back, so that a stop in the first moments
// of the start waits until it can end the panel cleanly.

#include <QObject>

class QSocketNotifier;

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

 private:
  void drain();

  QSocketNotifier* notifier_ = nullptr;
  int received_ = 0;
};

}  // namespace orlenta::app
