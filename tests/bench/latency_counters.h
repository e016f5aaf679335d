#pragma once
// The spread of the latencies of a change made elsewhere, as the benchmarks' counters: the
// quantiles, the largest, and the largest beyond the scan interval.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace orlenta::proof {

inline void latencyCounters(benchmark::State& state, std::vector<double> seconds, int scanMs) {
  if (seconds.empty()) return;
  std::sort(seconds.begin(), seconds.end());
  auto at = [&](double q) {
    const auto i = static_cast<size_t>(q * static_cast<double>(seconds.size()));
    return seconds[std::min(seconds.size() - 1, i)] * 1e3;
  };
  state.counters["min_ms"] = seconds.front() * 1e3;
  state.counters["p50_ms"] = at(0.50);
  state.counters["p90_ms"] = at(0.90);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = seconds.back() * 1e3;
  state.counters["over_scan_ms"] = seconds.back() * 1e3 - scanMs;
}

}  // namespace orlenta::proof
