// orlenta-panel through its whole life as a process: stopped by a signal, started on a Qt
// platform that cannot start, asked for its help, run by scripts/run-panel without a display.
// Skipped where the application was not built (a build without Qt).

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"
#include "runtime/files/disk_files.h"
#include "runtime/variables/variable_store.h"
#include "tests/panel_process.h"

namespace {

namespace fs = std::filesystem;
using namespace orlenta::process_test;
using orlenta::disk_test::readFile;
using orlenta::disk_test::writeFile;

class PanelLifecycle : public ProcessTest {
 protected:
  // What the panel left in its temporary folder (the work folder), but the test's own files
  // and the user's runtime folder.
  std::vector<std::string> leftBehind() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work)) {
      const std::string name = entry.path().filename().string();
      if (name == runtimeFolderName() && entry.is_directory() && !entry.is_symlink()) continue;
      if (name != "out.txt" && name != "err.txt" && name != "shots") names.push_back(name);
    }
    return names;
  }
};

// The sample panel folder copied into the work folder, for a panel that runs on it in place.
class PanelInPlace : public PanelLifecycle {
 protected:
  void SetUp() override {
    PanelLifecycle::SetUp();
    if (IsSkipped()) return;
    panel = work / "panel";
    fs::copy(ORLENTA_SOURCE_DIR "/panel", panel, fs::copy_options::recursive);
  }
  // The last save and the fold: the level that --level 1 set stands in Variables.txt, and the
  // journal is empty.
  // The last change is durable: in the variable file or in the journal beside it (a journal
  // as short as this one is not folded at the stop).
  void expectSaved() const {
    orlenta::runtime::DiskFiles disk;
    const auto stored =
        orlenta::runtime::storedVariables(disk, (panel / "Parameter/Variables.txt").string());
    EXPECT_EQ(orlenta::toInteger(stored.at("Ch-1.intern<.passwort>")), 1);
  }
  std::vector<std::string> inPlace() const { return {"--panel", panel.string(), "--level", "1"}; }
  fs::path panel;
};

struct StopCase {
  const char* name;
  int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class StopSignal : public PanelInPlace, public testing::WithParamInterface<StopCase> {};

// systemd stops a service with SIGTERM, a terminal with SIGINT, a closed terminal with SIGHUP:
// the panel saves the last changes and ends with status 0.
TEST_P(StopSignal, EndsThePanelWithTheLastSave) {
  RunningPanel running(inPlace(), {}, work);
  const bool started = running.waitFor(kRunningInPlace);
  if (started) running.signal(GetParam().signal);
  const ProcessRun r = running.end();
  ASSERT_TRUE(started) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("stopped by signal " + std::to_string(GetParam().signal)), std::string::npos)
      << r.err;
  expectSaved();
  EXPECT_EQ(leftBehind(), std::vector<std::string>{"panel"});
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         testing::Values(StopCase{"SIGTERM", SIGTERM}, StopCase{"SIGINT", SIGINT},
                                         StopCase{"SIGHUP", SIGHUP}),
                         orlenta::table_test::rowName);

// A stop in the first moments of the start, before Qt runs, ends the panel as cleanly as a
// later one. Here it is the earliest stop of all: it waits, pending, when the panel starts.
TEST_F(PanelInPlace, AStopBeforeQtRunsEndsThePanelCleanly) {
  RunningPanel running(inPlace(), {}, work, [] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, nullptr);
    ::raise(SIGTERM);
  });
  const ProcessRun r = running.end();
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("stopped by signal 15"), std::string::npos) << r.err;
  expectSaved();
}

// A stop while Qt is still starting, here while it waits for an X server on loopback that
// takes the connection and never answers, waits for the start instead of killing the panel
// midway: the start then fails as it would have (status 75), no signal ends it.
TEST_F(PanelInPlace, AStopWhileQtStartsWaitsForTheStart) {
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  const int port = ntohs(address.sin_port);
  ASSERT_GT(port, 6000) << "the display number is the port less 6000";
  RunningPanel running({"--panel", panel.string(), "--level", "1", "--platform", "xcb"},
                       {"DISPLAY=127.0.0.1:" + std::to_string(port - 6000),
                        "XAUTHORITY=" + (work / "none").string(), "WAYLAND_DISPLAY"},
                       work);
  // Taken once Qt's X11 plugin connects: the panel is inside Qt's start now.
  const int connection = ::accept(listener, nullptr, nullptr);
  running.signal(SIGTERM);
  ::close(connection);
  ::close(listener);
  const ProcessRun r = running.end();
  ASSERT_GE(connection, 0);
  EXPECT_EQ(r.status, 75) << "-1: killed by the stop\n" << r.err;
}

