// Session scripts see the controller: `orlenta-panel --script` as a process of its own against
// the simulated controller on loopback. `set` of a mapped variable writes it there, `dump var`,
// `expect var` and `dump vars` show what the controller holds and mark what lives in it.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/controller_panel.h"
#include "tests/panel_process.h"

namespace orlenta::proof {
namespace {

using ControllerScript = process_test::PanelCopyTest;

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

TEST_F(ControllerScript, AnUnreadBlockIsDumpedWithWhy) {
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
  EXPECT_NE(r.err.find("line 2: set parameter<.pass_1>: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("exception 02"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orlenta::proof
