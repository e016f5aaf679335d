// Session scripts see the controller: `orlenta-panel --script` as a process of its own against
// the simulated controller on loopback. `set` of a mapped variable writes it there, `dump var`,
// `expect var` and `dump vars` show what the controller holds and mark what lives in it, an
// expectation waits until the screen has followed it (never a fixed wait), and `dump levels`
// shows the levels it marked.

#include <gtest/gtest.h>
#include <array>

#include <regex>
#include <string>

#include "base/text_keys.h"
#include "tests/controller_panel.h"
#include "tests/panel_process.h"
#include "tests/serial_line.h"

namespace orlenta::proof {
namespace {

class ControllerScript : public process_test::PanelCopyTest {
 protected:
  // work/session.txt on the headless host and on Qt: what each dumped.
  std::array<std::string, 2> onBothHosts() {
    std::array<std::string, 2> dumps;
    const char* hosts[2] = {"memory", "qt"};
    for (size_t i = 0; i < 2; ++i) {
      const auto r = process_test::runPanel({"--panel", panel.string(), "--script",
                                             (work / "session.txt").string(), "--host", hosts[i]},
                                            {}, work);
      EXPECT_EQ(r.status, 0) << hosts[i] << "\n" << r.err;
      dumps[i] = r.out;
    }
    return dumps;
  }
};

TEST_F(ControllerScript, SetWritesToTheControllerAndTheDumpsShowIt) {
  ControllerProcess controller(kExampleMap, kSampleValues);
  disk_test::writeFile(panel / "Parameter/Modbus.ini", mapFor(controller.port()));
  disk_test::writeFile(work / "session.txt",
                       "set parameter<.pass_3> = \"gesetzt\"\n"
                       "set parameter<.pass_2_schl_3> = true\n"
                       "start\nshow\n"
                       "expect var parameter<.pass_3> value = \"gesetzt\"\n"
                       "touch Tastatur 1\ntouch Fußzeile 10\n"
                       "expect var parameter<.pass_1_tast> value = false\n"
                       "expect var parameter<.pass_1_tast> controller = true\n"
                       "dump vars\n"
                       "dump var Ch-1.intern<.passwort>\n");
  const auto r = process_test::runPanel(
      {"--panel", panel.string(), "--script", (work / "session.txt").string()}, {}, work);
  EXPECT_EQ(r.status, 0) << r.err;
  Client client(controller.port());
  EXPECT_EQ(client.password(3), "gesetzt");
  EXPECT_EQ(client.flags(2), 0b1011);  // bit 3 set, the others kept
  EXPECT_EQ(client.flags(1), 0b0000);
  // The file store still has its own values; the dump shows the controller's.
  EXPECT_NE(r.out.find(R"("parameter<.pass_3>":{"type":8,"value":"gesetzt","controller":true})"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find(R"("Ch-1.intern<.passwort>":{"type":2,"value":3})"), std::string::npos);
  EXPECT_NE(r.out.find(R"({"var":"Ch-1.intern<.passwort>","type":2,"value":3})"), std::string::npos)
      << r.out;
}

TEST_F(ControllerScript, AVariableTheControllerLacksIsDumpedWithWhy) {
  ControllerProcess controller(kExampleMap, kSampleValues, 0, {"--missing", "0-0"});
  disk_test::writeFile(panel / "Parameter/Modbus.ini", mapFor(controller.port()));
  disk_test::writeFile(work / "session.txt",
                       "dump var parameter<.pass_1>\n"
                       "set parameter<.pass_1> = \"x\"\n");
  const auto r = process_test::runPanel(
      {"--panel", panel.string(), "--script", (work / "session.txt").string()}, {}, work);
  EXPECT_EQ(r.status, 1);  // the set could not run
  EXPECT_NE(r.out.find(R"("unread":"Reading from the controller 127.0.0.1:)"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("exception 02 (Illegal data address) for holding registers 0 to 4"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("line 2: set parameter<.pass_1>: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("exception 02"), std::string::npos) << r.err;
}

// A language file made before the panel had a controller, beside a map whose controller cannot
// be reached: --check warns of each of the controller's texts it lacks (and still checks
// clean), and on both hosts the box says the built-in text where the raw key stood.
TEST_F(ControllerScript, TheControllersTextsALanguageLacksAreWarnedAndBuiltInOnBothHosts) {
  disk_test::writeFile(panel / "Parameter/Modbus.ini", mapFor(unusedPort()));
  const std::string german = disk_test::readFile(panel / "Language/de.ini");
  const size_t from = german.find("[Controller]"), to = german.find("[Keypad]");
  ASSERT_LT(from, to);
  disk_test::writeFile(panel / "Language/de.ini", german.substr(0, from) + german.substr(to));
  const auto checked = process_test::runPanel({"--check", "--panel", panel.string()}, {}, work);
  EXPECT_EQ(checked.status, 0) << checked.out;
  for (const char* key :
       {texts::kControllerNotSaved, texts::kControllerOverwrote, texts::kControllerOffline,
        texts::kControllerReading, texts::kControllerMoved, texts::kControllerUnread})
    EXPECT_NE(checked.out.find(std::string("Language/de.ini: warning: no text for ") + key + ": "),
              std::string::npos)
        << key << "\n"
        << checked.out;
  EXPECT_NE(checked.out.find("the header while the controller is offline shows the built-in "
                             "text \"Controller offline\""),
            std::string::npos)
      << checked.out;

  disk_test::writeFile(work / "session.txt",
                       "set Ch-1.intern<.passwort> = 3\npermit yes\nstart\nshow\n"
                       "touch Tastatur 1\ntouch Fußzeile 10\n"
                       "expect messages messages.1 = \"" +
                           texts::builtInText(texts::kControllerNotSaved) + "\"\ndump messages\n");
  const std::array<std::string, 2> dumps = onBothHosts();
  EXPECT_NE(dumps[0].find("Die Einstellungen dieser Stufen"), std::string::npos) << dumps[0];
  EXPECT_EQ(dumps[0], dumps[1]);
}

// The live screen in a script, on both hosts alike: a value another client writes appears
// after the next scan while nothing waits, and the operator acts on what the screen then
// shows; while a change waits, a change elsewhere to its level marks the level, and OK writes
// over it and says so.
TEST_F(ControllerScript, TheScreenFollowsTheControllerAndMarksAConflictOnBothHosts) {
  ControllerProcess controller(kExampleMap, kSampleValues);
  disk_test::writeFile(panel / "Parameter/Modbus.ini", mapFor(controller.port()));
  disk_test::writeFile(work / "session.txt", R"(start
show
expect levels levels = {"1": "none", "2": "none", "3": "none", "4": "none", "5": "none"}
expect state TastaturFreigabe.3 = false
# Another client turns level 4's keyboard on; nothing waits on the screen, which shows it
# once the next scan has brought it (an expectation waits for that).
set parameter<.pass_4_tast> = true
expect state TastaturFreigabe.3 = true
expect state Geaendert = false
# And level 1's off: once the screen shows it, the operator touches the key as it now stands,
# which turns it on again.
set parameter<.pass_1_tast> = false
expect state TastaturFreigabe.0 = false
touch Tastatur 1
expect state TastaturFreigabe.0 = true
# A new password for level 2, waiting for OK; meanwhile another client changes it as well.
touch PasswortAusgabe 2
press Backspace
press Backspace
press Backspace
press Backspace
type "zwei"
press Enter
expect state Geaendert = true
set parameter<.pass_2> = "fremd"
expect levels levels = {"1": "none", "2": "moved", "3": "none", "4": "none", "5": "none"}
dump levels
dump state
touch Fußzeile 10
expect messages messages = ["Ein Wert wurde inzwischen an anderer Stelle geändert; diese Änderung ist jetzt überschrieben."]
expect levels levels.2 = "none"
expect var parameter<.pass_1_tast> value = true
expect var parameter<.pass_2> value = "zwei"
dump audit
dump vars
)");
  std::string dumps[2];
  const char* hosts[2] = {"memory", "qt"};
  for (int i = 0; i < 2; ++i) {
    if (i > 0) controller.restart();  // the start values again
    const auto r = process_test::runPanel({"--panel", panel.string(), "--script",
                                           (work / "session.txt").string(), "--host", hosts[i]},
                                          {}, work);
    EXPECT_EQ(r.status, 0) << hosts[i] << "\n" << r.err;
    // Level 1's change is the operator's own, over nothing made elsewhere.
    EXPECT_NE(r.out.find(R"("variable":"parameter<.pass_1_tast>","old":"Boolean False",)"
                         R"("new":"Boolean True"})"),
              std::string::npos)
        << hosts[i] << "\n"
        << r.out;
    dumps[i] = r.out;
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  Client client(controller.port());
  EXPECT_EQ(client.flags(1), 0b0001);
  EXPECT_EQ(client.password(2), "zwei");
}

// scripts/run-panel --controller=PORT and --controller=DEVICE: the sample folder against the
// simulator on that port or on that serial line, where the recipe once had 5020 fixed. The
// controller holds a value of its own, which the script expects to see.
class RunPanelController : public process_test::ProcessTest {
 protected:
  process_test::ProcessRun runWith(const std::string& controllerAt) {
    disk_test::writeFile(work / "session.txt",
                         "start\nshow\nexpect var parameter<.pass_3> value = \"vomsim\"\n");
    return process_test::runProcess(
        {"/bin/bash", ORLENTA_SOURCE_DIR "/scripts/run-panel", "--controller=" + controllerAt,
         "--script", (work / "session.txt").string()},
        {"ORLENTA_PANEL_BINARY=" + process_test::application().string(),
         "QT_QPA_PLATFORM=offscreen"},
        work);
  }
};

TEST_F(RunPanelController, TakesThePort) {
  ControllerProcess controller(kExampleMap, kSampleValues);
  Client(controller.port()).setPassword(3, "vomsim");
  const auto r = runWith(std::to_string(controller.port()));
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(RunPanelController, TakesASerialLine) {
  SerialLine line;
  ControllerProcess controller(kExampleMap, kSampleValues, 0, {"--serial", line.controllerEnd()});
  Client(controller.port()).setPassword(3, "vomsim");
  const auto r = runWith(line.panelEnd());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST_F(RunPanelController, RefusesWhatIsNeitherPortNorDevice) {
  for (const char* at : {"plc", "0", "70000"}) {
    const auto r = runWith(at);
    EXPECT_EQ(r.status, 2) << at;
    EXPECT_NE(r.err.find(std::string("run-panel: --controller=") + at), std::string::npos) << r.err;
  }
}

// Its --help is its whole description: the serial line's recipe and every behaviour.
TEST(SimulateController, HelpPrintsTheWholeDescription) {
  disk_test::TempFolder work;
  const auto r = process_test::runProcess(
      {"/usr/bin/python3", ORLENTA_SOURCE_DIR "/scripts/simulate-controller", "--help"}, {},
      work.path());
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* part : {"socat pty,raw,echo=0", "--serial PATH", "--drip MS", "--meddle MASK",
                           "the TCP port on 127.0.0.1, 5020"})
    EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
}

// The controller's first scan, answered a second late, comes in after the start and before the
// show, while the host runs: it changes nothing on the screen not shown yet (which knows no
// folder of key pictures then, so a reading would miss every picture and tell the operator in
// a box each), and the show reads what it brought. On both hosts.
TEST_F(ControllerScript, AScanBeforeTheShowWaitsForTheShow) {
  ControllerProcess controller(kExampleMap, kSampleValues, 0, {"--delay", "1000"});
  disk_test::writeFile(panel / "Parameter/Modbus.ini", mapFor(controller.port()));
  disk_test::writeFile(work / "session.txt", R"(start
wait 2500
expect state TastaturFreigabe = ["unknown", "unknown", "unknown", "unknown", "unknown"]
show
expect messages messages = []
expect state TastaturFreigabe = [true, true, true, false, false]
expect element Tastatur 1 picture = "Orlenta/Bilder/Key_1280.gif"
)");
  for (const char* host : {"memory", "qt"}) {
    const auto r = process_test::runPanel(
        {"--panel", panel.string(), "--script", (work / "session.txt").string(), "--host", host},
        {}, work);
    EXPECT_EQ(r.status, 0) << host << "\n" << r.err;
  }
}

// A controller that cannot be reached gave the screen none of its flags: the state tells each
// as unknown, never as a flag that is off, on both hosts alike.
TEST_F(ControllerScript, FlagsOfAnUnreachableControllerAreUnknownOnBothHosts) {
  const int port = unusedPort();
  disk_test::writeFile(panel / "Parameter/Modbus.ini", mapFor(port));
  disk_test::writeFile(work / "session.txt", R"(start
show
expect levels offline = true
expect state TastaturFreigabe = ["unknown", "unknown", "unknown", "unknown", "unknown"]
expect state Schluessel3Freigabe = ["unknown", "unknown", "unknown", "unknown", "unknown"]
dump state
)");
  const std::array<std::string, 2> dumps = onBothHosts();
  EXPECT_EQ(dumps[0], dumps[1]);
}

}  // namespace
}  // namespace orlenta::proof
