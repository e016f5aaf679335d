// The panel against the simulated controller on loopback: a show read from the controller
// beside the same show from the file store, and OK to the confirmed write beside its floor,
// one raw libmodbus block write and its read-back.

#include <benchmark/benchmark.h>
#include <modbus/modbus.h>

#include <memory>
#include <string>
#include <vector>

#include "base/variable_names.h"
#include "tests/controller_panel.h"

namespace {

using namespace orlenta;
using namespace orlenta::proof;

ControllerProcess& controller() {
  static ControllerProcess process(kExampleMap, kSampleValues);
  return process;
}

void show(benchmark::State& state, bool withController) {
  ControllerFolder f(mapFor(controller().port()));
  if (!withController) fs::remove(f.folder / "Parameter/Modbus.ini");
  ControllerPanel p(f.folder.path());
  for (auto _ : state)
    if (!p.show()) state.SkipWithError("the show failed");
  if (withController && p.rt.controllerOffline()) state.SkipWithError("controller offline");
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

// What OK gives the controller's variables, as WerteSchreiben sets them (one setting changed
// each time: a password, range 0, or a flag, range 1), to the end of the event: a read of what
// the controller holds, the write of the changed registers or bits and the read-back,
// confirmed. Range 2 picks the controller without functions 23 and 22.
void BM_OkToConfirmedWrite(benchmark::State& state) {
  const bool flag = state.range(0) == 1;
  ControllerProcess& c = state.range(1) == 0 ? controller() : plainController();
  ControllerFolder f(mapFor(c.port()));
  runtime::Faults faults;
  runtime::ParsedMap parsed = runtime::parseModbusMap(readFile(f.folder / "Parameter/Modbus.ini"));
  runtime::ModbusVariables variables(parsed.map, nullptr, faults);
  const std::vector<std::string> names = vars::settings();
  std::vector<Variant> values;
  for (const std::string& n : names) values.push_back(variables.GetValue(n));
  variables.endEvent();
  bool on = toBoolean(values[1]) != 0;
  // The fallbacks settle in the first save; they are not what is measured.
  auto change = [&] {
    if (flag)
      values[1] = Variant::boolean(on = !on);
    else
      values[0] = std::string(toText(values[0]) == "aaaa" ? "bbbb" : "aaaa");
    for (size_t i = 0; i < names.size(); ++i) variables.SetValue(names[i], values[i]);
    return variables.endEvent().confirmed.size() == 1;
  };
  if (!change()) state.SkipWithError("not confirmed");
  const long before = variables.requests();
  for (auto _ : state)
    if (!change()) state.SkipWithError("not confirmed");
  state.counters["requests"] = benchmark::Counter(
      static_cast<double>(variables.requests() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OkToConfirmedWrite)
    ->ArgNames({"flag", "plain"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// The floor: the changed register written and the block read back, with nothing but libmodbus.
void BM_RawBlockWriteAndReadBack(benchmark::State& state) {
  modbus_t* ctx = modbus_new_tcp("127.0.0.1", controller().port());
  if (modbus_connect(ctx) != 0) state.SkipWithError("cannot connect");
  uint16_t flags = 0;
  std::vector<uint16_t> block(30);
  for (auto _ : state) {
    flags ^= 1;
    if (modbus_write_registers(ctx, 5, 1, &flags) != 1 ||
        modbus_read_registers(ctx, 0, 30, block.data()) != 30)
      state.SkipWithError("request failed");
  }
  modbus_close(ctx);
  modbus_free(ctx);
}
BENCHMARK(BM_RawBlockWriteAndReadBack)->Unit(benchmark::kMicrosecond);

// The whole OK on the panel: WerteSchreiben (Program.ini written durably) and the save after
// the event (the controller, and the change audit appended durably).
void BM_OkOnThePanel(benchmark::State& state) {
  ControllerFolder f(mapFor(controller().port()));
  ControllerPanel p(f.folder.path());
  for (auto _ : state) {
    state.PauseTiming();
    p.toggle("Tastatur", 1);
    state.ResumeTiming();
    if (!p.ok()) state.SkipWithError("not saved");
  }
}
BENCHMARK(BM_OkOnThePanel)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
