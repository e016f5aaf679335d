// The Qt host as the panel builder runs it: `orlenta-panel --script` as a process of its own,
// on a copy of the sample panel folder. Two canary passwords must stay out of its standard
// error, its error log and every dump but Program.ini's, also when failures are reported; picture
// files that are empty, truncated or no pictures at all must each give the operator's message and
// nothing worse. Skipped where the application was not built (a build without Qt).

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "base/tests/test_folders.h"
#include "tests/panel_process.h"
#include "tests/panel_session.h"

namespace {

namespace fs = std::filesystem;

using orlenta::proof::kTypedCanary;
using orlenta::proof::kVariableCanary;

using orlenta::disk_test::readFile;
using orlenta::disk_test::writeFile;
using orlenta::process_test::application;
using orlenta::process_test::Environment;
using orlenta::process_test::measuredMemory;
using orlenta::process_test::ProcessRun;

// Runs a script on a panel folder.
ProcessRun runScript(const fs::path& panel, const std::string& script, const fs::path& work,
                     Environment env = {}) {
  writeFile(work / "session.txt", script);
  return orlenta::process_test::runPanel(
      {"--panel", panel.string(), "--script", (work / "session.txt").string()}, std::move(env),
      work);
}

using PanelProcess = orlenta::process_test::PanelCopyTest;

TEST_F(PanelProcess, PasswordsStayOutOfOutputErrorsLogAndDumps) {
  const std::string script =
      "set parameter<.pass_4> = \"" + kVariableCanary +
      "\"\n"
      "set Ch-1.intern<.passwort> = 5\n"
      "permit yes\n"
      "fail GetValue parameter<.pass_1>\n"
      "start\nshow\n"
      "touch PasswortAusgabe 5\n"
      "type \"" +
      kTypedCanary +
      "\"\n"
      "press Enter\n"
      "fail SetValue parameter<.pass_2>\n"
      "touch Tastatur 1\ntouch Fußzeile 10\n"
      "touch PasswortAusgabe 4\npress End\npress Backspace\ntype \"x\"\npress Enter\n"
      "fail SetValue parameter<.pass_4>\n"
      "touch Fußzeile 10\n"
      "dump state\ndump input\ndump reports\ndump messages\ndump footer\ndump surface\n"
      "dump element PasswortAusgabe 5\ndump element PasswortAusgabe 4\n"
      "screenshot " +
      (work / "shot.png").string() +
      "\nterminate\n"
      "dump file Log\\ErrMessages.log\n"
      "dump file Parameter\\Program.ini\n";
  const ProcessRun r = runScript(panel, script, work);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string programIni, log;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("{\"file\":\"Parameter\\\\Program.ini\"")) {
      programIni = line;
      continue;
    }
    if (line.starts_with("{\"file\":\"Log")) log = line;
    for (const std::string& canary : {kTypedCanary, kVariableCanary})
      EXPECT_EQ(line.find(canary), std::string::npos) << canary << " reached a dump: " << line;
  }
  // The session did what it should: reports were made and logged, both passwords saved.
  EXPECT_NE(r.out.find("###WerteSchreiben"), std::string::npos) << r.out;
  EXPECT_NE(log.find("###WerteLesen"), std::string::npos) << r.out;
  EXPECT_NE(programIni.find(kTypedCanary), std::string::npos) << programIni;
  EXPECT_NE(programIni.find(kVariableCanary.substr(0, kVariableCanary.size() - 1) + "x"),
            std::string::npos)
      << programIni;
  for (const std::string& canary : {kTypedCanary, kVariableCanary})
    EXPECT_EQ(r.err.find(canary), std::string::npos) << canary << " reached standard error";
}

