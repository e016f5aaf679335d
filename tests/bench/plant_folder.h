#pragma once
// A panel folder of the size a plant gives it: the screen's own variables and, beside them, as
// many of a plant's (names like `plant.m03.axis00042<.position>`, a third each String, Long and
// Boolean) as make the number, at level 5 with editing permitted, for the benchmarks of what a
// save costs as the store grows.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/variable_names.h"
#include "runtime/files/panel_folder.h"
#include "runtime/variables/variable_file.h"
#include "tests/bench/bench_files.h"

namespace orlenta::bench {

inline const char* const kPlantDisplayConfig =
    "[Footer]\r\nF3=Orlenta\\\r\nF1=Standard\\F1.wmf\r\nF10=Standard\\Save.wmf\r\n"
    "[Machine3]\r\nF1=TRUE\r\nF10=true\r\n";

// The variables of the screen and, beside them, as many of a plant as make `n` in all.
inline runtime::VariableMap plantVariables(size_t n) {
  runtime::VariableMap v;
  v[vars::kAktuelleMaschine] = Variant(int16_t{3});
  v[vars::kPasswortStufe] = Variant(int16_t{5});
  v[vars::kAufloesung] = Variant(int16_t{1024});
  v[runtime::hostvars::kBearbeitungErlaubt] = Variant::boolean(true);
  for (int16_t i = 1; i <= 5; ++i) {
    v[vars::passwort(i)] = Variant("password" + std::to_string(i));
    v[vars::tastatur(i)] = Variant::boolean(i % 2 == 0);
    for (int k = 1; k <= 3; ++k) v[vars::schluessel(i, k)] = Variant::boolean(k == i);
  }
  char name[64];
  for (size_t i = 0; v.size() < n; ++i) {
    std::snprintf(name, sizeof name, "plant.m%02zu.axis%05zu<.%s>", i % 7, i,
                  i % 3 == 0   ? "name"
                  : i % 3 == 1 ? "position"
                               : "enabled");
    if (i % 3 == 0) v[name] = Variant("axis " + std::to_string(i));
    if (i % 3 == 1) v[name] = Variant(int32_t(i * 7));
    if (i % 3 == 2) v[name] = Variant::boolean(i % 2 == 0);
  }
  return v;
}

// A fresh folder below $ORLENTA_BENCH_DIR or $TMPDIR holding the display configuration and
// `n` variables; the caller removes it.
inline std::string plantFolder(size_t n) {
  const std::string root = benchFolder();
  std::filesystem::create_directories(root + "/Orlenta");
  std::filesystem::create_directories(root + "/Parameter");
  std::ofstream(root + "/Orlenta/Orlenta.ini", std::ios::binary) << kPlantDisplayConfig;
  std::ofstream(root + "/Parameter/Variables.txt", std::ios::binary)
      << runtime::writeVariableFile(plantVariables(n));
  return root;
}

}  // namespace orlenta::bench
