// A save for the controller is journaled twice: its intent before the first request and its
// outcome after the read-back. A kill between the two leaves an intent alone; the next start
// asks the controller what it holds and decides value by value, against the real simulated
// controller.
#include <gtest/gtest.h>

#include "tests/controller_panel.h"

namespace orlenta::proof {
namespace {

// The journal as a kill after the controller's read-back and before the outcome's commit
// leaves it: without its last record. Every record starts a line with its header.
std::string withoutLastRecord(const std::string& journal) {
  const size_t last = journal.rfind("\n@");
  return last == std::string::npos ? std::string() : journal.substr(0, last + 1);
}

struct KilledBeforeTheOutcome : ::testing::Test {
  // Level 2's password saved with OK and the panel stopped; then the folder as the kill left
  // it: the outcome gone from the journal, Program.ini and the audit as before the save.
  void saveAndKill() {
    const std::string ini = readFile(f.folder / "Parameter/Program.ini");
    const std::string audit = f.audit();
    {
      ControllerPanel panel(f.folder.path());
      panel.changePassword(2, "geheim");
      ASSERT_TRUE(panel.ok());
    }
    const fs::path journal = f.folder / "Parameter/Variables.journal";
    const std::string kept = withoutLastRecord(readFile(journal));
    ASSERT_NE(kept.find("=intent "), std::string::npos) << kept;
    ASSERT_EQ(kept.find("=outcome "), std::string::npos) << kept;
    writeFile(journal, kept);
    writeFile(f.folder / "Parameter/Program.ini", ini);
    writeFile(f.folder / "Log/Audit.log", audit);
  }
  bool recorded() const {
    return f.audit().find("parameter<.pass_2>\tchanged") != std::string::npos;
  }
  bool inProgramIni() const {
    return readFile(f.folder / "Parameter/Program.ini").find("Word=geheim") != std::string::npos;
  }

  std::unique_ptr<ControllerProcess> controller =
      std::make_unique<ControllerProcess>(kExampleMap, kSampleValues);
  const int port = controller->port();
  ControllerFolder f{mapFor(port)};
};

// The controller holds the value as the save wrote it: the restart completes the save.
TEST_F(KilledBeforeTheOutcome, AValueTheControllerHoldsIsCompletedOnce) {
  saveAndKill();
  {
    ControllerPanel panel(f.folder.path());
    EXPECT_TRUE(recorded());
    EXPECT_TRUE(inProgramIni());
  }
  const std::string audit = f.audit();
  { ControllerPanel again(f.folder.path()); }
  EXPECT_EQ(f.audit(), audit) << "decided twice";
}

// The kill fell before the write: the controller holds the old value, and nothing is recorded.
TEST_F(KilledBeforeTheOutcome, AValueTheControllerDoesNotHoldIsDroppedAndReported) {
  saveAndKill();
  Client(port).setPassword(2, "2222");
  {
    ControllerPanel panel(f.folder.path());
    EXPECT_FALSE(recorded());
    EXPECT_FALSE(inProgramIni());
    EXPECT_NE(f.errorLog().find("cut short at the last stop"), std::string::npos) << f.errorLog();
  }
  { ControllerPanel again(f.folder.path()); }
  EXPECT_FALSE(recorded());
}

// Unreachable at the restart: the intent waits, and is decided when the controller answers.
TEST_F(KilledBeforeTheOutcome, AnUnreachableControllerDecidesWhenItAnswers) {
  saveAndKill();
  const std::string values = f.folder / "held.txt";
  std::string held = readFile(kSampleValues);
  held.replace(held.find("\"2222\""), 6, "\"geheim\"");
  writeFile(values, held);
  controller.reset();
  ControllerPanel panel(f.folder.path());
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_FALSE(recorded());
  EXPECT_FALSE(inProgramIni());
  ControllerProcess late(kExampleMap, values, port);
  ASSERT_TRUE(panel.reconnect());
  panel.settle();
  EXPECT_TRUE(recorded());
  EXPECT_TRUE(inProgramIni());
}

}  // namespace
}  // namespace orlenta::proof

namespace orlenta::proof {
namespace {

// Another client writes at the same moment as the save, between its write and its read-back:
// what the controller then holds is what Program.ini gets, and the operator is told.
TEST(ControllerReadBack, AValueChangedAtTheSameMomentReachesProgramIniAndIsTold) {
  ControllerProcess meddled(kExampleMap, kSampleValues, 0, {"--meddle", "8"});
  ControllerFolder f(mapFor(meddled.port()));
  ControllerPanel panel(f.folder.path());
  ASSERT_EQ(Client(meddled.port()).flags(2), 0b0011);
  panel.toggle("Tastatur", 2);
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(Client(meddled.port()).flags(2), 0b1010);  // bit 3 is the other client's
  const std::string ini = readFile(f.folder / "Parameter/Program.ini");
  EXPECT_NE(ini.find("[Password2]\r\nWord=2222\r\nKeyboard=false\r\nKey1=true\r\nKey2=false\r\n"
                     "Key3=true\r\n"),
            std::string::npos)
      << ini;
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerOverwrote)));
  EXPECT_NE(f.audit().find("parameter<.pass_2_tast>"), std::string::npos);
  EXPECT_EQ(f.audit().find("parameter<.pass_2_schl_3>"), std::string::npos);
  EXPECT_EQ(panel.state().Schluessel3Freigabe(2), kTrue) << "the screen shows what it holds";
}

}  // namespace
}  // namespace orlenta::proof
