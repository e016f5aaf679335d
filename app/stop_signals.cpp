#include "app/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QSocketNotifier>
#include <cerrno>

#include "app/options.h"
#include "hosts/qt/panel_host.h"

namespace orlenta::app {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

int pipeEnds[2] = {-1, -1};

extern "C" void onStopSignal(int signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t n = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

void handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void maskStopSignals(int how) {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kStopSignals) sigaddset(&set, s);
  sigprocmask(how, &set, nullptr);
}

}  // namespace

void holdStopSignals() {
  maskStopSignals(SIG_BLOCK);
}

void releaseStopSignals() {
  maskStopSignals(SIG_UNBLOCK);
}

StopSignals::StopSignals() {
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) == 0) {
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::drain);
    for (int s : kStopSignals) handle(s, onStopSignal);
  }
  releaseStopSignals();
}

StopSignals::~StopSignals() {
  if (pipeEnds[0] < 0) return;
  for (int s : kStopSignals) handle(s, SIG_DFL);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}

void StopSignals::drain() {
  unsigned char byte = 0;
  while (::read(pipeEnds[0], &byte, 1) == 1) received_ = byte;
  // Qt's quit ends only the application's own loop, and only while it runs: a box of the start
  // or of the Terminate would wait for someone to close it. Every box goes, now and later.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
      closeWhenItRuns(box);
  qApp->installEventFilter(this);
  QCoreApplication::quit();
}

bool StopSignals::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show)
    if (auto* box = qobject_cast<QMessageBox*>(watched)) closeWhenItRuns(box);
  return false;
}

// Queued, so that it reaches the box's own loop, which a box just shown has not begun yet.
void StopSignals::closeWhenItRuns(QMessageBox* box) {
  print("orlenta-panel: message closed by the stop: " + box->text());
  QMetaObject::invokeMethod(
      box, [box] { box->done(QMessageBox::Ok); }, Qt::QueuedConnection);
}

int runUntilStopped(qt::PanelHost& host, const StopSignals& stop) {
  // A stop that came during the start has closed its boxes, and Qt's loop would not end.
  const int status = stop.received() != 0 ? 0 : QApplication::exec();
  host.terminate();
  if (stop.received() != 0)
    print("orlenta-panel: stopped by signal " + QString::number(stop.received()));
  return status;
}

}  // namespace orlenta::app