TEST_F(PanelLifecycle, AStopRemovesTheCopyOfTheSamplePanelFolder) {
  RunningPanel running({"--level", "3"}, {}, work);
  const std::string marker = " (removed at exit)";
  const bool started = running.waitFor(marker);
  if (started) running.signal(SIGTERM);
  const ProcessRun r = running.end();
  ASSERT_TRUE(started) << r.err;
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string head = "running on a copy of the sample panel folder: ";
  const size_t at = r.err.find(head) + head.size();
  const fs::path copy = r.err.substr(at, r.err.find(marker) - at);
  EXPECT_FALSE(fs::exists(copy)) << copy;
  EXPECT_EQ(leftBehind(), std::vector<std::string>()) << r.err;
}

// Without XDG_RUNTIME_DIR (a service, sudo) every run uses the user's one runtime folder
// again: a panel killed outright leaves no new folder behind, however often it happens.
TEST_F(PanelInPlace, KilledPanelsLeaveNoNewRuntimeFolder) {
  for (int run = 0; run < 2; ++run) {
    RunningPanel running(inPlace(), {"XDG_RUNTIME_DIR"}, work);
    ASSERT_TRUE(running.waitFor(kRunningInPlace)) << running.err();
    running.signal(SIGKILL);
    EXPECT_EQ(running.end().status, -1);
  }
  std::vector<std::string> runtimeFolders;
  for (const auto& entry : fs::directory_iterator(work))
    if (entry.path().filename().string().starts_with("orlenta-runtime-"))
      runtimeFolders.push_back(entry.path().filename().string());
  EXPECT_EQ(runtimeFolders, std::vector<std::string>{runtimeFolderName()});
  struct stat st {};
  ASSERT_EQ(::lstat((work / runtimeFolderName()).c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
}

// A runtime folder of that name that is not the user's own is never used: another user could
// read or plant Qt's sockets there. The run takes a private folder instead, removed at exit.
TEST_F(PanelLifecycle, ARuntimeFolderThatIsNotOursAloneIsNotUsed) {
  const fs::path planted = work / runtimeFolderName();
  const fs::path elsewhere = work / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, planted);
  const ProcessRun r =
      runPanel({"--screenshot", (work / "shot.png").string()}, {"XDG_RUNTIME_DIR"}, work);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("runtime directory"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_TRUE(fs::is_empty(elsewhere));
  fs::remove(work / "shot.png");
  fs::remove(planted);
  fs::remove(elsewhere);
  EXPECT_EQ(leftBehind(), std::vector<std::string>());
}

struct PlatformCase {
  const char* name;
  std::vector<std::string> arguments;
  Environment env;
  int status;
  const char* device;  // a device whose presence would let the platform start, or ""
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
  *os << c.name;
}

class BrokenPlatform : public PanelLifecycle, public testing::WithParamInterface<PlatformCase> {};

// Qt aborts (status 134) when its platform cannot start; the panel says what is wrong and
// what to do instead, and leaves nothing behind. A platform Qt does not know is an unusable
// option (status 2); a known one whose device or display server is missing may start later
// (status 75, which a service retries).
TEST_P(BrokenPlatform, SaysWhatToDoAndEndsWithItsStatus) {
  const PlatformCase& c = GetParam();
  if (*c.device != '\0' && fs::exists(c.device)) GTEST_SKIP() << c.device << " is here";
  const ProcessRun r = runPanel(c.arguments, c.env, work);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find("cannot start"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--platform linuxfb"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--screenshot FILE.png"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("exit status 75") != std::string::npos, c.status == 75) << r.err;
  EXPECT_EQ(leftBehind(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, BrokenPlatform,
    testing::Values(PlatformCase{"unknown", {"--platform", "foo"}, {}, 2, ""},
                    PlatformCase{"xcb_without_display",
                                 {"--platform", "xcb"},
                                 {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"},
                                 75,
                                 ""},
                    // Qt's linuxfb plugin keeps its input devices when the screen fails.
                    PlatformCase{"linuxfb_without_framebuffer",
                                 {"--platform", "linuxfb:fb=/nonexistent/fb0"},
                                 {"ASAN_OPTIONS=detect_leaks=0"},
                                 75,
                                 ""},
                    PlatformCase{"linuxfb_without_fb0",
                                 {"--platform", "linuxfb"},
                                 {"ASAN_OPTIONS=detect_leaks=0"},
                                 75,
                                 "/dev/fb0"},
                    // Qt's eglfs gives up with "Could not find DRM device!", a fatal message.
                    PlatformCase{
                        "eglfs_without_drm_device", {"--platform", "eglfs"}, {}, 75, "/dev/dri"}),
    orlenta::table_test::rowName);

// A folder that is not there is the first thing said, with status 2, before any platform could
// say that its device is missing (status 75, which a service would retry for ever).
class MissingFolderOnPlatform : public PanelLifecycle,
                                public testing::WithParamInterface<PlatformCase> {};

TEST_P(MissingFolderOnPlatform, IsNamedFirst) {
  const PlatformCase& c = GetParam();
  std::vector<std::string> arguments = c.arguments;
  const fs::path missing = work / "missing";
  arguments.insert(arguments.end(), {"--panel", missing.string(), "--level", "1"});
  const ProcessRun r = runPanel(arguments, c.env, work);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(r.err.starts_with("orlenta-panel: Panel folder not found: " + missing.string()))
      << r.err;
  EXPECT_EQ(r.err.find("cannot start"), std::string::npos) << r.err;
  EXPECT_EQ(leftBehind(), std::vector<std::string>());
}

const Environment kNoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM",
                                "ASAN_OPTIONS=detect_leaks=0"};

INSTANTIATE_TEST_SUITE_P(
    Platforms, MissingFolderOnPlatform,
    testing::Values(PlatformCase{"offscreen", {"--platform", "offscreen"}, {}, 2, ""},
                    PlatformCase{"no_display", {}, kNoDisplay, 2, ""},
                    PlatformCase{"unknown", {"--platform", "foo"}, {}, 2, ""},
                    PlatformCase{"xcb", {"--platform", "xcb"}, kNoDisplay, 2, ""},
                    PlatformCase{"linuxfb", {"--platform", "linuxfb"}, kNoDisplay, 2, ""},
                    PlatformCase{"eglfs", {"--platform", "eglfs"}, kNoDisplay, 2, ""}),
    orlenta::table_test::rowName);

TEST_F(PanelLifecycle, HelpNamesTheProgramAndHelpAllAddsQtsOptions) {
  const ProcessRun help = runPanel({"--help"}, {}, work);
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_TRUE(help.out.starts_with("Usage: orlenta-panel [options]\n")) << help.out;
  const ProcessRun all = runPanel({"--help-all"}, {}, work);
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_TRUE(all.out.starts_with("Usage: orlenta-panel [options]\n")) << all.out;
  for (const char* option :
       {"--journal", "--help-all", "--qwindowgeometry <geometry>", "--reverse"})
    EXPECT_NE(all.out.find(option), std::string::npos) << option << "\n" << all.out;
  EXPECT_EQ(all.err, "");
}

// Services and sudo run without XDG_RUNTIME_DIR; Qt warned about it on every run.
TEST_F(PanelLifecycle, NoWarningWithoutARuntimeFolderAndNothingLeftBehind) {
  const ProcessRun r =
      runPanel({"--screenshot", (work / "shot.png").string()}, {"XDG_RUNTIME_DIR"}, work);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("XDG_RUNTIME_DIR"), std::string::npos) << r.err;
  fs::remove(work / "shot.png");
  EXPECT_EQ(leftBehind(), std::vector<std::string>());
}

// The options of `--help`, each with its value's name ("--panel <DIR>").
std::set<std::string> helpOptions(const std::string& help) {
  std::set<std::string> options;
  const std::regex option(R"(^  (?:-\S, )?(--[a-z-]+)( <[^>]+>)?)");
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, option)) options.insert(m[1].str() + m[2].str());
  }
  return options;
}