// A failed expectation says what it expected and what it found; a password in either is
// masked, one star a character, as the input line shows it. Standard error ends up in logs.
TEST_F(PanelProcess, AFailedExpectationShowsPasswordsMasked) {
  const std::string stars(kVariableCanary.size(), '*');
  const std::string typedStars(kTypedCanary.size(), '*');
  const std::string script = "set parameter<.pass_4> = \"" + kVariableCanary +
                             "\"\n"
                             "expect var parameter<.pass_4> value = \"" +
                             kTypedCanary +
                             "\"\n"
                             "expect vars vars.parameter<.pass_4> = {\"type\": 8, \"value\": \"" +
                             kTypedCanary +
                             "\"}\n"
                             "expect vars vars = {}\n"
                             "expect var parameter<.pass_4> none = \"" +
                             kTypedCanary +
                             "\"\n"
                             "permit yes\nset Ch-1.intern<.passwort> = 5\nstart\nshow\ntouch "
                             "Tastatur 1\ntouch Fußzeile 10\n"
                             "expect file \"Parameter\\Program.ini\" text = \"\"\n"
                             // Other values stay as they are.
                             "expect var Ch-1.intern<.passwort> value = 4\n";
  const ProcessRun r = runScript(panel, script, work);
  EXPECT_EQ(r.status, 1) << r.err;
  for (const std::string& canary : {kTypedCanary, kVariableCanary})
    EXPECT_EQ(r.err.find(canary), std::string::npos) << canary << " reached standard error\n"
                                                     << r.err;
  for (const std::string& said : std::vector<std::string>{
           "line 2: expect var parameter<.pass_4> value: expected \"" + typedStars +
               "\", actual \"" + stars + "\"\n",
           "line 3: expect vars vars.parameter<.pass_4>: expected {\"type\":8,\"value\":\"" +
               typedStars + "\"}, actual {\"type\":8,\"value\":\"" + stars + "\"}\n",
           "\"parameter<.pass_4>\":{\"type\":8,\"value\":\"" + stars + "\"}",
           "\"Ch-1.intern<.sprache>\":{\"type\":8,\"value\":\"de\"}",
           "line 5: expect var parameter<.pass_4> none: expected \"" + typedStars +
               "\", actual (no such field)\n",
           std::string(
               "line 12: expect file Parameter\\Program.ini text: expected \"\", actual \"*"),
           std::string("line 13: expect var Ch-1.intern<.passwort> value: expected 4, actual 5\n")})
    EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
}

// One failing platform operation on the Qt host's own runtime services, each a row: the
// session must run to its end, and the reports must be exactly those the control makes on
// the in-memory platform for the same failure.
struct HostFault {
  const char* fail;
  std::vector<std::string> reports;  // procedures, in order
  const char* message;               // a message the operator must see, or ""
};

const HostFault kHostFaults[] = {
    {"fail GetValue parameter<.pass_1>", {"WerteLesen"}, ""},
    {"fail SetValue parameter<.pass_2>", {"WerteSchreiben"}, ""},
    // Without its full name Program.ini is never written from tables not read from it.
    {"fail ResolvePath Parameter\\Program.ini", {"OpenIni", "WerteSchreiben"}, ""},
    // The operator learns of the failed write; the next save works.
    {"fail write Parameter\\Program.ini", {"WerteSchreiben"}, "nicht gespeichert"},
    // Editing then stays forbidden: the touch shows the refusal (the language text 15000).
    {"fail QueryPermission", {"UserControl_Initialize"}, "keine Berechtigung"},
    {"fail picture Orlenta\\Bilder\\SoftKey_1280.gif", {}, "SoftKey_1280.gif' can not be loaded !"},
    {"fail footer enabled 10", {"WerteLesen"}, ""},
};

std::vector<std::string> reportedProcedures(const std::string& out) {
  std::vector<std::string> names;
  const std::string marker = "###F:0###";
  for (size_t at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1)) {
    const size_t start = at + marker.size();
    names.push_back(out.substr(start, out.find('"', start) - start));
  }
  return names;
}

TEST_F(PanelProcess, EachFailingRuntimeServiceIsReportedAsOnTheMemoryPlatform) {
  for (const HostFault& f : kHostFaults) {
    SCOPED_TRACE(f.fail);
    const std::string script = std::string("set Ch-1.intern<.passwort> = 5\npermit yes\n") +
                               f.fail +
                               "\nstart\nshow\n"
                               "touch Tastatur 1\ntouch Fußzeile 10\n"
                               "touch Tastatur 1\ntouch Fußzeile 10\n"
                               "dump reports\ndump messages\nterminate\n";
    const ProcessRun r = runScript(panel, script, work);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(reportedProcedures(r.out), f.reports) << r.out;
    if (*f.message != '\0') {
      EXPECT_NE(r.out.find(f.message), std::string::npos) << r.out;
    }
  }
}

