// The INI file service against inih and GLib's GKeyFile on the same files, and against the
// raw floor: a file at the limits (1000 sections of 10 entries), five sections of five long
// entries, and Program.ini as the panel writes it. Also the merge of a save's settings into the
// file as it stands (mergedIniFile). Prints the ratios the goals are stated in after the table.
//
//   build/release/tests/bench/ini_bench [--benchmark_repetitions=5]

#include <benchmark/benchmark.h>
#include <glib.h>
#include <ini.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "control/ini/ini_merge.h"
#include "control/ini/ini_reading.h"
#include "control/ini/ini_service.h"
#include "control/ini/ini_store.h"
#include "control/ini/ini_written_form.h"
#include "hosts/memory/memory_platform.h"
#include "runtime/files/disk_files.h"
#include "tests/bench/bench_files.h"

namespace orlenta::bench {
namespace {

using ini::CloseIni;
using ini::FindeIniEintrag;
using ini::OpenIni;
using ini::OutputIni;

// The folder of the files, opened once for the whole run as the panel opens its folder.
std::string& benchRoot() {
  // Empty until main assigns it. The first call of service() reads it to build DiskFiles, so the
  // assignment must come before any benchmark runs.
  static std::string root;
  return root;
}

// The service on real files, with tables allocated once as on the panel.
struct Service {
  Service() : disk(benchRoot()) {
    Platform p = mp.platform();
    // Replaces just the file service of the memory platform, so OpenIni and CloseIni reach the
    // disk. The context is built from this changed copy, hence after the assignment.
    p.files = &disk;
    ctx = std::make_unique<Context>(p);
  }
  memory::MemoryPlatform mp;
  runtime::DiskFiles disk;
  // Declared last, so it is destroyed first, while the platform and the disk files it was given
  // still exist.
  std::unique_ptr<Context> ctx;
};

// Built at the first call and shared by all the benchmarks, so what one of them leaves in the
// context's tables stays there until a later OpenIni.
Service& service() {
  static Service s;
  return s;
}

void orlentaParse(benchmark::State& state, const IniSubject* s) {
  Context& ctx = *service().ctx;
  for (auto _ : state) {
    benchmark::DoNotOptimize(OpenIni(ctx, s->path, false, false));
    CloseIni(ctx);
  }
  // The total over the run, from which the library prints a rate in bytes per second. The saves
  // below swap values of equal length, so the size taken from the subject still fits the file.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s->bytes.size()));
}

// The part of a parse that is the service's own: the file's lines, as a line reader gives
// them, into the tables; no file.
void orlentaParseTables(benchmark::State& state, const IniSubject* s) {
  auto t = std::make_unique<ini::IniTables>();
  std::vector<std::string> lines;
  for (size_t at = 0, end; at < s->bytes.size(); at = end + 2) {
    end = s->bytes.find("\r\n", at);
    lines.push_back(s->bytes.substr(at, end - at));
  }
  std::string line;
  for (auto _ : state) {
    t->clear();
    for (const std::string& l : lines) {
      line.assign(l);
      ini::readLine(*t, line);
    }
    benchmark::DoNotOptimize(t->AnzahlEintraege);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s->bytes.size()));
}

// inih takes a nonzero return as success; 0 would be counted as an error on that line.
int inihNothing(void*, const char*, const char*, const char*) {
  return 1;
}

using InihTable = std::unordered_map<std::string, std::string>;

// The separator keeps pairs apart that would join to the same text: section "a" with key "bc" and
// section "ab" with key "c".
std::string inihKey(const char* section, const char* key) {
  return std::string(section) + '\x1f' + key;
}

// What a caller of inih must add before it can look anything up: a table of its own.
int inihKeep(void* user, const char* section, const char* key, const char* value) {
  // emplace keeps the first value of a repeated key. The generated files repeat none, so the table
  // ends with one entry per key.
  static_cast<InihTable*>(user)->emplace(inihKey(section, key), value);
  return 1;
}

void inihParse(benchmark::State& state, const IniSubject* s) {
  for (auto _ : state) benchmark::DoNotOptimize(ini_parse(s->path.c_str(), inihNothing, nullptr));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s->bytes.size()));
}

