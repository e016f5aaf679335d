// The panel on Qt: a touch on a flag key, with a real mouse event through the whole stack,
// until the key has repainted itself.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <thread>

#include "bench/bench_files.h"
#include "qt/panel_host.h"
#include "runtime/file_stamp.h"

namespace {

using namespace orlenta;

void BM_FlagTouchToKeyRepainted(benchmark::State& state) {
  const std::string folder = bench::benchFolder();
  std::filesystem::copy(ORLENTA_SOURCE_DIR "/panel", folder,
                        std::filesystem::copy_options::recursive);
  {
    qt::PanelHost::Options options;
    options.answerMessages = true;
    options.errorStream = nullptr;
    qt::PanelHost host(folder, options);
    host.start();
    host.show();
    if (!QTest::qWaitForWindowExposed(host.window())) state.SkipWithError("no window");
    QWidget* key = host.widget("Tastatur", 1);
    if (key == nullptr || !key->isEnabled()) state.SkipWithError("the flag key cannot be touched");
    const QPoint centre = key != nullptr ? key->rect().center() : QPoint();
    // A running panel's files and folders are older than the file system's coarsest tick (its
    // Log folder, made by the first save, among them); only such are kept by the picture and
    // path caches, so the touches are timed once the start is that far back.
    QTest::mouseClick(key, Qt::LeftButton, {}, centre);
    std::this_thread::sleep_for(runtime::kCoarsestTick + std::chrono::milliseconds(500));
    for (auto _ : state) {
      QTest::mouseClick(key, Qt::LeftButton, {}, centre);
      key->repaint();
    }
    if (!host.reports().reports.empty()) state.SkipWithError("the touch reported a failure");
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_FlagTouchToKeyRepainted)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
