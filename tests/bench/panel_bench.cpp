// The whole panel's operations: WerteLesen and KeyClick on a shown control, and OK to both
// files durably saved on a real panel folder, beside the floor of two durable atomic writes
// of the same bytes.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "base/variable_names.h"
#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"
#include "runtime/tests/test_folders.h"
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

// A flag touched, then OK: WerteSchreiben rewrites Program.ini, and the runtime saves the
// process variables after the event. The touch is outside the timing.
void BM_OkToBothFilesSaved(benchmark::State& state) {
  const std::string root = bench::benchFolder();
  DiskPanel p(prepared(root));
  for (auto _ : state) {
    state.PauseTiming();
    p.site->key("Tastatur", 1).touch();
    state.ResumeTiming();
    p.site->footer->touch(10);
    if (!p.rt.saveVariables()) state.SkipWithError("variables not saved");
  }
  if (p.rt.received.reports.size() != 0) state.SkipWithError("the save reported a failure");
  fs::remove_all(root);
}
BENCHMARK(BM_OkToBothFilesSaved)->Unit(benchmark::kMicrosecond);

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