void inihParseKeep(benchmark::State& state, const IniSubject* s) {
  for (auto _ : state) {
    // Created and destroyed inside the loop, so filling and freeing the table both count towards
    // the time.
    InihTable table;
    benchmark::DoNotOptimize(ini_parse(s->path.c_str(), inihKeep, &table));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s->bytes.size()));
}

void gkeyfileParse(benchmark::State& state, const IniSubject* s) {
  for (auto _ : state) {
    GKeyFile* file = g_key_file_new();
    benchmark::DoNotOptimize(
        g_key_file_load_from_file(file, s->path.c_str(), G_KEY_FILE_NONE, nullptr));
    g_key_file_free(file);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s->bytes.size()));
}

void floorRead(benchmark::State& state, const IniSubject* s) {
  // Allocated once, outside the timing. rawRead asks for as many bytes as the buffer holds, so its
  // size must be the file's.
  std::string buffer(s->bytes.size(), '\0');
  for (auto _ : state) benchmark::DoNotOptimize(rawRead(s->path, buffer));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s->bytes.size()));
}

// One lookup per iteration, going round every key of the file.
template <class Find>
void eachKey(benchmark::State& state, const IniSubject* s, Find&& find) {
  // Needs at least one key, as the index is used before it is compared. With 25 keys it runs from
  // 0 to 24 and then starts again at 0.
  size_t i = 0;
  for (auto _ : state) {
    const auto& [section, key] = s->keys[i];
    find(section, key);
    if (++i == s->keys.size()) i = 0;
  }
}

// The lookups run after CloseIni, on the entries the parse left in the context, so no file access
// is timed. The last key of the file is tried first: a parse that stopped early would miss it, and
// the benchmark then ends with an error instead of timing failed searches.
void orlentaLookup(benchmark::State& state, const IniSubject* s) {
  Context& ctx = *service().ctx;
  OpenIni(ctx, s->path, false, false);
  CloseIni(ctx);
  if (FindeIniEintrag(ctx, s->keys.back().first, s->keys.back().second, false).empty())
    state.SkipWithError("lookup finds nothing");
  eachKey(state, s, [&](const std::string& section, const std::string& key) {
    benchmark::DoNotOptimize(FindeIniEintrag(ctx, section, key, false));
  });
}

void inihLookup(benchmark::State& state, const IniSubject* s) {
  InihTable table;
  ini_parse(s->path.c_str(), inihKeep, &table);
  eachKey(state, s, [&](const std::string& section, const std::string& key) {
    // Joining section and key into a new string is part of the timed lookup, because a caller of
    // such a table has to do it too.
    benchmark::DoNotOptimize(table.find(inihKey(section.c_str(), key.c_str())));
  });
}

void gkeyfileLookup(benchmark::State& state, const IniSubject* s) {
  GKeyFile* file = g_key_file_new();
  g_key_file_load_from_file(file, s->path.c_str(), G_KEY_FILE_NONE, nullptr);
  eachKey(state, s, [&](const std::string& section, const std::string& key) {
    // GLib returns a newly allocated copy of the value, so the allocation and the g_free are part
    // of this lookup's cost.
    gchar* value = g_key_file_get_string(file, section.c_str(), key.c_str(), nullptr);
    benchmark::DoNotOptimize(value);
    g_free(value);
  });
  g_key_file_free(file);
}

// The durable save of one changed value; opening the file is not timed.
void orlentaSave(benchmark::State& state, const IniSubject* s) {
  Context& ctx = *service().ctx;
  bool flip = false;
  for (auto _ : state) {
    // A save needs a file opened anew, since CloseIni ended the one before; pausing keeps that
    // parse out of the result.
    state.PauseTiming();
    OpenIni(ctx, s->path, false, false);
    state.ResumeTiming();
    // The two values alternate, so an iteration writes something other than the one before it. The
    // second is what makeSubject gave the first key (section 1, entry 1), and both have 24
    // characters, so the file keeps its size.
    OutputIni(ctx, (flip = !flip) ? "setting-0001-01-abcdefgX" : "setting-0001-01-abcdefgh",
              s->keys.front().first, s->keys.front().second);
    CloseIni(ctx);
  }
}

void floorAtomicWrite(benchmark::State& state, const IniSubject* s) {
  // A file of its own beside the subject, so the floor never replaces the file the other
  // benchmarks read.
  const std::string path = s->path + ".floor";
  for (auto _ : state) rawAtomicWrite(path, s->bytes);
}

