// The panel against controllers that end a connection left idle, as many PLCs do, each the
// simulated one (python3-pymodbus) on loopback: one that closes it, and one that drops it without
// telling and answers nothing on it from then on. A save made after the idle time is saved, and
// scans that meet a closed connection keep the controller online.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "base/tests/row_name.h"
#include "tests/controller_panel.h"

namespace orlenta::proof {
namespace {

constexpr auto kIdleClose = std::chrono::milliseconds(300);
// Beyond the controller's idle time, with room for a loaded machine.
constexpr auto kLongIdle = std::chrono::milliseconds(800);

struct Idle {
  const char* name;
  std::vector<std::string> simulator;  // its options
  std::string connection;              // lines added to [Connection]
};

void PrintTo(const Idle& i, std::ostream* os) {
  *os << i.name;
}

class ControllerIdle : public ::testing::TestWithParam<Idle> {
 protected:
  ControllerIdle()
      : controller(kExampleMap, kSampleValues, 0, GetParam().simulator),
        f(mapWith(controller.port(), GetParam().connection)) {}
  ControllerProcess controller;
  ControllerFolder f;
};

// The fault: OK made after the controller ended the idle connection was written on the
// dead socket and refused as not saved, with Program.ini left as it was.
TEST_P(ControllerIdle, AnOkAfterTheIdleTimeIsSavedAndProgramIniWritten) {
  ControllerPanel panel(f.folder.path());
  panel.changePassword(2, "geheim");
  panel.toggle("Tastatur", 1);
  std::this_thread::sleep_for(kLongIdle);
  EXPECT_TRUE(panel.ok());
  EXPECT_FALSE(panel.rt.controllerOffline());
  EXPECT_TRUE(panel.mp.messages.shown.empty());
  EXPECT_EQ(f.errorLog(), "");
  Client client(controller.port());
  EXPECT_EQ(client.password(2), "geheim");
  EXPECT_EQ(client.flags(1), 0b0000);
  EXPECT_NE(readFile(f.folder / "Parameter/Program.ini").find("Word=geheim"), std::string::npos);
}

// Idle between scans: each scan meets an ended connection and connects again within its
// request, so that the controller never counts as offline.
TEST_P(ControllerIdle, ScansAfterTheIdleTimeStayOnline) {
  ControllerPanel panel(f.folder.path());
  for (int scan = 0; scan < 3; ++scan) {
    std::this_thread::sleep_for(kLongIdle);
    Client(controller.port()).setFlags(1, scan % 2 == 0 ? 0b0000 : 0b0001);
    panel.settle();
    EXPECT_FALSE(panel.rt.controllerOffline()) << "scan " << scan;
    EXPECT_EQ(panel.state().TastaturFreigabe(1), scan % 2 == 0 ? kFalse : kTrue);
  }
  EXPECT_EQ(f.errorLog(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Plcs, ControllerIdle,
    ::testing::Values(
        // Closed: the next request meets the close and goes again on a new connection.
        Idle{"closes", {"--idle-close", std::to_string(kIdleClose.count())}, ""},
        // Dropped without telling: a request would wait out TimeoutMs; IdleMs connects again
        // before it.
        Idle{
            "drops_silently", {"--idle-drop", std::to_string(kIdleClose.count())}, "IdleMs=200\n"}),
    table_test::rowName);

}  // namespace
}  // namespace orlenta::proof
