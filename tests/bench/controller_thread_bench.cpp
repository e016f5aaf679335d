// The controller's thread seen from the screen's: the screen's steps against a controller that
// answers a second late beside the same against one that answers at once, and how soon a value
// another client changes in the controller reaches the screen.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/variable_names.h"
#include "script/dump_json.h"
#include "script/runtime_dumps.h"
#include "tests/bench/latency_counters.h"
#include "tests/bench/screen_rig.h"

namespace {

using namespace orlenta;
using namespace orlenta::proof;
using Seconds = std::chrono::duration<double>;

ControllerProcess& instantController() {
  static ControllerProcess process(kExampleMap, kSampleValues);
  return process;
}

// Each answer a second late, as a controller under a long cycle or behind a slow link.
ControllerProcess& slowController() {
  static ControllerProcess process(kExampleMap, kSampleValues, 0, {"--delay", "1000"});
  return process;
}

ControllerProcess& controllerWithDelay(int64_t delayMs) {
  return delayMs == 0 ? instantController() : slowController();
}

// The steps of a script's session on a fresh copy of the sample folder: the runtime and the
// control started, shown, two touches of a flag key and a dump of the variables, with the
// controller's news taken between the steps whenever its thread posted. Nothing waits for the
// controller; the dump shows what the screen's image holds. The times of the steps go to `t`.
struct StepTimes {
  double start = 0, show = 0, touches = 0, dump = 0;
  double total() const { return start + show + touches + dump; }
};

bool screenSteps(int port, StepTimes& t) {
  ControllerFolder f(benchMap(port));
  std::unique_ptr<ScreenRig> p;
  size_t dumped = 0;
  auto t0 = SteadyClock::now();
  auto lap = [&t0](double& into) {
    const auto now = SteadyClock::now();
    into += Seconds(now - t0).count();
    t0 = now;
  };
  p = std::make_unique<ScreenRig>(f.folder.path());
  p->start();
  p->pollIfWoken();
  lap(t.start);
  p->session.show();
  p->pollIfWoken();
  lap(t.show);
  for (int i = 0; i < 2; ++i) {
    p->touchKey("Tastatur", 1);
    p->pollIfWoken();
  }
  lap(t.touches);
  dumped = script::toJson(script::inspectVars(p->rt)).dump().size();
  lap(t.dump);
  return dumped > 0 && p->control != nullptr;
}

void report(benchmark::State& state, const StepTimes& t, const char* prefix = "") {
  const std::string p = prefix;
  for (auto [name, value] : {std::pair{"start_us", t.start}, std::pair{"show_us", t.show},
                             std::pair{"touches_us", t.touches}, std::pair{"dump_us", t.dump}})
    state.counters[p + name] = benchmark::Counter(value * 1e6, benchmark::Counter::kAvgIterations);
}

void BM_ScreenSteps(benchmark::State& state) {
  const int port = controllerWithDelay(state.range(0)).port();
  StepTimes t;
  for (auto _ : state) {
    StepTimes one;
    if (!screenSteps(port, one)) state.SkipWithError("the steps failed");
    state.SetIterationTime(one.total());
    t.start += one.start, t.show += one.show, t.touches += one.touches, t.dump += one.dump;
  }
  report(state, t);
}
BENCHMARK(BM_ScreenSteps)
    ->ArgNames({"delay"})
    ->Arg(0)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The two controllers in turns within every iteration, each going first every other time: the
// iteration's time is the steps' against the slow one, `instant_us` against the instant one,
// `ratio` the one over the other.
void BM_ScreenStepsSlowAgainstInstant(benchmark::State& state) {
  const int slow = slowController().port(), instant = instantController().port();
  double slowTotal = 0, instantTotal = 0;
  StepTimes slowSteps, instantSteps;
  bool slowFirst = true;
  for (auto _ : state) {
    StepTimes a, b;
    bool done = true;
    if (slowFirst) {
      done = screenSteps(slow, a) && screenSteps(instant, b);
    } else {
      done = screenSteps(instant, b) && screenSteps(slow, a);
    }
    slowFirst = !slowFirst;
    if (!done) state.SkipWithError("the steps failed");
    state.SetIterationTime(a.total());
    slowTotal += a.total();
    instantTotal += b.total();
  }
  state.counters["instant_us"] =
      benchmark::Counter(instantTotal * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = instantTotal > 0 ? slowTotal / instantTotal : 0;
}
BENCHMARK(BM_ScreenStepsSlowAgainstInstant)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A show while the controller has not answered its first read yet (it answers after a minute,
// within the map's TimeoutMs): each of the twenty settings fails as being read, without a
// report. Beside the show of read values below, it tells what the show against the slow
// controller pays in the steps above.
void BM_ShowWhileUnread(benchmark::State& state) {
  static ControllerProcess silent(kExampleMap, kSampleValues, 0, {"--delay", "60000"});
  std::string map = benchMap(silent.port());
  map = std::regex_replace(map, std::regex("TimeoutMs=1500"), "TimeoutMs=60000");
  ControllerFolder f(map);
  ScreenRig p(f.folder.path());
  p.start();
  for (auto _ : state) {
    p.session.event([&] { p.control->WerteLesen(); });
    p.pollIfWoken();
  }
  if (!p.rt.controllerReading() || p.rt.controllerOffline())
    state.SkipWithError("the controller was read or went offline");
}
BENCHMARK(BM_ShowWhileUnread)->Unit(benchmark::kMicrosecond);

// The same show with every value read, against the instant controller.
void BM_ShowOfReadValues(benchmark::State& state) {
  ControllerFolder f(benchMap(instantController().port()));
  ScreenRig p(f.folder.path());
  p.start();
  p.session.settleController(std::chrono::seconds(20));
  for (auto _ : state) {
    p.session.event([&] { p.control->WerteLesen(); });
    p.pollIfWoken();
  }
  if (p.rt.controllerReading() || p.rt.controllerOffline())
    state.SkipWithError("the controller was not read");
}
BENCHMARK(BM_ShowOfReadValues)->Unit(benchmark::kMicrosecond);

// A level's keyboard flag changed by another client, to the screen: the client's write sent,
// the controller's thread reads the block at its next scan and posts, the screen's thread takes
// the news and, since no change waits, reads the level again into the control's table. Each
// write at a random moment within the scan interval; the iteration's time is the latency, and
// the counters give its distribution in milliseconds (`over_scan_ms`: the largest beyond
// ScanMs), its parts (`to_post`: from the write sent to the controller's thread's post, the
// largest beyond ScanMs; `screen_us`: from the post to the control's table holding the value,
// mean and largest) and the client's own write round trip (`write_us`).
void BM_ChangeElsewhereToScreen(benchmark::State& state) {
  const int scanMs = static_cast<int>(state.range(0));
  ControllerFolder f(benchMap(instantController().port(), scanMs));
  ScreenRig p(f.folder.path());
  p.start();
  p.session.settleController(std::chrono::seconds(20));
  p.session.show();
  p.session.settleController(std::chrono::seconds(20));
  Client other(instantController().port());
  const std::string keyboard = vars::tastatur(1);
  std::mt19937 random(20261226);
  std::uniform_int_distribution<int> phase(0, scanMs * 1000 - 1);
  std::vector<double> latencies;
  double writes = 0, screen = 0, screenMost = 0, toPostMost = 0;
  for (auto _ : state) {
    std::this_thread::sleep_for(std::chrono::microseconds(phase(random)));
    const auto flags = static_cast<uint16_t>(other.flags(1) ^ 1);
    const bool on = (flags & 1) != 0;
    const auto sent = SteadyClock::now();
    other.setFlags(1, flags);
    const auto acknowledged = SteadyClock::now();
    const bool shown = p.pollUntil([&] {
      const auto known = p.rt.controller->known(keyboard);
      return known && (toBoolean(*known) != 0) == on &&
             p.control->state().TastaturFreigabe(1) == (on ? kTrue : kFalse);
    });
    const auto done = SteadyClock::now();
    if (!shown) state.SkipWithError("the change did not reach the screen");
    const double latency = Seconds(done - sent).count();
    const double onScreen = Seconds(done - p.wakes.lastPost()).count();
    state.SetIterationTime(latency);
    latencies.push_back(latency);
    writes += Seconds(acknowledged - sent).count();
    screen += onScreen;
    screenMost = std::max(screenMost, onScreen);
    toPostMost = std::max(toPostMost, latency - onScreen);
  }
  if (latencies.empty()) return;
  const auto n = static_cast<double>(latencies.size());
  latencyCounters(state, latencies, scanMs);
  state.counters["to_post_over_scan_ms"] = toPostMost * 1e3 - scanMs;
  state.counters["screen_us"] = screen * 1e6 / n;
  state.counters["screen_max_us"] = screenMost * 1e6;
  state.counters["write_us"] = writes * 1e6 / n;
}
// About 100 s at ScanMs=1000 and 50 s at 100.
BENCHMARK(BM_ChangeElsewhereToScreen)
    ->ArgNames({"scan"})
    ->Arg(1000)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeElsewhereToScreen)
    ->ArgNames({"scan"})
    ->Arg(100)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
