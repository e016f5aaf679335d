// The panel against the simulated controller over a serial line: Modbus RTU on a real pair of
// pseudo-terminals (socat), the simulator on one end and the panel on the other, both started
// and stopped by each test. The simulator's TCP port stands for the machine's own program,
// which reads back what the panel saved and changes values elsewhere. The PLCs' behaviours
// run over the line too (controller_behaviour_test.cpp).

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/controller_panel.h"
#include "tests/dripping_controller.h"
#include "tests/serial_line.h"

namespace orlenta::proof {
namespace {

// The tests' map on the line, with its own TimeoutMs.
std::string mapOn(const WayToController& line, const std::string& timeout) {
  return std::regex_replace(line.map(mapFor(0)), std::regex("TimeoutMs=[0-9]+"),
                            "TimeoutMs=" + timeout);
}

TEST(OverASerialLine, AWholeSessionWithAChangeElsewhereAndAControllerThatGoesAndComesBack) {
  const WayToController line(Way::SerialLine);
  ControllerProcess controller(kExampleMap, kSampleValues, 0, line.simulator({}));
  ControllerFolder f(mapOn(line, "1500"));
  ControllerPanel panel(f.folder.path());
  // The show: the sample values, from the controller over the line.
  EXPECT_FALSE(panel.rt.controllerOffline()) << f.errorLog();
  EXPECT_EQ(panel.state().Passwort(2), "2222");
  EXPECT_EQ(panel.state().Schluessel1Freigabe(3), kTrue);

  // The machine's program changes level 3 while nothing waits: the screen follows it.
  Client machine(controller.port());
  machine.setFlags(3, 0b0000);
  panel.settle();
  EXPECT_EQ(panel.state().Schluessel1Freigabe(3), kFalse);

  // An edit and OK: written over the line, read back the same, then Program.ini.
  panel.changePassword(2, "seriell");
  panel.toggle("Tastatur", 1);
  EXPECT_TRUE(panel.ok()) << f.errorLog();
  EXPECT_EQ(machine.password(2), "seriell");
  EXPECT_EQ(machine.flags(1), 0b0000);
  EXPECT_EQ(machine.flags(3), 0b0000);  // the change made elsewhere stands
  EXPECT_TRUE(panel.mp.messages.shown.empty());
  EXPECT_NE(readFile(f.folder / "Parameter/Program.ini").find("Word=seriell"), std::string::npos);
  EXPECT_NE(f.audit().find("parameter<.pass_2>\tchanged"), std::string::npos);

  // The controller goes: silence on the line, the request's deadline, offline; an OK then is
  // not saved.
  controller.kill();
  panel.toggle("SchlüsselSchalter2", 1);
  EXPECT_FALSE(panel.ok());
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_NE(f.errorLog().find("no answer from unit 1 at " + line.device() + " within 1500 ms"),
            std::string::npos)
      << f.errorLog();
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerNotSaved)));

  // It comes back, with its start values: the panel reads them and saves again.
  controller.restart();
  EXPECT_TRUE(panel.reconnect()) << f.errorLog();
  panel.show();
  EXPECT_EQ(panel.state().Passwort(2), "2222");
  panel.changePassword(2, "zurueck");
  EXPECT_TRUE(panel.ok()) << f.errorLog();
  EXPECT_EQ(Client(controller.port()).password(2), "zurueck");
}

// TimeoutMs bounds a whole request on the line too: an answer dripping a byte every 0.4 s ends
// at its deadline, not at the answer's 20 s of bytes.
TEST(OverASerialLine, ADrippingAnswerEndsAtItsDeadline) {
  const WayToController line(Way::SerialLine);
  ControllerProcess dripping(kExampleMap, kSampleValues, 0, line.simulator({"--drip", "400"}));
  expectADripEndsAtTheTimeout(mapOn(line, "500"), line.device());
}

// A Device that is no serial line is refused, named with the line's settings, and left as it
// is.
TEST(OverASerialLine, AFileNamedAsDeviceIsNoSerialLine) {
  disk_test::TempFolder elsewhere;
  const std::string file = elsewhere / "not-a-line";
  writeFile(file, "kept");
  ControllerFolder f(std::regex_replace(mapOn(WayToController(Way::SerialLine), "500"),
                                        std::regex("Device=[^\n]*"), "Device=" + file));
  ControllerPanel panel(f.folder.path());
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_NE(f.errorLog().find("Connecting to the controller " + file +
                              " (115200 baud, 8N1) failed: no serial line"),
            std::string::npos)
      << f.errorLog();
  EXPECT_EQ(readFile(file), "kept");
}

// Mode=RS485 asks the device's driver to switch the transceiver: a line without that mode (a
// pseudo-terminal has none) refuses the connection, and the report says which settings.
TEST(OverASerialLine, ALineWithoutRs485ModeSaysSo) {
  const WayToController line(Way::SerialLine);
  ControllerFolder f(
      std::regex_replace(mapOn(line, "500"), std::regex("Parity=N\n"), "Parity=N\nMode=RS485\n"));
  ControllerPanel panel(f.folder.path());
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_NE(f.errorLog().find("Connecting to the controller " + line.device() +
                              " (115200 baud, 8N1, RS485) failed: no serial line, or not one "
                              "for these settings"),
            std::string::npos)
      << f.errorLog();
}

}  // namespace
}  // namespace orlenta::proof