// What a save on the panel does: open, look up every key, change one value, close.
void orlentaCycle(benchmark::State& state, const IniSubject* s) {
  Context& ctx = *service().ctx;
  bool flip = false;
  for (auto _ : state) {
    // Timed here, unlike in orlentaSave, because the cycle measures the whole way from opening to
    // closing.
    OpenIni(ctx, s->path, false, false);
    for (const auto& [section, key] : s->keys)
      benchmark::DoNotOptimize(FindeIniEintrag(ctx, section, key, false));
    OutputIni(ctx, (flip = !flip) ? "setting-0001-01-abcdefgX" : "setting-0001-01-abcdefgh",
              s->keys.front().first, s->keys.front().second);
    CloseIni(ctx);
  }
}

void gkeyfileCycle(benchmark::State& state, const IniSubject* s) {
  for (auto _ : state) {
    GKeyFile* file = g_key_file_new();
    g_key_file_load_from_file(file, s->path.c_str(), G_KEY_FILE_NONE, nullptr);
    for (const auto& [section, key] : s->keys) {
      gchar* value = g_key_file_get_string(file, section.c_str(), key.c_str(), nullptr);
      benchmark::DoNotOptimize(value);
      g_free(value);
    }
    g_key_file_set_string(file, s->keys.front().first.c_str(), s->keys.front().second.c_str(), "x");
    // Saved under another name, so the subject stays as it was. The next iteration loads it again,
    // and setting "x" is a change each time.
    g_key_file_save_to_file(file, (s->path + ".gkeyfile").c_str(), nullptr);
    g_key_file_free(file);
  }
}

// The goals compare two contenders; timing them in turns within every iteration keeps a change
// in the machine's load from favouring one of them.
template <class Prepare, class First, class Second>
void paired(benchmark::State& state, const char* firstName, const char* secondName,
            Prepare&& prepare, First&& first, Second&& second) {
  using Clock = std::chrono::steady_clock;
  // Sums over the whole run. The time of prepare() enters neither, though it does count in the
  // benchmark's own time, which also holds both contenders; the two counters are therefore the
  // result to read.
  Clock::duration a{}, b{};
  const auto timed = [](auto&& action, Clock::duration& sum) {
    const auto start = Clock::now();
    action();
    sum += Clock::now() - start;
  };
  bool firstFirst = true;
  for (auto _ : state) {
    prepare();
    // Each goes first every other time: the second fsync of a pair finds part of its work (the
    // folder, the disk cache) already done by the first.
    if (firstFirst) {
      timed(first, a);
      timed(second, b);
    } else {
      timed(second, b);
      timed(first, a);
    }
    // After an even number of iterations both have gone first equally often; after an odd number
    // the first contender has led once more.
    firstFirst = !firstFirst;
  }
  const double n = static_cast<double>(state.iterations());
  // A mean in microseconds, already divided by the iterations, so the counter carries no averaging
  // flag: 5 ms summed over 10 iterations gives 500.
  state.counters[firstName] = std::chrono::duration<double, std::micro>(a).count() / n;
  state.counters[secondName] = std::chrono::duration<double, std::micro>(b).count() / n;
}

void pairedParse(benchmark::State& state, const IniSubject* s) {
  Context& ctx = *service().ctx;
  // A parse needs nothing set up beforehand, so prepare is empty. Both sides read the same file.
  paired(
      state, "orlenta_us", "inih_us", [] {},
      [&] {
        benchmark::DoNotOptimize(OpenIni(ctx, s->path, false, false));
        CloseIni(ctx);
      },
      [&] { benchmark::DoNotOptimize(ini_parse(s->path.c_str(), inihNothing, nullptr)); });
}

// The save of one changed value, against one durable atomic write of the same bytes; the
// OpenIni before the save is timed on neither side.
void pairedSave(benchmark::State& state, const IniSubject* s) {
  Context& ctx = *service().ctx;
  const std::string floorPath = s->path + ".floor";
  bool flip = false;
  // prepare opens the file before each pair, whichever contender goes first, so OutputIni finds it
  // open. The flip lives outside the lambda and so alternates across iterations.
  paired(
      state, "orlenta_us", "floor_us", [&] { OpenIni(ctx, s->path, false, false); },
      [&] {
        OutputIni(ctx, (flip = !flip) ? "setting-0001-01-abcdefgX" : "setting-0001-01-abcdefgh",
                  s->keys.front().first, s->keys.front().second);
        CloseIni(ctx);
      },
      [&] { rawAtomicWrite(floorPath, s->bytes); });
}

