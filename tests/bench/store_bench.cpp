// The process-variable store at 30, 1 000, 10 000 and 100 000 variables: OK to both files
// durably saved, timed in turns with the floor of the durable writes it needs (Program.ini
// replaced atomically, one fsync'd append of the changes, one of the audit), the atomic rewrite of
// the whole variable file beside it, and reading the text form (parsed into a map, and loaded into
// the store) beside one read() of it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>

#include "base/tests/test_folders.h"
#include "base/variable_names.h"
#include "runtime/files/disk_files.h"
#include "runtime/variables/variable_file.h"
#include "tests/bench/bench_files.h"
#include "tests/bench/plant_folder.h"
#include "tests/disk_panel.h"

namespace {

using namespace orlenta;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::plantFolder;
using bench::plantVariables;

// One durable append with nothing but the system calls.
void rawAppend(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      ::fsync(fd) != 0 || ::close(fd) != 0)
    throw std::runtime_error("raw append failed");
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A flag touched (not timed), then OK: WerteSchreiben sets Program.ini's keys and the runtime
// hands the save to its writer after the event; the timing ends once the writer has written
// it (settle: the journal's record, then the copies of Program.ini and the audit). In turns with
// it, each going first every other time, the floor: Program.ini's bytes replaced atomically, the
// changes of the save (the lines of the variables it changed) appended with fsync, and as many
// bytes appended with fsync for the change audit, all with nothing but the system calls, in a
// folder of their own.
void BM_OkToBothFilesSaved(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::string root = plantFolder(n);
  const std::string floorRoot = plantFolder(30);
  double ok = 0, floor = 0;
  {
    proof::DiskPanel p(root);
    p.site->key("Tastatur", 1).touch();
    const runtime::VariableMap before = p.rt.variables->values();
    p.site->footer->touch(10);
    p.rt.saveVariables();
    p.rt.settle(std::chrono::seconds(20));
    runtime::VariableMap changes;
    for (const auto& [name, value] : p.rt.variables->values())
      if (!before.count(name) || !(before.at(name) == value)) changes.emplace(name, value);
    const std::string ini = disk_test::readFile(root + "/Parameter/Program.ini");
    const std::string appended = runtime::writeVariableFile(changes);
    // The audit's lines of the save: one a change, about as long as the change's own line.
    const std::string audited = appended;
    bool floorFirst = false;
    for (auto _ : state) {
      p.site->key("Tastatur", 1).touch();
      auto floorRound = [&] {
        const auto t = Clock::now();
        bench::rawAtomicWrite(floorRoot + "/Parameter/Program.ini", ini);
        rawAppend(floorRoot + "/Parameter/changes", appended);
        rawAppend(floorRoot + "/Parameter/audit", audited);
        return Clock::now() - t;
      };
      Clock::duration floorTime{};
      if (floorFirst) floorTime = floorRound();
      const auto t = Clock::now();
      p.site->footer->touch(10);
      if (!p.rt.saveVariables() || !p.rt.settle(std::chrono::seconds(20)))
        state.SkipWithError("variables not saved");
      const auto okTime = Clock::now() - t;
      if (!floorFirst) floorTime = floorRound();
      floorFirst = !floorFirst;
      state.SetIterationTime(seconds(okTime));
      ok += seconds(okTime);
      floor += seconds(floorTime);
    }
    if (!p.rt.received.reports.empty()) state.SkipWithError("the save reported a failure");
    state.counters["changes_bytes"] = static_cast<double>(appended.size());
  }
  state.counters["floor_us"] = benchmark::Counter(floor * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = floor > 0 ? ok / floor : 0;
  fs::remove_all(root);
  fs::remove_all(floorRoot);
}
BENCHMARK(BM_OkToBothFilesSaved)
    ->Arg(30)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// What rewriting the whole store takes: the atomic replace of the variable file's bytes.
void BM_AtomicRewriteOfTheVariableFile(benchmark::State& state) {
  const std::string root = plantFolder(static_cast<size_t>(state.range(0)));
  const std::string path = root + "/Parameter/Variables.txt";
  const std::string bytes = disk_test::readFile(path);
  for (auto _ : state) bench::rawAtomicWrite(path, bytes);
  state.counters["bytes"] = static_cast<double>(bytes.size());
  fs::remove_all(root);
}
BENCHMARK(BM_AtomicRewriteOfTheVariableFile)
    ->Arg(30)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_ParseVariableFile(benchmark::State& state) {
  const std::string text = runtime::writeVariableFile(plantVariables(size_t(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(runtime::parseVariableFile(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseVariableFile)->Arg(30)->Arg(1000)->Arg(10000)->Arg(100000);

// What the start does with the file: the store loaded from disk (the read, the parse into the
// store's table, the journal).
void BM_LoadVariableStore(benchmark::State& state) {
  const std::string root = plantFolder(static_cast<size_t>(state.range(0)));
  const std::string path = root + "/Parameter/Variables.txt";
  runtime::DiskFiles disk;
  runtime::Faults faults;
  for (auto _ : state) {
    runtime::VariableStore store(disk, path, faults);
    store.load();
    benchmark::DoNotOptimize(store.find(vars::kAufloesung));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(path)));
  fs::remove_all(root);
}
BENCHMARK(BM_LoadVariableStore)->Arg(30)->Arg(1000)->Arg(10000)->Arg(100000);

// The floor of reading: one read() of the file, with open and close.
void BM_ReadVariableFile(benchmark::State& state) {
  const std::string root = plantFolder(static_cast<size_t>(state.range(0)));
  const std::string path = root + "/Parameter/Variables.txt";
  std::string buffer(fs::file_size(path), '\0');
  for (auto _ : state) benchmark::DoNotOptimize(bench::rawRead(path, buffer));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
  fs::remove_all(root);
}
BENCHMARK(BM_ReadVariableFile)->Arg(30)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
