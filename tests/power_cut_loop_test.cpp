// The power-cut loop: a child (power_cut_saver, with the power-cut shim preloaded) saves on a
// real panel folder step after step; at a random moment the power goes: SIGKILL, and the folder
// laid back to what was synced (power_cut.h). Then a panel starts on it again, and the process
// variables, Program.ini and the audit must all show the same saves: every change in effect has
// exactly one audit record, no record lacks its change, and no save whose commit came back to
// the panel is lost. Program.ini and the audit are copies that a cut may take back to an older
// save (the audit even with its folder, which is allowed); the start brings them up to date
// from the journal.
//
// ORLENTA_SOAK=1 makes the loop long (300 cuts); the default is short.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/tests/test_folders.h"
#include "tests/power_cut.h"
#include "tests/save_agreement.h"

namespace orlenta::proof {
namespace {

using namespace agreement;

// power_cut_saver in a child of its own with the cut's environment: what it says comes through
// a pipe, its standard error goes to a file.
class SaverProcess {
 public:
  SaverProcess(const char* mode, const fs::path& folder, const std::vector<std::string>& cutting,
               const fs::path& errors) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      if (err >= 0) ::dup2(err, STDERR_FILENO);
      for (const std::string& e : cutting) ::putenv(const_cast<char*>(e.c_str()));
      ::execl(ORLENTA_POWERCUT_SAVER, ORLENTA_POWERCUT_SAVER, mode, folder.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(98);
    }
    ::close(out[1]);
    out_ = out[0];
  }
  SaverProcess(const SaverProcess&) = delete;
  SaverProcess& operator=(const SaverProcess&) = delete;
  ~SaverProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ended();
    }
    ::close(out_);
  }

  // SIGKILL; true when that is what ended it.
  bool killed() {
    ::kill(pid_, SIGKILL);
    const int status = ended();
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }
  // Waits for its end: its exit status, -1 for a signal.
  int exitStatus() {
    const int status = ended();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Everything it said, once it has ended.
  std::string said() {
    std::string text;
    char chunk[4096];
    for (ssize_t n; (n = ::read(out_, chunk, sizeof chunk)) > 0;)
      text.append(chunk, static_cast<size_t>(n));
    return text;
  }

 private:
  int ended() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

  pid_t pid_ = -1;
  int out_ = -1;
};

int cutCount() {
  const char* soak = std::getenv("ORLENTA_SOAK");
  return soak != nullptr && *soak != '\0' && *soak != '0' ? 300 : 20;
}

int linesSaying(const std::string& said, const std::string& line) {
  int n = 0;
  for (const std::string& l : disk_test::linesOf(said)) n += l == line;
  return n;
}

// What the loop saw, for the figures at its end.
struct Figures {
  int cuts = 0;
  int beforeStarted = 0;   // the power went while the panel was still starting
  int behindCommits = 0;   // the cut left Program.ini or the audit without a committed save
  int logFolderGone = 0;   // Log/ itself was gone after the cut
  int acknowledged = 0;    // saves whose commit came back to the panel
  int unacknowledged = 0;  // saves committed whose commit had not come back yet
};

TEST(PowerCutWhileSaving, AfterTheRestartEverySaveStandsInAllThreeOrInNone) {
  const disk_test::TempFolder work;
  const fs::path root = work / "panel", state = work / "state", errors = work / "saver.err";
  const PanelFiles f = madePanelFolder(root);
  const std::set<std::string> complete = completeProgramInis();
  power_cut::begin(root, state);
  const std::vector<std::string> cutting = power_cut::environment(root, state);
  std::mt19937 random(20270104);
  Figures figures;
  figures.cuts = cutCount();
  // The saves that stand: each is one audit record of a flag.
  int standing = 0;
  const auto began = std::chrono::steady_clock::now();
  for (int k = 0; k < figures.cuts; ++k) {
    std::string said;
    {
      SaverProcess saver("save", root, cutting, errors);
      // Start-up takes some tens of milliseconds; the power goes anywhere in it or in the saves.
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 250000));
      ASSERT_TRUE(saver.killed()) << "cut " << k << ": the saver ended on its own:\n"
                                  << readIfThere(errors);
      said = saver.said();
    }
    power_cut::cut(root, state);
    const int acknowledged = linesSaying(said, "saved");
    figures.beforeStarted += linesSaying(said, "started") == 0;
    figures.acknowledged += acknowledged;

    const std::string left = readIfThere(f.programIni());
    ASSERT_TRUE(complete.count(left)) << "cut " << k << " left Program.ini as:\n" << left;
    ASSERT_EQ(variableFileProblem(f.variables()), "") << "cut " << k;
    const std::string auditLeft = readIfThere(f.audit());
    const bool iniBehind = stepOfProgramIni(left) != stepOfVariables(f.variables());
    figures.logFolderGone += !fs::exists(root / "Log");

    {
      SaverProcess restart("restart", root, cutting, errors);
      ASSERT_EQ(restart.exitStatus(), 0) << "cut " << k << ": the restart failed:\n"
                                         << readIfThere(errors);
    }
    const std::string ini = readIfThere(f.programIni());
    ASSERT_TRUE(complete.count(ini)) << "cut " << k << ": the restart left Program.ini as:\n"
                                     << ini;
    ASSERT_EQ(variableFileProblem(f.variables()), "") << "cut " << k;
    const std::string audit = readIfThere(f.audit());
    const std::vector<FlagRecord> records = flagRecords(audit);
    const AuditChain chain = chainOf(records);
    const int varStep = stepOfVariables(f.variables());
    const int now = static_cast<int>(records.size());
    // The audit is a copy: the restart only appends what the cut took back.
    ASSERT_TRUE(audit.starts_with(auditLeft)) << "cut " << k << ": the cut left the audit as:\n"
                                              << auditLeft << "\nthe restart made it:\n"
                                              << audit;
    figures.behindCommits += iniBehind || audit.size() > auditLeft.size();
    ASSERT_EQ(repeatedLines(audit), 0) << "cut " << k << ": a record stands twice:\n" << audit;
    ASSERT_EQ(chain.breaks, 0) << "cut " << k << ": a save lost its record:\n" << audit;
    ASSERT_EQ(hashChainBreak(audit), "") << "cut " << k << ":\n" << audit;
    ASSERT_EQ(stepOfProgramIni(ini), varStep)
        << "cut " << k << ": Program.ini and the variables differ";
    ASSERT_EQ(chain.step, varStep) << "cut " << k << ": the audit and the variables differ";
    // One save at a time: at most the one under way may stand without having come back.
    ASSERT_GE(now, standing + acknowledged)
        << "cut " << k << ": a save whose commit came back is lost (" << acknowledged
        << " came back, " << now - standing << " stand)";
    ASSERT_LE(now, standing + acknowledged + 1) << "cut " << k << ": more saves stand than made";
    figures.unacknowledged += now - standing - acknowledged;
    standing = now;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf(
      "\nPower cuts: %d cuts in %.1f s, %d of them while the panel started; %d saves came back "
      "committed, %d more stood without having come back; after %d cuts Program.ini or the "
      "audit lacked a committed save (Log/ itself gone after %d), each brought up to date by "
      "the restart\n",
      figures.cuts, seconds, figures.beforeStarted, figures.acknowledged, figures.unacknowledged,
      figures.behindCommits, figures.logFolderGone);
}

}  // namespace
}  // namespace orlenta::proof
