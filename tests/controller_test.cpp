// The panel against a real controller: the simulated one (python3-pymodbus) on loopback, started
// and stopped by each test. A whole session whose registers a separate client reads back, and
// the faults: unreachable at start, killed, frozen, restarted, a password too long for its
// registers, two panels at once, a value changed elsewhere between show and OK.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/controller_panel.h"
#include "tests/dripping_controller.h"

namespace orlenta::proof {
namespace {

class ControllerTest : public ::testing::Test {
 protected:
  ControllerProcess controller{kExampleMap, kSampleValues};
};

TEST_F(ControllerTest, WholeSessionReachesTheControllersRegisters) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  // The sample values, from the controller's image: each scan reads the block in one request.
  EXPECT_EQ(panel.state().Passwort(2), "2222");
  EXPECT_EQ(panel.state().Schluessel1Freigabe(2), kTrue);

  panel.changePassword(2, "geheim");
  panel.toggle("Tastatur", 1);
  panel.toggle("SchlüsselSchalter1", 3);
  const long before = panel.rt.controller->requests();
  EXPECT_TRUE(panel.ok());
  // A read of what it holds, a mask write for each register of changed flags (5 and 17), and
  // the password's registers (6 to 10) written with the block read back in one request; then
  // the scan the test waits for.
  EXPECT_EQ(panel.rt.controller->requests() - before, 4 + 1);

  Client client(controller.port());
  EXPECT_EQ(client.password(2), "geheim");
  EXPECT_EQ(client.flags(1), 0b0000);  // keyboard off
  EXPECT_EQ(client.flags(2), 0b0011);
  EXPECT_EQ(client.flags(3), 0b0101);  // key switch 1 off
  EXPECT_EQ(client.password(1), "1111");
  EXPECT_TRUE(panel.mp.messages.shown.empty());
  // The file store keeps its own values; the audit has the three confirmed changes.
  EXPECT_NE(readFile(f.folder / "Parameter/Variables.txt").find("\"2222\""), std::string::npos);
  const std::string audit = f.audit();
  EXPECT_NE(audit.find("parameter<.pass_2>\tchanged"), std::string::npos);
  EXPECT_NE(audit.find("parameter<.pass_1_tast>\tBoolean True\tBoolean False"), std::string::npos);
  EXPECT_NE(audit.find("parameter<.pass_3_schl_1>\tBoolean True\tBoolean False"),
            std::string::npos);
  EXPECT_EQ(audit.find("geheim"), std::string::npos);
  // Program.ini once the controller confirmed the save.
  EXPECT_NE(readFile(f.folder / "Parameter/Program.ini").find("Word=geheim"), std::string::npos);

  // A fresh show on another panel reads what the controller holds.
  ControllerFolder other(mapFor(controller.port()));
  ControllerPanel second(other.folder.path());
  EXPECT_EQ(second.state().Passwort(2), "geheim");
}

TEST_F(ControllerTest, UnreachableAtStartReportsKeepsValuesAndNeverSaysSaved) {
  ControllerFolder f(mapFor(unusedPort()));
  ControllerPanel panel(f.folder.path());
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_EQ(panel.state().Passwort(1), "");  // never read: the start value stands
  EXPECT_NE(f.errorLog().find("controller"), std::string::npos);

  panel.toggle("Tastatur", 1);
  EXPECT_FALSE(panel.ok());
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerNotSaved)));
  EXPECT_NE(f.errorLog().find("controller not saved"), std::string::npos);
  EXPECT_EQ(f.audit().find("pass_1_tast"), std::string::npos);
  // Nothing listens there: the timer's attempt fails too and it stays offline.
  EXPECT_FALSE(panel.reconnect());
  EXPECT_TRUE(panel.rt.controllerOffline());

  EXPECT_NE(f.errorLog().find("never read on this panel"), std::string::npos);

  // The controller comes up: its first scan brings the values to the screen, which waits for
  // nothing; from then on OK saves.
  const int port = panel.rt.controller->map().connection.port;
  ControllerProcess late(kExampleMap, kSampleValues, port);
  EXPECT_TRUE(panel.reconnect());
  EXPECT_EQ(panel.state().Passwort(1), "1111");
  Client client(port);
  panel.toggle("Tastatur", 2);
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(client.flags(2), 0b0010);
}

TEST_F(ControllerTest, KilledMidSessionThenRestartedReconnectsAndReadsWhatItHolds) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  panel.changePassword(2, "neu");
  controller.kill();
  EXPECT_FALSE(panel.ok());
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerNotSaved)));
  EXPECT_EQ(f.audit().find("pass_2"), std::string::npos);

  // While offline a show fails at once and keeps the table as it was.
  panel.show();
  EXPECT_EQ(panel.state().Passwort(2), "neu");

  controller.restart();
  EXPECT_TRUE(panel.reconnect());
  EXPECT_FALSE(panel.rt.controllerOffline());
  panel.show();
  EXPECT_EQ(panel.state().Passwort(2), "2222");  // nothing was retried behind the operator
  panel.changePassword(2, "neu");
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(Client(controller.port()).password(2), "neu");
}

