// orlenta-panel's command line as a process: a folder given without --panel, a panel folder
// the user may not read, a language the folder has no file for. Each is refused with status 2
// and the real cause, before anything is checked, shown or written. And the previews (a
// screenshot, a contact sheet, scripts/run-panel without a display), which leave the folder
// they render as it was.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"
#include "base/variable_names.h"
#include "runtime/files/disk_files.h"
#include "runtime/variables/variable_store.h"
#include "tests/panel_process.h"
#include "tests/skip_outside_ci.h"

namespace orlenta::process_test {
namespace {

class CommandLine : public PanelCopyTest {};

// "--check DIR" once checked the sample folder and printed "checks clean".
TEST_F(CommandLine, AFolderWithoutPanelIsRefused) {
  const std::string dir = panel.string();
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"--check", dir}, {"--audit", dir}, {dir}, {"--panel", dir, "--check", "extra"}}) {
    const ProcessRun r = runPanel(arguments, {}, work);
    const std::string stray = arguments.back();
    EXPECT_EQ(r.status, 2) << arguments.front() << "\n" << r.err;
    EXPECT_NE(r.err.find("did you mean --panel " + stray + "?"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("checks clean"), std::string::npos) << r.err;
  }
}

// A folder the user may not read once ran "without a lock" and then named a Modbus.ini that is
// not there.
TEST_F(CommandLine, AnUnreadableFolderIsNamedAsTheCause) {
  const bool root = ::geteuid() == 0;
  if (root && !fs::exists("/usr/bin/setpriv"))
    ORLENTA_SKIP_OUTSIDE_CI(
        "running as root, which reads any folder, and setpriv to drop it is missing");
  // The user nobody, for whom the folder's modes count; the work folder is theirs to write.
  disk_test::writeFile(work / "session.txt", "start\n");
  std::vector<std::string> asUser;
  if (root) {
    asUser = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const auto& e : fs::recursive_directory_iterator(work))
      ASSERT_EQ(::lchown(e.path().c_str(), 65534, 65534), 0) << e.path();
    ASSERT_EQ(::lchown(work.c_str(), 65534, 65534), 0);
  }
  ::chmod(panel.c_str(), 0);
  for (const auto& mode :
       std::vector<std::vector<std::string>>{{"--screenshot", (work / "shot.png").string()},
                                             {"--check"},
                                             {"--audit"},
                                             {"--script", (work / "session.txt").string()}}) {
    std::vector<std::string> command = asUser;
    command.push_back(application().string());
    command.insert(command.end(), {"--panel", panel.string()});
    command.insert(command.end(), mode.begin(), mode.end());
    const ProcessRun r = runProcess(command, {"QT_QPA_PLATFORM=offscreen"}, work);
    EXPECT_EQ(r.status, 2) << mode.front() << "\n" << r.out << r.err;
    const std::string said = r.out + r.err;
    for (const std::string& part :
         {panel.string(), std::string("annot be read"), std::string("Permission denied")})
      EXPECT_NE(said.find(part), std::string::npos) << mode.front() << "\n" << said;
    EXPECT_EQ(r.err.find("Modbus.ini"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("without a lock"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(work / "shot.png"));
  ::chmod(panel.c_str(), 0700);
}

// A language without its file once showed a screen of raw text keys with status 0.
TEST_F(CommandLine, ALanguageWithoutItsFileIsAnErrorOfTheOption) {
  fs::remove(panel / "Language/en.ini");
  const ProcessRun r = runPanel(
      {"--panel", panel.string(), "--language", "en", "--screenshot", (work / "shot.png").string()},
      {}, work);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("--language en: the panel folder has no language file Language/en.ini"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(work / "shot.png"));
  const ProcessRun present = runPanel(
      {"--panel", panel.string(), "--language", "ar", "--screenshot", (work / "shot.png").string()},
      {}, work);
  EXPECT_EQ(present.status, 0) << present.err;
}

// Every file below the folder with its mode and contents.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const auto mode = static_cast<unsigned>(e.symlink_status().permissions());
    out[e.path().lexically_relative(folder).string()] =
        std::to_string(mode) + (e.is_regular_file() ? ":" + disk_test::readFile(e.path()) : "");
  }
  return out;
}

// The names of the files that differ between two snapshots, or stand in one only.
std::vector<std::string> changedFiles(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  std::vector<std::string> changed;
  for (const auto& [name, entry] : after)
    if (!before.contains(name) || before.at(name) != entry) changed.push_back(name);
  for (const auto& [name, entry] : before)
    if (!after.contains(name)) changed.push_back(name);
  return changed;
}

// What stands in the work folder (the test's TMPDIR) besides the user's runtime folder.
std::vector<std::string> entriesOf(const fs::path& work) {
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(work))
    if (e.path().filename() != runtimeFolderName()) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  return left;
}

