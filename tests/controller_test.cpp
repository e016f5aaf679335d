// The panel against a real controller: the simulated one (python3-pymodbus) on loopback, started
// and stopped by each test. A whole session whose registers a separate client reads back, and
// the faults: unreachable at start, killed, frozen, restarted, a password too long for its
// registers, two panels at once, a value changed elsewhere between show and OK.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "tests/controller_panel.h"

namespace orlenta::proof {
namespace {

class ControllerTest : public ::testing::Test {
 protected:
  ControllerProcess controller{kExampleMap, kSampleValues};
};

TEST_F(ControllerTest, WholeSessionReachesTheControllersRegisters) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  // The sample values, from the controller: the show read its block in one request.
  EXPECT_EQ(panel.state().Passwort(2), "2222");
  EXPECT_EQ(panel.state().Schluessel1Freigabe(2), kTrue);
  EXPECT_EQ(panel.rt.controller->link().requests, 1);

  panel.changePassword(2, "geheim");
  panel.toggle("Tastatur", 1);
  panel.toggle("SchlüsselSchalter1", 3);
  const long before = panel.rt.controller->link().requests;
  EXPECT_TRUE(panel.ok());
  // A read of what it holds, a mask write for each register of changed flags (5 and 17), and
  // the password's registers (6 to 10) written with the block read back in one request.
  EXPECT_EQ(panel.rt.controller->link().requests - before, 4);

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
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, runtime::kControllerNotSavedText)));
  EXPECT_NE(f.errorLog().find("controller not saved"), std::string::npos);
  EXPECT_EQ(f.audit().find("pass_1_tast"), std::string::npos);
  // Nothing listens there: the timer's attempt fails too and it stays offline.
  EXPECT_FALSE(panel.reconnect());
  EXPECT_TRUE(panel.rt.controllerOffline());

  // The controller comes up: OK must not write the values the screen never got over it.
  const int port = panel.rt.controller->map().connection.port;
  ControllerProcess late(kExampleMap, kSampleValues, port);
  EXPECT_TRUE(panel.reconnect());
  panel.toggle("Tastatur", 2);
  EXPECT_FALSE(panel.ok());
  Client client(port);
  EXPECT_EQ(client.password(1), "1111");
  EXPECT_EQ(client.flags(2), 0b0011);
  EXPECT_NE(f.errorLog().find("never read on this panel"), std::string::npos);
  // A show reads them; from then on OK saves.
  panel.show();
  EXPECT_EQ(panel.state().Passwort(1), "1111");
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
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, runtime::kControllerNotSavedText)));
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
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, runtime::kControllerNotSavedText)));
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
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(client.password(2), "geheim");
  EXPECT_EQ(client.flags(3), 0b0000);  // the other change stands
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, runtime::kControllerOverwroteText)));
  EXPECT_NE(f.audit().find("parameter<.pass_2>\tchanged\toverwrote a change made elsewhere"),
            std::string::npos);
  EXPECT_EQ(f.audit().find("fremd"), std::string::npos);
}

}  // namespace
}  // namespace orlenta::proof
