// The whole panel's operations: WerteLesen and KeyClick on a shown control, a touch on a flag
// key on a real panel folder with changes pending and right after an OK, and OK to both files
// durably saved, beside the floor of two durable atomic writes of the same bytes.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "base/tests/test_folders.h"
#include "base/variable_names.h"
#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"
#include "session/panel_runtime.h"
#include "tests/bench/bench_files.h"
#include "tests/disk_panel.h"

namespace {

using namespace orlenta;
namespace fs = std::filesystem;

const char* const kDisplayConfig =
    "[Footer]\r\nF3=Orlenta\\\r\nF1=Standard\\F1.wmf\r\nF10=Standard\\Save.wmf\r\n"
    "[Machine3]\r\nF1=TRUE\r\nF10=true\r\n";

void setLevels(const std::function<void(const std::string&, Variant)>& set) {
  set(vars::kAktuelleMaschine, int16_t{3});
  set(vars::kPasswortStufe, int16_t{5});
  set(vars::kAufloesung, int16_t{1024});
  for (int16_t i = 1; i <= 5; ++i) {
    set(vars::passwort(i), "password" + std::to_string(i));
    set(vars::tastatur(i), Variant::boolean(i % 2 == 0));
    for (int k = 1; k <= 3; ++k) set(vars::schluessel(i, k), Variant::boolean(k == i));
  }
}

// A started and shown control on the in-memory platform.
struct MemoryPanel {
  MemoryPanel() : ctx(mp.platform()) {
    setLevels([&](const std::string& n, Variant v) { mp.set(n, std::move(v)); });
    mp.files.files["/panel/Orlenta/Orlenta.ini"] = kDisplayConfig;
    site = mp.createSite();
    control = std::make_unique<Orlenta>(ctx, site->container());
    control->Initialize();
    control->Show();
  }
  memory::MemoryPlatform mp;
  Context ctx;
  std::unique_ptr<memory::MemorySite> site;
  std::unique_ptr<Orlenta> control;
};

// The in-memory platform logs every call; the log is emptied each round so that it does not
// grow, which is part of the figure.
void BM_WerteLesen(benchmark::State& state) {
  MemoryPanel p;
  for (auto _ : state) {
    p.control->WerteLesen();
    p.mp.faults.clearCalls();
  }
}
BENCHMARK(BM_WerteLesen);

void BM_KeyClick(benchmark::State& state) {
  MemoryPanel p;
  int16_t index = 2, kennung = 1;
  for (auto _ : state) {
    p.control->KeyClick(index, kennung);
    p.mp.faults.clearCalls();
  }
}
BENCHMARK(BM_KeyClick);

void BM_FlagTouch(benchmark::State& state) {
  MemoryPanel p;
  auto& key = p.site->key("Tastatur", 1);
  for (auto _ : state) {
    key.touch();
    p.mp.faults.clearCalls();
  }
}
BENCHMARK(BM_FlagTouch);

// A panel folder on disk, with the display configuration and the variables of the levels.
const std::string& prepared(const std::string& root) {
  fs::create_directories(root + "/Orlenta");
  fs::create_directories(root + "/Parameter");
  std::ofstream(root + "/Orlenta/Orlenta.ini", std::ios::binary) << kDisplayConfig;
  runtime::VariableMap v;
  setLevels([&](const std::string& n, Variant value) { v[n] = std::move(value); });
  v[runtime::hostvars::kBearbeitungErlaubt] = Variant::boolean(true);
  std::ofstream(root + "/Parameter/Variables.txt", std::ios::binary)
      << runtime::writeVariableFile(v);
  return root;
}

using proof::DiskPanel;

bool committed(const runtime::PanelRuntime& rt) {
  const std::optional<runtime::SaveStep> step = rt.saveStep();
  return step == runtime::SaveStep::Committed || step == runtime::SaveStep::CopiesWritten;
}

// A flag touched, then OK: WerteSchreiben sets Program.ini's keys, the runtime hands the save
// to its writer after the event, and the timing ends once the writer has written it (settle:
// the journal's record committed, Program.ini and the audit copied). The touch is outside the
// timing.
void BM_OkToBothFilesSaved(benchmark::State& state) {
  const std::string root = bench::benchFolder();
  DiskPanel p(prepared(root));
  for (auto _ : state) {
    state.PauseTiming();
    p.site->key("Tastatur", 1).touch();
    state.ResumeTiming();
    p.site->footer->touch(10);
    if (!p.rt.saveVariables() || !p.rt.settle(std::chrono::seconds(20)) || !committed(p.rt))
      state.SkipWithError("variables not saved");
  }
  if (p.rt.received.reports.size() != 0) state.SkipWithError("the save reported a failure");
  fs::remove_all(root);
}
BENCHMARK(BM_OkToBothFilesSaved)->Unit(benchmark::kMicrosecond);

// A touch on a flag key through the session, on a panel folder on disk: the touch's event and
// the step after it. `after_ok:1`: each touch right after an OK (footer key 10, untimed), while
// the writer commits its save; then, untimed, the wait for its outcome, so that every touch
// follows a fresh OK. `after_ok:0`: the touches one after the other, changes pending.
void BM_FlagTouchOnDisk(benchmark::State& state) {
  const bool afterOk = state.range(0) == 1;
  const std::string root = bench::benchFolder();
  {
    DiskPanel p(prepared(root));
    auto& key = p.site->key("Tastatur", 1);
    p.session.event([&] { key.touch(); });
    for (auto _ : state) {
      if (afterOk) {
        if (p.control->state().Geaendert == kFalse) state.SkipWithError("no change for OK");
        p.session.event([&] { p.site->footer->touch(10); });
      }
      const auto t0 = std::chrono::steady_clock::now();
      p.session.event([&] { key.touch(); });
      state.SetIterationTime(
          std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
      if (afterOk && (!p.rt.settle(std::chrono::seconds(20)) || !committed(p.rt)))
        state.SkipWithError("the save was not committed");
      p.mp.faults.clearCalls();
    }
    if (!p.rt.received.reports.empty()) state.SkipWithError("the touch reported a failure");
  }
  fs::remove_all(root);
}
// A fixed count: the untimed wait for each save would otherwise run a minute.
BENCHMARK(BM_FlagTouchOnDisk)
    ->ArgName("after_ok")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The floor: the same two files' bytes, each written durably and atomically with nothing but
// the system calls.
void BM_TwoDurableAtomicWrites(benchmark::State& state) {
  const std::string root = bench::benchFolder();
  std::string ini, variables;
  {
    DiskPanel p(prepared(root));
    p.site->key("Tastatur", 1).touch();
    p.site->footer->touch(10);
    p.rt.saveVariables();
    p.rt.settle(std::chrono::seconds(20));
    ini = disk_test::readFile(root + "/Parameter/Program.ini");
    variables = disk_test::readFile(root + "/Parameter/Variables.txt");
  }
  for (auto _ : state) {
    bench::rawAtomicWrite(root + "/Parameter/Program.ini", ini);
    bench::rawAtomicWrite(root + "/Parameter/Variables.txt", variables);
  }
  state.counters["bytes"] = static_cast<double>(ini.size() + variables.size());
  fs::remove_all(root);
}
BENCHMARK(BM_TwoDurableAtomicWrites)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