TEST_F(ControllerTest, FrozenControllerTimesOutAndTheSaveIsNotConfirmed) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  panel.toggle("SchlüsselSchalter3", 1);
  controller.freeze();
  const bool saved = panel.ok();
  controller.thaw();
  EXPECT_FALSE(saved);
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_NE(f.errorLog().find("no answer from unit 1 at 127.0.0.1:" +
                              std::to_string(controller.port()) + " within 1500 ms"),
            std::string::npos);
  EXPECT_EQ(f.audit().find("pass_1_schl_3"), std::string::npos);

  EXPECT_TRUE(panel.reconnect());
  panel.show();
  EXPECT_EQ(panel.state().Schluessel3Freigabe(1), kFalse);
}

TEST_F(ControllerTest, PasswordTooLongForItsRegistersIsRefusedAndNothingIsWritten) {
  // Level 2's password gets two registers only: four characters.
  std::string map = mapFor(controller.port());
  map = std::regex_replace(map, std::regex("(\\[parameter<\\.pass_2>\\][^\\[]*)Registers=5"),
                           "$1Registers=2");
  ControllerFolder f(map);
  ControllerPanel panel(f.folder.path());
  panel.changePassword(2, "geheim");
  panel.toggle("Tastatur", 2);
  EXPECT_FALSE(panel.ok());
  EXPECT_NE(f.errorLog().find("longer than its 2 registers"), std::string::npos);
  Client client(controller.port());
  EXPECT_EQ(client.password(2), "2222");  // never cut to "gehe"
  EXPECT_EQ(client.flags(2), 0b0011);     // and nothing else of that save either
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerNotSaved)));
}

TEST_F(ControllerTest, TwoPanelsSavingDifferentLevelsAtOnceKeepBothChanges) {
  ControllerFolder fa(mapFor(controller.port())), fb(mapFor(controller.port()));
  ControllerPanel a(fa.folder.path()), b(fb.folder.path());
  a.changePassword(1, "panelA");
  a.toggle("SchlüsselSchalter2", 1);
  b.changePassword(2, "panelB");
  b.toggle("SchlüsselSchalter2", 2);
  bool savedA = false, savedB = false;
  std::thread ta([&] { savedA = a.ok(); });
  std::thread tb([&] { savedB = b.ok(); });
  ta.join();
  tb.join();
  EXPECT_TRUE(savedA);
  EXPECT_TRUE(savedB);
  Client client(controller.port());
  EXPECT_EQ(client.password(1), "panelA");
  EXPECT_EQ(client.password(2), "panelB");
  EXPECT_EQ(client.flags(1), 0b0101);
  EXPECT_EQ(client.flags(2), 0b0111);
  // Neither was a change made elsewhere for the other.
  EXPECT_TRUE(a.mp.messages.shown.empty());
  EXPECT_TRUE(b.mp.messages.shown.empty());
}

TEST_F(ControllerTest, ValueChangedElsewhereBetweenShowAndOkIsOverwrittenAndTold) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  Client client(controller.port());
  client.setPassword(2, "fremd");
  client.setFlags(3, 0b0000);  // a level the operator does not touch
  panel.changePassword(2, "geheim");
  // While the change waits, the levels that moved are marked, not read again.
  EXPECT_EQ(panel.session.levelMarks()(2), session::LevelMark::Moved);
  EXPECT_EQ(panel.session.levelMarks()(3), session::LevelMark::Moved);
  EXPECT_EQ(panel.session.levelMarks()(1), session::LevelMark::None);
  EXPECT_EQ(panel.state().Schluessel1Freigabe(3), kTrue);
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(client.password(2), "geheim");
  EXPECT_EQ(client.flags(3), 0b0000);  // the other change stands
  // Nothing waits any more: the screen has what the controller holds.
  EXPECT_EQ(panel.state().Schluessel1Freigabe(3), kFalse);
  EXPECT_EQ(panel.session.levelMarks()(3), session::LevelMark::None);
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerOverwrote)));
  EXPECT_NE(f.audit().find("parameter<.pass_2>\tchanged\toverwrote a change made elsewhere"),
            std::string::npos);
  EXPECT_EQ(f.audit().find("fremd"), std::string::npos);
}

// Another client made the very change the operator saves: nothing of it is overwritten.
TEST_F(ControllerTest, TheSameChangeMadeElsewhereIsNoConflict) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  panel.changePassword(2, "geheim");
  Client(controller.port()).setPassword(2, "geheim");
  EXPECT_TRUE(panel.ok());
  EXPECT_TRUE(panel.mp.messages.shown.empty());
  EXPECT_EQ(f.audit().find("overwrote"), std::string::npos) << f.audit();
}

// TimeoutMs bounds a whole request: a controller that drips its answer, a byte every 0.4 s,
// once held a show for some 20 s with TimeoutMs=500, each byte restarting the wait.
TEST(ControllerTimeout, ADrippingAnswerEndsTheRequestAtItsTimeout) {
  ControllerProcess dripping(kExampleMap, kSampleValues, 0, {"--drip", "400"});
  expectADripEndsAtTheTimeout(
      std::regex_replace(mapFor(dripping.port()), std::regex("TimeoutMs=[0-9]+"), "TimeoutMs=500"),
      "127.0.0.1:" + std::to_string(dripping.port()));
}

