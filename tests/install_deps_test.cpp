// scripts/install-deps on a fresh machine, with every package missing: dpkg-query and apt-get
// are stand-ins in a folder of their own on PATH, so that nothing is installed; apt-get writes
// down how it was called.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>

#include "base/tests/test_folders.h"
#include "tests/panel_process.h"
#include "tests/skip_outside_ci.h"

namespace orlenta::process_test {
namespace {

// Needs no orlenta-panel. Its stand-ins are run: they live in TMPDIR unless that is mounted
// noexec, in /tmp then.
class InstallDeps : public testing::Test {
 protected:
  void SetUp() override {
    struct statvfs mounted {};
    const bool noexec = ::statvfs(fs::temp_directory_path().c_str(), &mounted) == 0 &&
                        (mounted.f_flag & ST_NOEXEC) != 0;
    if (noexec) {
      char name[] = "/tmp/orlenta-install-deps-XXXXXX";
      work = mkdtemp(name);
    } else {
      work = disk_test::madeTemporaryFolder("orlenta-install-deps");
    }
    bin = work / "bin";
    fs::create_directories(bin);
    for (const char* tool : {"bash", "env", "grep", "id"}) {
      const fs::path real = fs::path("/usr/bin") / tool;
      fs::create_symlink(fs::exists(real) ? real : fs::path("/bin") / tool, bin / tool);
    }
    script("dpkg-query", "exit 1");  // nothing is installed
    script("apt-get", "echo \"$*\" >>" + (work / "apt.log").string());
  }
  void script(const std::string& name, const std::string& body) {
    disk_test::writeFile(bin / name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(bin / name, fs::perms::owner_all | fs::perms::group_exec |
                                    fs::perms::group_read | fs::perms::others_exec |
                                    fs::perms::others_read);
  }
  ProcessRun installDeps(std::vector<std::string> asUser = {}) {
    asUser.push_back(ORLENTA_SOURCE_DIR "/scripts/install-deps");
    return runProcess(asUser, {"PATH=" + bin.string()}, work);
  }
  void TearDown() override { fs::remove_all(work); }
  fs::path work, bin;
};

// apt's daily update holds the dpkg lock right after a boot: apt-get waits for it.
TEST_F(InstallDeps, WaitsForTheDpkgLock) {
  script("sudo", "exec \"$@\"");
  const ProcessRun r = installDeps();
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> calls = disk_test::linesOf(disk_test::readFile(work / "apt.log"));
  ASSERT_EQ(calls.size(), 2u);
  for (const std::string& call : calls)
    EXPECT_TRUE(call.starts_with("-o DPkg::Lock::Timeout=600 ")) << call;
  EXPECT_TRUE(calls[0].ends_with(" update -qq")) << calls[0];
  EXPECT_NE(calls[1].find(" install -y -qq --no-install-recommends cmake "), std::string::npos)
      << calls[1];
}

// The test every_source_is_built runs git (scripts/check-sources), the serial line's tests
// socat: a fresh machine may lack either.
TEST_F(InstallDeps, InstallsWhatTheTestsRun) {
  script("sudo", "exec \"$@\"");
  const ProcessRun r = installDeps();
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> calls = disk_test::linesOf(disk_test::readFile(work / "apt.log"));
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_NE((calls[1] + " ").find(" git "), std::string::npos) << calls[1];
  EXPECT_NE((calls[1] + " ").find(" socat "), std::string::npos) << calls[1];
}

// --bench installs every tool docs/benchmarks.md runs: each tool below that the document
// names is in the install, by its package.
TEST_F(InstallDeps, TheBenchmarksGetTheToolsTheirDocumentUses) {
  script("sudo", "exec \"$@\"");
  std::vector<std::string> bench = {ORLENTA_SOURCE_DIR "/scripts/install-deps", "--bench"};
  const ProcessRun r = runProcess(bench, {"PATH=" + bin.string()}, work);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string install =
      disk_test::linesOf(disk_test::readFile(work / "apt.log")).back() + " ";
  const std::string document = disk_test::readFile(ORLENTA_SOURCE_DIR "/docs/benchmarks.md");
  struct Tool {
    const char* name;  // as the document writes it
    const char* package;
  };
  const Tool tools[] = {{"ccache", "ccache"},
                        {"hyperfine", "hyperfine"},
                        {"strace", "strace"},
                        {"perf record", "linux-perf"},
                        {"valgrind", "valgrind"},
                        {"/usr/bin/time", "time"},
                        {"Google Benchmark", "libbenchmark-dev"}};
  for (const Tool& t : tools) {
    if (document.find(t.name) == std::string::npos) continue;
    EXPECT_NE(install.find(std::string(" ") + t.package + " "), std::string::npos)
        << t.name << " is used in docs/benchmarks.md, " << t.package << " not installed:\n"
        << install;
  }
}

// Without root and without sudo it once failed with "sudo: command not found".
TEST_F(InstallDeps, WithoutRootOrSudoSaysWhatToRun) {
  std::vector<std::string> asUser;
  if (::geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) ORLENTA_SKIP_OUTSIDE_CI("running as root without setpriv");
    asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    ::chmod(work.c_str(), 0755);
  }
  const ProcessRun r = installDeps(asUser);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("neither root nor sudo"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("apt-get -o DPkg::Lock::Timeout=600 update && apt-get -o "
                       "DPkg::Lock::Timeout=600 install -y --no-install-recommends cmake "),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(work / "apt.log")) << "apt-get ran";
}

}  // namespace
}  // namespace orlenta::process_test
