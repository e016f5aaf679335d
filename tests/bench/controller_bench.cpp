// The panel against the simulated controller on loopback: a show from the controller's image
// beside the same show from the file store, and OK to the confirmed write (its outcome taken
// on the screen's thread) beside its floor, one raw libmodbus block write and its read-back.

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/variable_names.h"
#include "tests/bench/screen_rig.h"

namespace {

using namespace orlenta;
using namespace orlenta::proof;

ControllerProcess& controller() {
  static ControllerProcess process(kExampleMap, kSampleValues);
  return process;
}

// A show reads the image the controller's thread keeps: it never waits on the network.
void show(benchmark::State& state, bool withController) {
  ControllerFolder f(benchMap(controller().port()));
  if (!withController) fs::remove(f.folder / "Parameter/Modbus.ini");
  ScreenRig p(f.folder.path());
  p.start();
  p.session.settleController(std::chrono::seconds(20));
  for (auto _ : state) {
    if (!p.session.event([&] { p.control->WerteLesen(); })) state.SkipWithError("the show failed");
    p.pollIfWoken();
  }
  if (withController && (p.rt.controllerOffline() || p.rt.controllerReading()))
    state.SkipWithError("controller offline or not read");
}

void BM_ShowFromController(benchmark::State& state) {
  show(state, true);
}
BENCHMARK(BM_ShowFromController)->Unit(benchmark::kMicrosecond);

void BM_ShowFromFileStore(benchmark::State& state) {
  show(state, false);
}
BENCHMARK(BM_ShowFromFileStore)->Unit(benchmark::kMicrosecond);

// A controller that offers neither function 23 nor 22: the panel writes with 16 and 3.
ControllerProcess& plainController() {
  static ControllerProcess process(kExampleMap, kSampleValues, 0,
                                   {"--no-function-23", "--no-function-22"});
  return process;
}

// The controller's variables as the screen's thread has them, with the controller's thread
// started and posting to it.
struct ScreenVariables {
  explicit ScreenVariables(int port)
      : folder(benchMap(port)),
        parsed(runtime::parseModbusMap(readFile(folder.folder / "Parameter/Modbus.ini"))),
        variables(parsed.map, nullptr, faults) {
    variables.start([this] { wakes.post(); });
    variables.settle(std::chrono::seconds(20));
    variables.update();
    for (const std::string& n : names) values.push_back(variables.GetValue(n));
    variables.handOver();
    variables.release(variables.lastHandOver(), true);
  }
  // OK's settings, as WerteSchreiben sets them (one setting changed each time: a password, or
  // a flag), handed over at the end of the event; then the screen's thread waits for the post
  // and takes the save's outcome. True when the one change was confirmed.
  bool change(bool flag) {
    if (flag)
      values[1] = Variant::boolean(on = !on);
    else
      values[0] = std::string(toText(values[0]) == "aaaa" ? "bbbb" : "aaaa");
    for (size_t i = 0; i < names.size(); ++i) variables.SetValue(names[i], values[i]);
    variables.handOver();
    variables.release(variables.lastHandOver(), true);
    const auto deadline = SteadyClock::now() + std::chrono::seconds(20);
    while (wakes.wait(deadline)) {
      runtime::ModbusVariables::News news = variables.update();
      if (!news.saves.empty()) return news.saves.front().confirmed.size() == 1;
    }
    return false;
  }