// A show that fails after one that read: the values it could not read are not written to
// Program.ini from the older reading, while the operator's change reaches both.
// The change waits while the controller comes back: the screen is not read again, and the level
// that moved in the controller is marked.
TEST_F(ControllerTest, AFailedShowAfterAGoodOneKeepsTheOlderValuesOutOfProgramIni) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  controller.kill();
  panel.settle();  // the next scan finds it gone
  panel.show();
  panel.toggle("Tastatur", 2);
  controller.restart();
  Client client(controller.port());
  client.setPassword(1, "fremd");  // changed elsewhere meanwhile
  EXPECT_TRUE(panel.reconnect());
  EXPECT_EQ(panel.session.levelMarks()(1), session::LevelMark::Moved);
  EXPECT_EQ(panel.session.levelMarks()(3), session::LevelMark::None);
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(client.password(1), "fremd");
  EXPECT_EQ(client.flags(2), 0b0010);
  const std::string ini = readFile(f.folder / "Parameter/Program.ini");
  EXPECT_EQ(ini.find("1111"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[Password2]\r\nKeyboard=false\r\n"), std::string::npos) << ini;
  EXPECT_FALSE(panel.mp.messages.shown.empty());
}

// The error reports in the log, one a line.
size_t reportsIn(const std::string& log) {
  size_t n = 0;
  for (size_t at = 0; (at = log.find("ErrMessage number=", at)) != std::string::npos; ++at) ++n;
  return n;
}

// A show that cannot reach the controller reports it once, not once for every variable; the
// OK after it writes nothing the screen never read, neither to the controller nor to
// Program.ini, and tells the operator which levels it did not save.
TEST(ControllerAway, AShowWithoutItReportsOnceAndOkWritesNothingUnread) {
  ControllerFolder f(mapFor(unusedPort()));
  const std::string programIni = "[Password1]\r\nWord=1111\r\nKeyboard=true\r\n";
  writeFile(f.folder / "Parameter/Program.ini", programIni);
  ControllerPanel panel(f.folder.path());
  // Its loss when the thread finds it away, then the start's show: one report each.
  EXPECT_EQ(reportsIn(f.errorLog()), 2u) << f.errorLog();
  panel.show();
  EXPECT_EQ(reportsIn(f.errorLog()), 3u) << f.errorLog();

  panel.toggle("Tastatur", 2);
  EXPECT_FALSE(panel.ok());
  EXPECT_EQ(readFile(f.folder / "Parameter/Program.ini"), programIni);
  EXPECT_EQ(panel.mp.messages.shown,
            (std::vector<std::string>{"The settings of these levels were not saved because they "
                                      "could not be read: 1, 2, 3, 4, 5",
                                      text(panel.rt, texts::kControllerNotSaved)}));

  // It comes up: its values reach the screen at the first scan, and then an OK saves.
  const int port = panel.rt.controller->map().connection.port;
  ControllerProcess late(kExampleMap, kSampleValues, port);
  EXPECT_TRUE(panel.reconnect());
  EXPECT_EQ(panel.state().Passwort(1), "1111");
  EXPECT_EQ(panel.state().known(5), kAllLevelValues);
  Client client(port);
  EXPECT_EQ(client.flags(2), 0b0011);
  panel.toggle("Tastatur", 2);
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(client.flags(2), 0b0010);
  const std::string written = readFile(f.folder / "Parameter/Program.ini");
  EXPECT_NE(written.find("[Password2]\r\nWord=2222\r\nKeyboard=false\r\n"), std::string::npos)
      << written;
}

// A controller that acknowledges every write and keeps nothing: the read-back shows it, and
// Program.ini is not written ahead of a save its master did not confirm. One box says so.
TEST(ControllerAway, OneThatKeepsNothingGetsNoProgramIniAheadOfIt) {
  ControllerProcess forgetful(kExampleMap, kSampleValues, 0, {"--keep-nothing"});
  ControllerFolder f(mapFor(forgetful.port()));
  ControllerPanel panel(f.folder.path());
  EXPECT_EQ(panel.state().Passwort(2), "2222");
  panel.changePassword(2, "geheim");
  EXPECT_FALSE(panel.ok());
  EXPECT_FALSE(fs::exists(f.folder / "Parameter/Program.ini"));
  EXPECT_EQ(panel.mp.messages.shown,
            std::vector<std::string>{text(panel.rt, texts::kControllerNotSaved)});
  EXPECT_NE(f.errorLog().find("does not hold what was written"), std::string::npos);
  EXPECT_NE(f.errorLog().find("Program.ini is not written"), std::string::npos);
  EXPECT_EQ(f.audit().find("pass_2"), std::string::npos);
  EXPECT_EQ(Client(forgetful.port()).password(2), "2222");
}

}  // namespace
}  // namespace orlenta::proof
