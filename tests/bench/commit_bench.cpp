// OK to committed on the file store, at 30 and 100 000 variables, against the floor of a
// database's durable commit on the same disk: one row updated in one transaction of SQLite in
// WAL mode with synchronous=FULL, its database in the same folder as the panel's.
//
// OK to committed is timed from the OK's event (footer key 10 touched through the session, as
// a host routes it) until the screen's thread has the writer's outcome: the writer posts, the
// screen's thread takes the news (pollController) and the save's step is Committed or
// CopiesWritten. Built on a tree from before the writer thread (no runtime/saving), the save
// ends inside the event, and the event is the whole of it.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "tests/bench/plant_folder.h"
#include "tests/bench/screen_rig.h"

#if __has_include("runtime/saving/save.h")
#define ORLENTA_SAVE_ON_WRITER 1
#else
#define ORLENTA_SAVE_ON_WRITER 0
#endif

namespace {

using namespace orlenta;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

double seconds(SteadyClock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A started, shown panel on a plant folder of `n` variables, removed afterwards.
struct OkPanel {
  explicit OkPanel(size_t n)
      : root(bench::plantFolder(n)), rig(std::make_unique<proof::ScreenRig>(root)) {
    rig->start();
    rig->session.show();
  }
  ~OkPanel() {
    rig.reset();
    fs::remove_all(root);
  }

  // A flag touched, so that OK has a change to save: not part of the OK.
  void change() { rig->touchKey("Tastatur", 1); }

  // The OK's event and the wait for the writer's outcome; false when OK found no change to
  // save, or the outcome did not come, or the save was not committed.
  bool okToCommitted() {
    if (rig->control->state().Geaendert == kFalse) return false;
    if (!rig->ok() || rig->control->state().Geaendert != kFalse) return false;
#if ORLENTA_SAVE_ON_WRITER
    return rig->pollUntil([&] { return committed(); }) && rig->rt.lastSaveSucceeded();
#else
    return true;
#endif
  }

#if ORLENTA_SAVE_ON_WRITER
  bool committed() const {
    const std::optional<runtime::SaveStep> step = rig->rt.saveStep();
    return step == runtime::SaveStep::Committed || step == runtime::SaveStep::CopiesWritten;
  }
#endif

  std::string root;
  std::unique_ptr<proof::ScreenRig> rig;
};

// The floor: one row of one table updated in one transaction, WAL mode, synchronous=FULL.
// A database that has run for a while reuses its write-ahead log from the start after each
// checkpoint (every 1 000 pages by default), so that a commit overwrites the log and its
// fdatasync has no file size to write; a new log grows instead, at the cost of that size with
// every commit. The floor is the database as it runs: warmed up past its first checkpoint.
class WalCommit {
 public:
  explicit WalCommit(const std::string& folder) : wal_(folder + "/floor.db-wal") {
    if (sqlite3_open((folder + "/floor.db").c_str(), &db_) != SQLITE_OK) fail("open");
    exec("PRAGMA journal_mode=WAL");
    exec("PRAGMA synchronous=FULL");
    exec("CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, v INTEGER)");
    exec("INSERT OR REPLACE INTO t VALUES(1, 0)");
    prepare("BEGIN", &begin_);
    prepare("UPDATE t SET v = v + 1 WHERE id = 1", &update_);
    prepare("COMMIT", &commit_);
    for (int i = 0; i < kWarmUp; ++i)
      if (!commit()) fail("warm-up");
    walSize_ = fs::file_size(wal_);
  }
  // How much the log grew since the warm-up: 0 while it is reused.
  double walGrowth() const { return static_cast<double>(fs::file_size(wal_) - walSize_); }
  ~WalCommit() {
    sqlite3_finalize(begin_);
    sqlite3_finalize(update_);
    sqlite3_finalize(commit_);
    sqlite3_close(db_);
  }
  WalCommit(const WalCommit&) = delete;
  WalCommit& operator=(const WalCommit&) = delete;

  bool commit() {
    return step(begin_) && step(update_) && sqlite3_changes(db_) == 1 && step(commit_);
  }

 private:
  void fail(const char* what) {
    throw std::runtime_error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_));
  }
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail(sql);
  }
  void prepare(const char* sql, sqlite3_stmt** stmt) {
    if (sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) != SQLITE_OK) fail(sql);
  }
  static bool step(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
  }

  static constexpr int kWarmUp = 1100;
  std::string wal_;
  uintmax_t walSize_ = 0;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* begin_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* commit_ = nullptr;
};