// Without a display scripts/run-panel renders at every resolution; it once wrote each one
// into the folder it was given (1024 became 1280), unaudited.
TEST_F(CommandLine, RunPanelWithoutADisplayRendersACopyOfTheFolder) {
  const auto before = snapshot(panel);
  const ProcessRun r = runProcess({"/usr/bin/env", "bash", ORLENTA_SOURCE_DIR "/scripts/run-panel",
                                   "--panel", panel.string(), "--level", "3"},
                                  {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                   "ORLENTA_PANEL_BINARY=" + application().string(),
                                   "ORLENTA_SCREENSHOTS=" + (work / "shots").string()},
                                  work);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* resolution : {"800", "1024", "1280"})
    EXPECT_GT(fs::file_size(work / "shots" / ("panel-" + std::string(resolution) + ".png")), 0u);
  EXPECT_EQ(changedFiles(before, snapshot(panel)), std::vector<std::string>{})
      << "the folder was written";
  EXPECT_EQ(entriesOf(work), (std::vector<std::string>{"err.txt", "out.txt", "panel", "shots"}))
      << "the copy stays behind";
}

// Every start once audited "Ch-1.intern<.ocxname>: (none) -> "Orlenta"", a save credited to
// the operator, while --level was not audited at all. What the application sets at start, its
// options and the control's name, is saved and never audited.
TEST_F(CommandLine, WhatTheApplicationSetsAtStartIsSavedAndNotAudited) {
  RunningPanel running({"--panel", panel.string(), "--level", "1", "--machine", "2"}, {}, work);
  ASSERT_TRUE(running.waitFor(kRunningInPlace)) << running.err();
  running.signal(SIGTERM);
  const ProcessRun r = running.end();
  EXPECT_EQ(r.status, 0) << r.err;
  runtime::DiskFiles disk;
  const runtime::VariableMap saved =
      runtime::storedVariables(disk, (panel / "Parameter/Variables.txt").string());
  EXPECT_EQ(saved.at(vars::kOcxName), Variant("Orlenta"));
  EXPECT_EQ(saved.at(vars::kPasswortStufe), Variant(int16_t{1}));
  EXPECT_EQ(disk_test::readFile(panel / "Log/Audit.log"), "");
}

struct PreviewCase {
  const char* name;
  std::vector<std::string> arguments;  // after --panel DIR; "PNG" stands for the picture's file
  bool throughRunPanel;
  const char* written;  // what the end says
  unsigned width, height;
};

void PrintTo(const PreviewCase& c, std::ostream* os) {
  *os << c.name;
}

class Preview : public PanelCopyTest, public testing::WithParamInterface<PreviewCase> {};

// The width and height a PNG file's header gives.
std::pair<unsigned, unsigned> pngSize(const std::string& png) {
  auto at = [&](size_t i) {
    unsigned v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<unsigned char>(png[i + k]);
    return v;
  };
  return png.size() >= 24 && png.starts_with("\x89PNG") ? std::pair{at(16), at(20)}
                                                        : std::pair{0u, 0u};
}

// A preview once wrote its options (--machine 2 --resolution 800) and the start's own writes
// into the folder's variables, journal and audit. Now nothing of the folder changes and no
// copy stays behind. The contact sheet holds the three machines of the sample folder in its
// three languages and the keypad in each, every row at 1280, 1024 and 800 pixels, each screen
// at half size under a label: 16 + (640 + 16) + (512 + 16) + (400 + 16) wide, twelve rows of
// 28 + 512 + 16 below a gap of 16.
TEST_P(Preview, LeavesTheFolderAsItIs) {
  const PreviewCase& c = GetParam();
  const fs::path png = work / "shots/preview.png";
  fs::create_directories(png.parent_path());
  std::vector<std::string> command;
  if (c.throughRunPanel)
    command = {"/usr/bin/env", "bash", ORLENTA_SOURCE_DIR "/scripts/run-panel"};
  else
    command = {application().string()};
  command.insert(command.end(), {"--panel", panel.string()});
  for (const std::string& a : c.arguments) command.push_back(a == "PNG" ? png.string() : a);
  const auto before = snapshot(panel);
  const ProcessRun r = runProcess(command,
                                  {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                   "ORLENTA_PANEL_BINARY=" + application().string()},
                                  work);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(std::string(c.written) + " written to " + png.string()), std::string::npos)
      << r.err;
  EXPECT_EQ(pngSize(disk_test::readFile(png)), std::pair(c.width, c.height));
  EXPECT_EQ(changedFiles(before, snapshot(panel)), std::vector<std::string>{})
      << "the folder was written";
  EXPECT_EQ(entriesOf(work), (std::vector<std::string>{"err.txt", "out.txt", "panel", "shots"}))
      << "the copy stays behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Preview,
    testing::Values(
        PreviewCase{"screenshot",
                    {"--screenshot", "PNG", "--machine", "2", "--resolution", "800", "--level", "1",
                     "--language", "en"},
                    false,
                    "screen",
                    800,
                    600},
        PreviewCase{
            "screenshot_of_the_keypad",
            {"--screenshot", "PNG", "--keypad", "--entry", "2", "--level", "5", "--permit", "yes"},
            false,
            "screen",
            1280,
            1024},
        PreviewCase{
            "contact_sheet", {"--contact-sheet", "PNG"}, false, "contact sheet", 1616, 6688},
        PreviewCase{"contact_sheet_through_run_panel",
                    {"--contact-sheet", "PNG", "--level", "2"},
                    true,
                    "contact sheet",
                    1616,
                    6688}),
    table_test::rowName);

}  // namespace
}  // namespace orlenta::process_test