  Wakes wakes;
  ControllerFolder folder;
  runtime::Faults faults;
  runtime::ParsedMap parsed;
  runtime::ModbusVariables variables;
  const std::vector<std::string> names = vars::settings();
  std::vector<Variant> values;
  bool on = false;
};

// OK's settings to the confirmed write: a read of what the controller holds, the write of the
// changed registers or bits and the read-back, on the controller's thread, and the outcome
// taken on the screen's. The fallbacks settle in the first save; they are not what is measured.
void BM_OkToConfirmedWrite(benchmark::State& state) {
  const bool flag = state.range(0) == 1;
  ScreenVariables s(state.range(1) == 0 ? controller().port() : plainController().port());
  s.on = toBoolean(s.values[1]) != 0;
  if (!s.change(flag)) state.SkipWithError("not confirmed");
  const long before = s.variables.requests();
  for (auto _ : state)
    if (!s.change(flag)) state.SkipWithError("not confirmed");
  state.counters["requests"] = benchmark::Counter(
      static_cast<double>(s.variables.requests() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OkToConfirmedWrite)
    ->ArgNames({"flag", "plain"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// The floor: the changed register written and the block read back, with nothing but libmodbus.
struct RawClient {
  explicit RawClient(int port) : ctx(modbus_new_tcp("127.0.0.1", port)) {
    connected = modbus_connect(ctx) == 0;
  }
  ~RawClient() {
    modbus_close(ctx);
    modbus_free(ctx);
  }
  bool writeAndReadBack() {
    flags ^= 1;
    return modbus_write_registers(ctx, 5, 1, &flags) == 1 &&
           modbus_read_registers(ctx, 0, 30, block.data()) == 30;
  }
  modbus_t* ctx;
  bool connected = false;
  uint16_t flags = 0;
  std::vector<uint16_t> block = std::vector<uint16_t>(30);
};

void BM_RawBlockWriteAndReadBack(benchmark::State& state) {
  RawClient raw(controller().port());
  if (!raw.connected) state.SkipWithError("cannot connect");
  for (auto _ : state)
    if (!raw.writeAndReadBack()) state.SkipWithError("request failed");
}
BENCHMARK(BM_RawBlockWriteAndReadBack)->Unit(benchmark::kMicrosecond);

// What the controller's thread sends for a password's save, sent from this thread: the read of
// the block, then the write with its read-back in one request (function 23). Beside the
// confirmed write it tells the share of the hand-overs between the two threads.
void BM_SaveRequestsOnThisThread(benchmark::State& state) {
  ControllerFolder f(benchMap(controller().port()));
  const runtime::ParsedMap parsed =
      runtime::parseModbusMap(readFile(f.folder / "Parameter/Modbus.ini"));
  runtime::ModbusLink link(parsed.map.connection);
  std::vector<uint16_t> block(30), back(30);
  for (auto _ : state) {
    link.read(runtime::ModbusTable::Holding, 0, 30, block.data());
    block[5] ^= 1;
    link.writeAndRead(runtime::ModbusTable::Holding, 5, 1, &block[5], 0, 30, back.data());
  }
}
BENCHMARK(BM_SaveRequestsOnThisThread)->Unit(benchmark::kMicrosecond);

// What the hand-overs alone cost: a job posted to a waiting thread under a mutex and a
// condition variable, and its answer posted back to this one, as a save goes to the
// controller's thread and its outcome comes back; nothing else is done.
void BM_TwoThreadHandOvers(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable work, done;
  uint64_t asked = 0, answered = 0;
  bool stopping = false;
  std::thread worker([&] {
    std::unique_lock lock(mutex);
    while (!stopping) {
      if (answered < asked) {
        answered = asked;
        done.notify_all();
        continue;
      }
      work.wait(lock);
    }
  });
  for (auto _ : state) {
    std::unique_lock lock(mutex);
    const uint64_t ticket = ++asked;
    work.notify_all();
    done.wait(lock, [&] { return answered >= ticket; });
  }
  {
    std::lock_guard lock(mutex);
    stopping = true;
    work.notify_all();
  }
  worker.join();
}
BENCHMARK(BM_TwoThreadHandOvers)->Unit(benchmark::kMicrosecond);

// The two in turns within every iteration, each going first every other time, so that a
// change of the machine's load favours neither: the ratio of the goal. The iteration's time is
// the confirmed write's; `raw_us` the floor's, `ratio` the one over the other.
void BM_OkToConfirmedWriteAgainstRaw(benchmark::State& state) {
  const bool flag = state.range(0) == 1;
  ScreenVariables s(controller().port());
  s.on = toBoolean(s.values[1]) != 0;
  RawClient raw(controller().port());
  if (!raw.connected || !s.change(flag)) state.SkipWithError("cannot start");
  double ok = 0, floor = 0;
  bool okFirst = true;
  auto timed = [](auto&& what) {
    const auto t0 = SteadyClock::now();
    const bool done = what();
    return std::pair(done, std::chrono::duration<double>(SteadyClock::now() - t0).count());
  };
  for (auto _ : state) {
    std::pair<bool, double> a, b;
    if (okFirst) {
      a = timed([&] { return s.change(flag); });
      b = timed([&] { return raw.writeAndReadBack(); });
    } else {
      b = timed([&] { return raw.writeAndReadBack(); });
      a = timed([&] { return s.change(flag); });
    }
    okFirst = !okFirst;
    if (!a.first || !b.first) state.SkipWithError("not confirmed");
    state.SetIterationTime(a.second);
    ok += a.second;
    floor += b.second;
  }
  state.counters["raw_us"] = benchmark::Counter(floor * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = floor > 0 ? ok / floor : 0;
}
BENCHMARK(BM_OkToConfirmedWriteAgainstRaw)
    ->ArgNames({"flag"})
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The whole OK on the panel: WerteSchreiben, the save handed to the controller's thread at the
// end of the event, and on the screen's thread its outcome: Program.ini written durably once
// the controller confirmed, and the change audit appended durably.
void BM_OkOnThePanel(benchmark::State& state) {
  ControllerFolder f(benchMap(controller().port()));
  ScreenRig p(f.folder.path());
  p.start();
  p.session.settleController(std::chrono::seconds(20));
  p.session.show();
  p.session.settleController(std::chrono::seconds(20));
  auto saved = [&] { return !p.rt.controller->busy(); };
  for (auto _ : state) {
    state.PauseTiming();
    p.touchKey("Tastatur", 1);
    state.ResumeTiming();
    p.ok();
    if (!p.pollUntil(saved) || p.control->state().Geaendert != kFalse)
      state.SkipWithError("not saved");
  }
}
BENCHMARK(BM_OkOnThePanel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