std::string randomBytes(size_t n) {
  std::mt19937 random(7);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random());
  return s;
}

TEST_F(PanelProcess, BrokenPictureFilesGiveTheOperatorsMessageAndNothingWorse) {
  const fs::path pictures = panel / "Orlenta" / "Bilder";
  const std::string key = readFile(pictures / "Key_1280.gif");
  // A GIF header that promises a picture of 65535 x 65535 pixels.
  const std::string huge = std::string("GIF89a\xff\xff\xff\xff\xf7\x00\x00", 13) + key.substr(13);
  const std::vector<std::pair<fs::path, std::string>> broken = {
      {pictures / "Key_1280.gif", ""},
      {pictures / "SoftKey_1280.gif", key.substr(0, 20)},
      {pictures / "Schloss_1280.gif", "no picture at all\r\n"},
      {panel / "Standard" / "empty_1280.gif", randomBytes(4096)},
      {panel / "Orlenta" / "Orlenta_Schloss_1280.gif", huge},
  };
  for (const auto& [file, bytes] : broken) writeFile(file, bytes);
  const std::string script =
      "permit yes\nstart\nshow\n"
      "touch Tastatur 1\ntouch Tastatur 1\ntouch SchlüsselSchalter1 1\n"
      "dump messages\ndump reports\nterminate\n";
  const ProcessRun r = runScript(panel, script, work);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& [file, bytes] : broken) {
    const std::string name = file.filename().string();
    EXPECT_NE(r.out.find(name + "' can not be loaded !"), std::string::npos)
        << "no message for " << name << "\n"
        << r.out;
  }
  // A picture that does not load is the operator's message, never a report.
  EXPECT_EQ(r.out.find("###"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// A variable file the runtime cannot read stops the panel before anything runs; it is never
// replaced by an empty store.
TEST_F(PanelProcess, AnUnreadableVariableFileStopsThePanelAndStaysAsItWas) {
  const fs::path file = panel / "Parameter" / "Variables.txt";
  const std::string good = readFile(file);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"garbage", randomBytes(8192)},
      {"truncated in a string", good.substr(0, good.find("\"1111") + 3)},
      {"binary", std::string(1024, '\0')},
      {"an unknown type", "Frobnicate parameter<.pass_1> = 1\n"},
      {"a huge number", "Integer parameter<.aufloesung> = 99999999999999999999999\n"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    writeFile(file, bytes);
    const ProcessRun r = runScript(panel, "start\nshow\ntouch Tastatur 1\nterminate\n", work);
    EXPECT_EQ(r.status, 2) << r.err;
    // The session ran on a copy of the folder, which is kept when it fails.
    const std::string marker = "the copy is kept: ";
    const size_t at = r.err.find(marker);
    ASSERT_NE(at, std::string::npos) << r.err;
    const size_t start = at + marker.size();
    const fs::path copy = r.err.substr(start, r.err.find('\n', start) - start);
    EXPECT_EQ(readFile(copy / "Parameter" / "Variables.txt"), bytes);
    fs::remove_all(copy);
    EXPECT_EQ(r.err.find("1111"), std::string::npos) << "a value from the file was shown";
  }
}

}  // namespace

namespace {

// A panel runs for months: its memory must not grow with every event (a log of every platform
// call once grew it by about 9 KB a touch).
TEST_F(PanelProcess, MemoryDoesNotGrowWithTheNumberOfTouches) {
  auto touches = [&](int n) {
    std::string script = "permit yes\nstart\nshow\n";
    for (int i = 0; i < n; ++i) script += "touch Tastatur 1\n";
    const ProcessRun r = runScript(panel, script + "terminate\n", work, measuredMemory());
    EXPECT_EQ(r.status, 0) << r.err;
    return r.peakKb;
  };
  const long few = touches(200);
  const long many = touches(4000);
  // The log of every call once grew it by 35 MB here; allocator noise under load stays far below.
  EXPECT_LT(many - few, 16 * 1024)
      << "peak " << few << " KB after 200 touches, " << many << " KB after 4000";
}

}  // namespace