// The settings of a save that sets every key of the file, one value changed.
std::vector<IniSetting> saveSettings(const IniSubject* s) {
  std::vector<IniSetting> settings;
  for (const auto& [section, key] : s->keys) settings.push_back({section, key, "false"});
  settings.front().value = "changed";
  return settings;
}

// The merge a writer thread makes of a save into the file as read (the read not timed), in
// the tables its thread keeps.
void orlentaMerge(benchmark::State& state, const IniSubject* s) {
  const std::vector<IniSetting> settings = saveSettings(s);
  const std::optional<std::string> current = s->bytes;
  for (auto _ : state) benchmark::DoNotOptimize(ini::mergedIniFile(current, settings));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s->bytes.size()));
}

// The same merge in tables allocated for it, as a merge without tables of its thread's would.
void orlentaMergeFreshTables(benchmark::State& state, const IniSubject* s) {
  const std::vector<IniSetting> settings = saveSettings(s);
  for (auto _ : state) {
    auto t = std::make_unique<ini::IniTables>();
    ini::readText(*t, s->bytes);
    for (const IniSetting& x : settings) ini::storeSetting(*t, x.section, x.key, x.value);
    benchmark::DoNotOptimize(ini::writtenForm(*t));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(s->bytes.size()));
}

// Keeps the median (or the single run) of every benchmark and prints the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Called by the library for each finished group of runs. With repetitions, the first single run
  // holds the place until the median overwrites it; without them no aggregate comes and the single
  // run stays.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string name = r.run_name.str();
      // UseRealTime appends this suffix to the name. Without it "Parse/Orlenta/limits/real_time"
      // becomes "Parse/Orlenta/limits", the key that ratios() builds.
      if (const size_t at = name.find("/real_time"); at != std::string::npos) name.erase(at);
      // The library gives the time per iteration in the benchmark's own unit; stored in
      // nanoseconds, all are comparable. A parse of 250 us is kept as 250000.
      const double ns = r.GetAdjustedRealTime() * multiplier(r.time_unit);
      const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
      if (median || (r.run_type == Run::RT_Iteration && !median_.count(name))) {
        median_[name] = ns;
        // Counters sit in the same map under a longer key, such as
        // "Paired/Parse/limits:orlenta_us", in the unit they were set in.
        for (const auto& [counter, value] : r.counters) median_[name + ":" + counter] = value;
      }
    }
    // The base class still prints the usual table; this class only listens in.
    ConsoleReporter::ReportRuns(runs);
  }

  void ratios(const std::vector<const IniSubject*>& subjects) {
    for (const IniSubject* s : subjects) {
      const auto t = [&](const std::string& what, const char* counter = nullptr) {
        return median_[what + "/" + s->name +
                       (counter != nullptr ? std::string(":") + counter : "")];
      };
      if (!ran(s->name)) continue;
      std::printf("\n%s (%zu bytes, %zu keys)\n", s->name.c_str(), s->bytes.size(), s->keys.size());
      std::printf(
          "  parse:  orlenta %.1f us (the tables alone %.2f us); inih %.1f us (%.2fx orlenta's "
          "time), inih keeping a table %.1f us (%.2fx), GKeyFile %.1f us (%.2fx); floor read "
          "%.1f us\n",
          t("Parse/Orlenta") / 1e3, t("Parse/OrlentaTablesOnly") / 1e3, t("Parse/Inih") / 1e3,
          t("Parse/Inih") / t("Parse/Orlenta"), t("Parse/InihKeepingTable") / 1e3,
          t("Parse/InihKeepingTable") / t("Parse/Orlenta"), t("Parse/GKeyFile") / 1e3,
          t("Parse/GKeyFile") / t("Parse/Orlenta"), t("Parse/FloorRead") / 1e3);
      std::printf("  lookup: orlenta %.1f ns; inih table %.1f ns; GKeyFile %.1f ns\n",
                  t("Lookup/Orlenta"), t("Lookup/InihTable"), t("Lookup/GKeyFile"));
      std::printf("  save:   orlenta %.0f us; floor atomic write %.0f us (%.2fx the floor)\n",
                  t("Save/Orlenta") / 1e3, t("Save/FloorAtomicWrite") / 1e3,
                  t("Save/Orlenta") / t("Save/FloorAtomicWrite"));
      std::printf("  cycle:  orlenta %.0f us; GKeyFile %.0f us\n", t("Cycle/Orlenta") / 1e3,
                  t("Cycle/GKeyFile") / 1e3);
      std::printf("  merge:  %.2f us in the thread's tables; %.1f us in tables of its own\n",
                  t("Merge/Orlenta") / 1e3, t("Merge/OrlentaFreshTables") / 1e3);
      std::printf(
          "  in turns: parse orlenta %.1f us, inih %.1f us: inih takes %.2fx orlenta's "
          "time (goal >= 2; on Program.ini >= 1.4)\n",
          t("Paired/Parse", "orlenta_us"), t("Paired/Parse", "inih_us"),
          t("Paired/Parse", "inih_us") / t("Paired/Parse", "orlenta_us"));
      std::printf(
          "  in turns: save orlenta %.0f us, floor %.0f us: %.2fx the floor (goal <= 1.3)\n",
          t("Paired/Save", "orlenta_us"), t("Paired/Save", "floor_us"),
          t("Paired/Save", "orlenta_us") / t("Paired/Save", "floor_us"));
    }
  }

 private:
  // Whether any benchmark of the subject ran (a filter may have left it out).
  bool ran(const std::string& subject) const {
    for (const auto& [name, value] : median_)
      if (name.ends_with("/" + subject)) return true;
    return false;
  }

  static double multiplier(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      // Nanoseconds, the library's default unit, which the lookups keep.
      default:
        return 1;
    }
  }
  std::map<std::string, double> median_;
};

