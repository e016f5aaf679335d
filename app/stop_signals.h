#pragma once
// SIGTERM and SIGINT, as systemd and Ctrl+C stop the panel, end Qt's event loop instead of the
// process, so that the control terminates, the last changes are saved and a temporary copy of
// the sample panel folder is removed. The handler only writes a byte into a pipe; the event
// loop reads it (the self-pipe: nothing else is safe inside a signal handler).

#include <QObject>

class QSocketNotifier;

namespace orlenta::app {

class StopSignals : public QObject {
 public:
  // Installs the handlers; a signal that arrived before the event loop runs ends it at once.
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
