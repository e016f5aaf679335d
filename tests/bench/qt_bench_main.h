#pragma once
// The main of a benchmark of the Qt host: the offscreen platform unless another is asked for,
// and a QApplication around the benchmarks.

#include <benchmark/benchmark.h>

#include <QApplication>

namespace orlenta::proof {

inline int runQtBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace orlenta::proof