template <class What>
std::pair<bool, double> timed(What&& what) {
  const auto t0 = SteadyClock::now();
  const bool done = what();
  return {done, seconds(SteadyClock::now() - t0)};
}

// The ratio of the goal: the two in turns within every iteration, each going first every other
// time, so that a change of the machine's load favours neither. The iteration's time is the
// OK's; `sqlite_us` the floor's, `ratio` the one over the other.
void BM_OkToCommittedAgainstSqlite(benchmark::State& state) {
  OkPanel p(static_cast<size_t>(state.range(0)));
  WalCommit floor(p.root);
  double ok = 0, sqlite = 0;
  bool okFirst = true;
  for (auto _ : state) {
    p.change();
    std::pair<bool, double> a, b;
    if (okFirst) {
      a = timed([&] { return p.okToCommitted(); });
      b = timed([&] { return floor.commit(); });
    } else {
      b = timed([&] { return floor.commit(); });
      a = timed([&] { return p.okToCommitted(); });
    }
    okFirst = !okFirst;
    if (!a.first || !b.first) state.SkipWithError("not committed");
    state.SetIterationTime(a.second);
    ok += a.second;
    sqlite += b.second;
  }
  if (!p.rig->rt.received.reports.empty()) state.SkipWithError("the save reported a failure");
  state.counters["sqlite_us"] =
      benchmark::Counter(sqlite * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["ratio"] = sqlite > 0 ? ok / sqlite : 0;
  state.counters["wal_growth"] = floor.walGrowth();
}
BENCHMARK(BM_OkToCommittedAgainstSqlite)
    ->ArgName("vars")
    ->Arg(30)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Each alone, for runs with repetitions in random order (--benchmark_enable_random_interleaving).
// `event_us`: the OK's event on the screen's thread, the rest is the wait for the outcome.
void BM_OkToCommitted(benchmark::State& state) {
  OkPanel p(static_cast<size_t>(state.range(0)));
  double event = 0;
  for (auto _ : state) {
    p.change();
    const auto t0 = SteadyClock::now();
    bool done = p.rig->control->state().Geaendert != kFalse && p.rig->ok() &&
                p.rig->control->state().Geaendert == kFalse;
    const auto t1 = SteadyClock::now();
#if ORLENTA_SAVE_ON_WRITER
    done = done && p.rig->pollUntil([&] { return p.committed(); }) && p.rig->rt.lastSaveSucceeded();
#endif
    if (!done) state.SkipWithError("not committed");
    event += seconds(t1 - t0);
    state.SetIterationTime(seconds(SteadyClock::now() - t0));
  }
  if (!p.rig->rt.received.reports.empty()) state.SkipWithError("the save reported a failure");
  state.counters["event_us"] = benchmark::Counter(event * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_OkToCommitted)
    ->ArgName("vars")
    ->Arg(30)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_SqliteWalCommit(benchmark::State& state) {
  const std::string folder = bench::benchFolder();
  {
    WalCommit floor(folder);
    for (auto _ : state)
      if (!floor.commit()) state.SkipWithError("not committed");
    state.counters["wal_growth"] = floor.walGrowth();
  }
  fs::remove_all(folder);
}
BENCHMARK(BM_SqliteWalCommit)->Unit(benchmark::kMicrosecond);

// What the commit itself is in system calls: a record of the OK's size (a flag's change with
// its Program.ini keys and audit line, 839 bytes) written and fdatasync'd. `grow:1` appends it,
// as the journal does, so that every fdatasync writes the file's new size as well; `grow:0`
// writes it over a file of 4 MiB made before, as a reused write-ahead log is written.
void BM_RawRecordWrite(benchmark::State& state) {
  const bool grow = state.range(0) == 1;
  const std::string folder = bench::benchFolder();
  const std::string path = folder + "/journal";
  const std::string record(839, 'x');
  constexpr off_t kLog = 4 << 20;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0 || (!grow && (::ftruncate(fd, kLog) != 0 || ::fsync(fd) != 0)))
    state.SkipWithError("cannot make the file");
  off_t at = 0;
  for (auto _ : state) {
    if (at + off_t(record.size()) > kLog) at = 0;
    const ssize_t n = grow ? ::write(fd, record.data(), record.size())
                           : ::pwrite(fd, record.data(), record.size(), at);
    if (n != ssize_t(record.size()) || ::fdatasync(fd) != 0) state.SkipWithError("write failed");
    at += n;
  }
  ::close(fd);
  fs::remove_all(folder);
}
BENCHMARK(BM_RawRecordWrite)->ArgName("grow")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
