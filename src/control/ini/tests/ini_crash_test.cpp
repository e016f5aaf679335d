// A save killed at any moment leaves the complete old or the complete new file: a child
// process rewrites a file at the limits in a loop and is killed with SIGKILL at random times.
// ORLENTA_SOAK=1 runs a long soak of 2000 kills instead of the short default; a larger number
// sets the kills.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "control/ini/tests/ini_disk_fixture.h"

namespace orlenta::ini {
namespace {

using disk_test::entriesIn;
using disk_test::readFile;
using disk_test::writeFile;

int kills() {
  const char* soak = std::getenv("ORLENTA_SOAK");
  const int n = soak != nullptr ? std::atoi(soak) : 0;
  return n > 1 ? n : n == 1 ? 2000 : 300;
}

// Flips Section1's Key1 between "A" and "B" and saves.
void rewriteOnce(Context& ctx, const std::string& path) {
  OpenIni(ctx, path, false, false);
  const std::string next = FindeIniEintrag(ctx, "Section1", "Key1", false) == "A" ? "B" : "A";
  OutputIni(ctx, next, "Section1", "Key1");
  CloseIni(ctx);
}

[[noreturn]] void rewriteForever(Context& ctx, const std::string& path) {
  try {
    for (;;) rewriteOnce(ctx, path);
  } catch (...) {
    ::_exit(3);
  }
}

TEST_F(IniDiskTest, KilledSaveLeavesTheOldOrTheNewFile) {
  std::string withA = sectionsText(1000, 10);
  withA.replace(withA.find("Key1=101"), 8, "Key1=A");
  std::string withB = withA;
  withB.replace(withB.find("Key1=A"), 6, "Key1=B");
  writeFile(path, withA);

  // The kills are spread over two save cycles after the child has started, however fast this
  // build is; the time is only used to place them.
  const auto started = std::chrono::steady_clock::now();
  rewriteOnce(ctx, path);
  const auto cycle = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - started);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<long> delayMicros(0, 2 * cycle.count());
  int seenA = 0, seenB = 0, interrupted = 0;
  // Where fsync costs nothing (a tmpfs) a save spends little of its cycle between the temporary
  // file and the rename: the kills go on until one has landed there, within a bound that a
  // working save never reaches (about 1 kill in 150 lands there on a tmpfs: 10 times the kills
  // leave a chance below one in a million to see none).
  const int count = kills(), bound = 10 * count;
  int i = 0;
  for (; i < count || (interrupted == 0 && i < bound); ++i) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::write(ready[1], "r", 1) != 1) ::_exit(4);
      rewriteForever(ctx, path);
    }
    char byte = 0;
    ::close(ready[1]);
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicros(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed on its own, status " << status;

    const std::string now = readFile(path);
    ASSERT_TRUE(now == withA || now == withB) << "kill " << i << " left " << now.size() << " bytes";
    (now == withA ? seenA : seenB)++;
    // A temporary file left behind means the kill came in the middle of a save.
    if (entriesIn(folder.path()) > 1) {
      ++interrupted;
      for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        if (e.path() != path) std::filesystem::remove(e.path());
    }
  }
  // The test only means something when saves completed and kills hit them halfway.
  EXPECT_GT(seenA, 0);
  EXPECT_GT(seenB, 0);
  EXPECT_GT(interrupted, 0);
  std::printf("%d kills: the file held A %d times and B %d times; %d kills came mid-save\n", i,
              seenA, seenB, interrupted);
}

}  // namespace
}  // namespace orlenta::ini
