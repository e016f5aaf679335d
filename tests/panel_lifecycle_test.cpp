// orlenta-panel through its whole life as a process: stopped by a signal, started on a Qt
// platform that cannot start, asked for its help, run by scripts/run-panel without a display.
// Skipped where the application was not built (a build without Qt).

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "runtime/tests/test_folders.h"
#include "tests/panel_process.h"

namespace {

namespace fs = std::filesystem;
using namespace orlenta::process_test;
using orlenta::disk_test::readFile;
using orlenta::disk_test::writeFile;

class PanelLifecycle : public ProcessTest {
 protected:
  // What the panel left in its temporary folder (the work folder), but the test's own files.
  std::vector<std::string> leftBehind() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work)) {
      const std::string name = entry.path().filename().string();
      if (name != "out.txt" && name != "err.txt" && name != "shots") names.push_back(name);
    }
    return names;
  }
};

// The child's standard error, read as it comes.
struct ErrorPipe {
  int fd;
  std::string text;
  // False when the pipe ended first; an empty marker reads to the end.
  bool readUntil(const std::string& marker) {
    char buffer[4096];
    while (marker.empty() || text.find(marker) == std::string::npos) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      text.append(buffer, static_cast<size_t>(n));
    }
    return true;
  }
};

struct StopCase {
  const char* name;
  int signal;
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class StopSignal : public PanelLifecycle, public testing::WithParamInterface<StopCase> {};

// systemd stops a service with SIGTERM, a terminal with SIGINT: the panel ends with status 0
// and removes its copy of the sample panel folder.
TEST_P(StopSignal, EndsThePanelCleanlyAndRemovesTheCopy) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const pid_t child = fork();
  if (child == 0) {
    ::close(ends[0]);
    ::dup2(ends[1], STDERR_FILENO);
    if (!freopen((work / "out.txt").c_str(), "w", stdout)) _exit(99);
    execute({application().string(), "--level", "3"}, {"QT_QPA_PLATFORM=offscreen"}, work);
  }
  ::close(ends[1]);
  ErrorPipe err{ends[0], ""};
  const std::string marker = " (removed at exit)";
  const bool running = err.readUntil(marker);
  if (running) ::kill(child, GetParam().signal);
  err.readUntil("");
  ::close(ends[0]);
  const ProcessRun r = waitFor(child, work / "out.txt", work / "out.txt");
  ASSERT_TRUE(running) << err.text;
  EXPECT_EQ(r.status, 0) << err.text;
  const std::string head = "running on a copy of the sample panel folder: ";
  const size_t at = err.text.find(head) + head.size();
  const fs::path copy = err.text.substr(at, err.text.find(marker) - at);
  EXPECT_FALSE(fs::exists(copy)) << copy;
  EXPECT_EQ(leftBehind(), std::vector<std::string>()) << err.text;
  EXPECT_NE(err.text.find("stopped by signal " + std::to_string(GetParam().signal)),
            std::string::npos)
      << err.text;
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignal,
                         testing::Values(StopCase{"SIGTERM", SIGTERM}, StopCase{"SIGINT", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlatformCase {
  const char* name;
  std::vector<std::string> arguments;
  Environment env;
};

void PrintTo(const PlatformCase& c, std::ostream* os) {
  *os << c.name;
}

class BrokenPlatform : public PanelLifecycle, public testing::WithParamInterface<PlatformCase> {};

// Qt aborts (status 134) when its platform cannot start; the panel says what is wrong and
// what to do instead, ends with status 2 and leaves nothing behind.
TEST_P(BrokenPlatform, SaysWhatToDoAndEndsWithStatus2) {
  const PlatformCase& c = GetParam();
  const ProcessRun r = runPanel(c.arguments, c.env, work);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("cannot start"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--platform linuxfb"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("--screenshot FILE.png"), std::string::npos) << r.err;
  EXPECT_EQ(leftBehind(), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(
    Platforms, BrokenPlatform,
    testing::Values(PlatformCase{"unknown", {"--platform", "foo"}, {}},
                    PlatformCase{"xcb_without_display",
                                 {"--platform", "xcb"},
                                 {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY"}},
                    // Qt's linuxfb plugin keeps its input devices when the screen fails.
                    PlatformCase{"linuxfb_without_framebuffer",
                                 {"--platform", "linuxfb:fb=/nonexistent/fb0"},
                                 {"ASAN_OPTIONS=detect_leaks=0"}}),
    [](const auto& info) { return std::string(info.param.name); });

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
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