// The same from the man page's entries (".BI \-\-panel " DIR"").
std::set<std::string> manOptions(const std::string& page) {
  std::set<std::string> options;
  const std::regex entry(R"re(^\.B[IR]? (?:\\-\S ", " )?((?:\\-){2}[a-z\\-]+)(?: " ([^"]+)")?)re");
  std::istringstream lines(page);
  bool item = false;
  for (std::string line; std::getline(lines, line); item = line == ".TP") {
    std::smatch m;
    if (!item || !std::regex_search(line, m, entry)) continue;
    const std::string name = std::regex_replace(m[1].str(), std::regex(R"(\\-)"), "-");
    options.insert(m[2].matched ? name + " <" + m[2].str() + ">" : name);
  }
  return options;
}

TEST_F(PanelLifecycle, TheManPageListsTheOptionsOfHelp) {
  const ProcessRun help = runPanel({"--help"}, {}, work);
  ASSERT_EQ(help.status, 0);
  const std::set<std::string> fromHelp = helpOptions(help.out);
  EXPECT_TRUE(fromHelp.contains("--panel <DIR>") && fromHelp.contains("--journal")) << help.out;
  EXPECT_EQ(manOptions(readFile(ORLENTA_SOURCE_DIR "/docs/orlenta-panel.1")), fromHelp);
}

// Every field the code that sends to the system journal names is one the man page explains.
TEST(ManPage, ListsEveryJournalField) {
  const std::string page = readFile(ORLENTA_SOURCE_DIR "/docs/orlenta-panel.1");
  const std::string sender = readFile(ORLENTA_SOURCE_DIR "/src/runtime/reports/system_journal.cpp");
  std::set<std::string> sent;
  const std::regex field(R"re("(ORLENTA_[A-Z_]+)")re");
  for (std::sregex_iterator it(sender.begin(), sender.end(), field), end; it != end; ++it)
    sent.insert((*it)[1].str());
  EXPECT_GE(sent.size(), 17u) << "the fields are no longer named where the test looks";
  for (const std::string& name : sent)
    EXPECT_NE(page.find(name), std::string::npos) << name << " is missing from the man page";
}

struct RunPanelCase {
  const char* name;
  std::vector<std::string> arguments;
  int status;
  const char* output;  // on standard output or standard error
  bool claimsScreens;
};

void PrintTo(const RunPanelCase& c, std::ostream* os) {
  *os << c.name;
}

class RunPanelScript : public PanelLifecycle, public testing::WithParamInterface<RunPanelCase> {};

// scripts/run-panel without a display: what goes wrong reaches the user, options that show
// nothing go straight to the panel, and only the pictures of this run are named.
TEST_P(RunPanelScript, WithoutADisplay) {
  const RunPanelCase& c = GetParam();
  const fs::path shots = work / "shots";
  fs::create_directories(shots);
  writeFile(shots / "panel-800.png", "a picture of an earlier run");
  std::vector<std::string> command = {"/bin/bash", ORLENTA_SOURCE_DIR "/scripts/run-panel"};
  command.insert(command.end(), c.arguments.begin(), c.arguments.end());
  const ProcessRun r = runProcess(
      command,
      {"ORLENTA_PANEL_BINARY=" + application().string(), "ORLENTA_SCREENSHOTS=" + shots.string(),
       "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
      work);
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(c.output), std::string::npos) << r.out << r.err;
  EXPECT_EQ(r.out.find("No display here") != std::string::npos, c.claimsScreens) << r.out;
  for (const char* resolution : {"800", "1024", "1280"}) {
    const fs::path file = shots / ("panel-" + std::string(resolution) + ".png");
    EXPECT_EQ(fs::exists(file) && readFile(file).starts_with("\x89PNG"), c.claimsScreens) << file;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunPanelScript,
    testing::Values(
        RunPanelCase{"renders", {}, 0, "(panel-800.png panel-1024.png panel-1280.png)", true},
        RunPanelCase{"bad_level", {"--level", "9"}, 2, "--level takes 0 to 5", false},
        RunPanelCase{"bad_host", {"--host", "tv"}, 2, "--host takes memory or qt", false},
        RunPanelCase{"missing_panel", {"--panel", "/nonexistent/panel"}, 2, "/nonexistent", false},
        RunPanelCase{"check", {"--check"}, 0, "checks clean", false},
        RunPanelCase{"help", {"--help"}, 0, "Usage: orlenta-panel", false}),
    orlenta::table_test::rowName);

}  // namespace