void registerAll(const IniSubject* s) {
  const auto add = [&](const std::string& what, void (*fn)(benchmark::State&, const IniSubject*)) {
    return benchmark::RegisterBenchmark((what + "/" + s->name).c_str(), fn, s)->UseRealTime();
  };
  add("Parse/Orlenta", orlentaParse)->Unit(benchmark::kMicrosecond);
  add("Parse/OrlentaTablesOnly", orlentaParseTables)->Unit(benchmark::kMicrosecond);
  add("Parse/Inih", inihParse)->Unit(benchmark::kMicrosecond);
  add("Parse/InihKeepingTable", inihParseKeep)->Unit(benchmark::kMicrosecond);
  add("Parse/GKeyFile", gkeyfileParse)->Unit(benchmark::kMicrosecond);
  add("Parse/FloorRead", floorRead)->Unit(benchmark::kMicrosecond);
  add("Lookup/Orlenta", orlentaLookup);
  add("Lookup/InihTable", inihLookup);
  add("Lookup/GKeyFile", gkeyfileLookup);
  add("Save/Orlenta", orlentaSave)->Unit(benchmark::kMicrosecond);
  add("Save/FloorAtomicWrite", floorAtomicWrite)->Unit(benchmark::kMicrosecond);
  add("Cycle/Orlenta", orlentaCycle)->Unit(benchmark::kMicrosecond);
  add("Cycle/GKeyFile", gkeyfileCycle)->Unit(benchmark::kMicrosecond);
  add("Merge/Orlenta", orlentaMerge)->Unit(benchmark::kMicrosecond);
  add("Merge/OrlentaFreshTables", orlentaMergeFreshTables)->Unit(benchmark::kMicrosecond);
  add("Paired/Parse", pairedParse)->Unit(benchmark::kMicrosecond);
  add("Paired/Save", pairedSave)->Unit(benchmark::kMicrosecond);
}

}  // namespace
}  // namespace orlenta::bench

int main(int argc, char** argv) {
  using namespace orlenta::bench;
  const std::string folder = benchFolder();
  benchRoot() = folder;
  const IniSubject limits = makeSubject(folder, "limits", 1000, 10, "Section", "Key");
  const IniSubject five = makeSubject(folder, "FiveSections", 5, 5, "Password", "Key");
  const IniSubject program = makeProgramIni(folder);
  registerAll(&limits);
  registerAll(&five);
  registerAll(&program);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.ratios({&limits, &five, &program});
  benchmark::Shutdown();
  std::filesystem::remove_all(folder);
  return 0;
}
