// The panel on Qt: a touch on a flag key, with a real mouse event through the whole stack,
// until the key has repainted itself, with changes pending and right after an OK; and the memory of
// a panel in long use: 10 000 saves (a flag touched, then OK) and 10 000 reads of the settings, the
// heap in use measured after the first thousand and at the end.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <QApplication>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "hosts/qt/panel_host.h"
#include "runtime/files/file_stamp.h"
#include "tests/bench/bench_files.h"
#include "tests/bench/qt_bench_main.h"

namespace {

using namespace orlenta;

// A copy of the sample panel folder with a started, shown panel on it, removed afterwards;
// `before` sets what the panel should start with.
void onShownPanel(benchmark::State& state, const std::function<void(qt::PanelHost&)>& before,
                  const std::function<void(qt::PanelHost&)>& run) {
  const std::string folder = bench::benchFolder();
  std::filesystem::copy(ORLENTA_SOURCE_DIR "/panel", folder,
                        std::filesystem::copy_options::recursive);
  {
    qt::PanelHost::Options options;
    options.answerMessages = true;
    options.errorStream = nullptr;
    qt::PanelHost host(folder, options);
    before(host);
    host.start();
    host.show();
    if (!QTest::qWaitForWindowExposed(host.window())) state.SkipWithError("no window");
    run(host);
  }
  std::filesystem::remove_all(folder);
}

// The operator's level and permission for OK: level 5, editing permitted.
void editingAtLevel5(qt::PanelHost& host) {
  host.variables().assign("Ch-1.intern<.passwort>", int16_t{5});
  host.variables().assign("Ch-1.intern<.bearbeitung_erlaubt>", Variant::boolean(true));
}

void click(QWidget* widget) {
  if (widget != nullptr) QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

bool committed(qt::PanelHost& host) {
  const std::optional<runtime::SaveStep> step = host.runtime().saveStep();
  return step == runtime::SaveStep::Committed || step == runtime::SaveStep::CopiesWritten;
}

// The host's loop until the writer's outcome is taken (its wake posts the poll); false at the
// deadline.
bool untilCommitted(qt::PanelHost& host) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!committed(host)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

// What comes before each timed touch.
enum class Before { Touch = 0, Ok = 1, Esc = 2 };

// A touch on a flag key until the key has repainted itself. `before:0`: the touches one after
// the other, changes pending. `before:1`: each touch right after an OK (footer key 10 clicked,
// untimed), while the writer commits the save; once timed, the host's loop runs until the
// save's outcome is taken (untimed), so that every touch follows a fresh OK. `before:2`: each
// right after ESC (footer key 11), which ends the changes as OK does but saves nothing. All at
// level 5 with editing permitted, so that OK and ESC are offered.
void BM_FlagTouchToKeyRepainted(benchmark::State& state) {
  const auto before = static_cast<Before>(state.range(0));
  onShownPanel(state, editingAtLevel5, [&](qt::PanelHost& host) {
    QWidget* key = host.widget("Tastatur", 1);
    QWidget* ok = host.widget("Fußzeile", 10);
    QWidget* esc = host.widget("Fußzeile", 11);
    if (key == nullptr || !key->isEnabled() || ok == nullptr || esc == nullptr)
      state.SkipWithError("the flag key cannot be touched");
    const QPoint centre = key != nullptr ? key->rect().center() : QPoint();
    // A running panel's files and folders are older than the file system's coarsest tick
    // (its Log folder, made by the first save, among them); only such are kept by the
    // picture and path caches, so the touches are timed once the start is that far back.
    QTest::mouseClick(key, Qt::LeftButton, {}, centre);
    click(ok);
    if (!untilCommitted(host)) state.SkipWithError("the first save was not committed");
    QTest::mouseClick(key, Qt::LeftButton, {}, centre);
    std::this_thread::sleep_for(runtime::kCoarsestTick + std::chrono::milliseconds(500));
    QWidget* first = before == Before::Ok ? ok : before == Before::Esc ? esc : nullptr;
    for (auto _ : state) {
      if (first != nullptr) {
        if (!first->isEnabled()) state.SkipWithError("OK or ESC is not offered after a change");
        click(first);
      }
      const auto t0 = std::chrono::steady_clock::now();
      QTest::mouseClick(key, Qt::LeftButton, {}, centre);
      key->repaint();
      state.SetIterationTime(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      if (before == Before::Ok && !untilCommitted(host))
        state.SkipWithError("the save was not committed");
    }
    if (!host.reports().reports.empty()) state.SkipWithError("the touch reported a failure");
  });
}
BENCHMARK(BM_FlagTouchToKeyRepainted)
    ->ArgName("before")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The bytes malloc has handed out and not had back: what the panel keeps referenced.
double heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

double peakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

// Runs `once` every iteration on a started, shown panel at level 5 that may edit; reports the
// heap's growth per iteration after the first thousand (the warm-up: fonts, pictures, Qt's
// caches) and the peak resident memory of the process.
void soak(benchmark::State& state, const std::function<void(qt::PanelHost&)>& once) {
  onShownPanel(state, editingAtLevel5, [&](qt::PanelHost& host) {
    constexpr int64_t kWarmUp = 1000;
    int64_t done = 0;
    double afterWarmUp = 0;
    for (auto _ : state) {
      once(host);
      QCoreApplication::processEvents();
      if (++done == kWarmUp) afterWarmUp = heapInUse();
    }
    const double growth = done > kWarmUp ? heapInUse() - afterWarmUp : 0;
    state.counters["heap_bytes_per_iteration"] =
        done > kWarmUp ? growth / static_cast<double>(done - kWarmUp) : 0;
    state.counters["heap_growth_kb"] = growth / 1024;
    state.counters["peak_rss_kb"] = peakResidentKb();
    if (!host.reports().reports.empty()) state.SkipWithError("the soak reported a failure");
  });
}

// A save as the operator makes it: a flag touched (a change pending), then OK.
void BM_SoakSaves(benchmark::State& state) {
  soak(state, [&state](qt::PanelHost& host) {
    click(host.widget("Tastatur", 2));
    QWidget* ok = host.widget("Fußzeile", 10);
    if (ok == nullptr || !ok->isEnabled()) state.SkipWithError("OK is not offered after a change");
    click(ok);
  });
}
BENCHMARK(BM_SoakSaves)->Iterations(10000)->Unit(benchmark::kMillisecond);

void BM_SoakWerteLesen(benchmark::State& state) {
  soak(state, [](qt::PanelHost& host) { host.control()->WerteLesen(); });
}
BENCHMARK(BM_SoakWerteLesen)->Iterations(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return orlenta::proof::runQtBenchmarks(argc, argv);
}
