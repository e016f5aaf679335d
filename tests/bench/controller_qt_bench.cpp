// The live screen on the real Qt host: a value another client changes in the controller, from
// the client's write until the key of that flag is painted with its new picture, the Qt event
// loop idling in between as on a panel. Its counters split the way: from the write to the
// control's table (the controller's scan, the wake and the host's poll), and from the table to
// the paint.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>
#include <random>
#include <vector>

#include "hosts/qt/panel_host.h"
#include "runtime/files/file_stamp.h"
#include "tests/bench/latency_counters.h"
#include "tests/bench/qt_bench_main.h"
#include "tests/bench/screen_rig.h"

namespace {

using namespace orlenta;
using namespace orlenta::proof;
using Seconds = std::chrono::duration<double>;

ControllerProcess& instantController() {
  static ControllerProcess process(kExampleMap, kSampleValues);
  return process;
}

// Watches a key: when the control's table first holds the flag wanted (after each of the
// host's steps), and when the key is next painted from then on.
class FlagOnScreen : public QObject {
 public:
  FlagOnScreen(qt::PanelHost& host, QWidget* key) : host_(host) {
    key->installEventFilter(this);
    host.afterEachEvent = [this] { stepped(); };
  }
  void expect(bool on) {
    wanted_ = on;
    inTable_.reset();
    painted_.reset();
  }
  // Runs the host's event loop until the key is painted with the flag wanted; false at the
  // deadline.
  bool waitPainted(std::chrono::milliseconds within) {
    if (painted_) return true;
    QEventLoop loop;
    loop_ = &loop;
    QTimer::singleShot(within, Qt::PreciseTimer, &loop, [&loop] { loop.exit(1); });
    const int status = loop.exec();
    loop_ = nullptr;
    return status == 0 && painted_.has_value();
  }
  std::optional<SteadyClock::time_point> inTable() const { return inTable_; }
  std::optional<SteadyClock::time_point> painted() const { return painted_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && inTable_ && !painted_) {
      painted_ = SteadyClock::now();
      if (loop_) loop_->exit(0);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void stepped() {
    if (inTable_ || host_.control() == nullptr) return;
    if ((host_.control()->state().TastaturFreigabe(1) != 0) == wanted_)
      inTable_ = SteadyClock::now();
  }

  qt::PanelHost& host_;
  bool wanted_ = false;
  std::optional<SteadyClock::time_point> inTable_, painted_;
  QEventLoop* loop_ = nullptr;
};

// The host's event loop for a while, as a panel idles between two touches.
void idle(std::chrono::microseconds span) {
  QEventLoop loop;
  QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(span), Qt::PreciseTimer,
                     &loop, &QEventLoop::quit);
  loop.exec();
}

// The keyboard flag of level 1 changed from a client of its own once a random moment within the
// scan interval has passed after the screen showed the last change (the same moments in every
// run), timed from the client's write sent until the key's paint begins.
void BM_ChangeElsewhereToQtScreen(benchmark::State& state) {
  const int scanMs = static_cast<int>(state.range(0));
  ControllerFolder f(benchMap(instantController().port(), scanMs));
  qt::PanelHost::Options options;
  options.answerMessages = true;
  options.errorStream = nullptr;
  qt::PanelHost host(f.folder.path(), options);
  host.start();
  host.show();
  if (!QTest::qWaitForWindowExposed(host.window())) state.SkipWithError("no window");
  host.session().settleController(std::chrono::seconds(20));
  QWidget* key = host.widget("Tastatur", 1);
  if (key == nullptr) state.SkipWithError("no key");
  FlagOnScreen watch(host, key);
  // A running panel's pictures are older than the file system's coarsest tick, and only such
  // are kept decoded: the changes are timed once the copy is that far back.
  idle(std::chrono::duration_cast<std::chrono::microseconds>(runtime::kCoarsestTick) +
       std::chrono::milliseconds(500));
  Client other(instantController().port());
  std::mt19937 random(20261226);
  std::uniform_int_distribution<int> phase(0, scanMs * 1000 - 1);
  std::vector<double> latencies;
  double toTable = 0, toPaint = 0, toTableMost = 0, toPaintMost = 0;
  for (auto _ : state) {
    idle(std::chrono::microseconds(phase(random)));
    const auto flags = static_cast<uint16_t>(other.flags(1) ^ 1);
    watch.expect((flags & 1) != 0);
    const auto sent = SteadyClock::now();
    other.setFlags(1, flags);
    if (!watch.waitPainted(std::chrono::seconds(20)) || !watch.inTable()) {
      state.SkipWithError("the change did not reach the screen");
      break;
    }
    const double latency = Seconds(*watch.painted() - sent).count();
    const double table = Seconds(*watch.inTable() - sent).count();
    state.SetIterationTime(latency);
    latencies.push_back(latency);
    toTable += table;
    toPaint += latency - table;
    toTableMost = std::max(toTableMost, table);
    toPaintMost = std::max(toPaintMost, latency - table);
  }
  host.afterEachEvent = nullptr;
  if (latencies.empty()) return;
  const auto n = static_cast<double>(latencies.size());
  latencyCounters(state, latencies, scanMs);
  state.counters["to_table_over_scan_ms"] = toTableMost * 1e3 - scanMs;
  state.counters["table_to_paint_us"] = toPaint * 1e6 / n;
  state.counters["table_to_paint_max_us"] = toPaintMost * 1e6;
  state.counters["to_table_mean_ms"] = toTable * 1e3 / n;
}
// About 30 s.
BENCHMARK(BM_ChangeElsewhereToQtScreen)
    ->ArgNames({"scan"})
    ->Arg(100)
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return orlenta::proof::runQtBenchmarks(argc, argv);
}
