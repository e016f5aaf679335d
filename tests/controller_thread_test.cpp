// The controller's thread against the real simulated controller: the screen's events never
// wait for it, a value changed elsewhere reaches the screen at a scan, and the stop finishes
// or reports the save under way.
#include <gtest/gtest.h>

#include <regex>
#include <thread>

#include "tests/controller_panel.h"

namespace orlenta::proof {
namespace {

// A controller that takes its time over every answer, well within the timeout.
struct SlowController : ::testing::Test {
  ControllerProcess controller{kExampleMap, kSampleValues, 0, {"--delay", "300"}};
};

bool programIniHolds(const ControllerFolder& f, const std::string& text) {
  const fs::path ini = f.folder / "Parameter/Program.ini";
  return fs::exists(ini) && readFile(ini).find(text) != std::string::npos;
}

// OK hands the save over and returns; Program.ini and the audit follow the controller's
// confirmation, taken between events.
TEST_F(SlowController, OkReturnsAtOnceAndProgramIniFollowsTheConfirmation) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  panel.changePassword(2, "geheim");
  panel.session.event([&] { panel.site->footer->touch(10); });
  EXPECT_TRUE(panel.rt.controller->busy());
  EXPECT_FALSE(programIniHolds(f, "Word=geheim"));
  EXPECT_EQ(f.audit().find("pass_2"), std::string::npos);
  // The screen goes on meanwhile.
  panel.session.event([&] { panel.site->key("Tastatur", 1).touch(); });
  EXPECT_EQ(panel.state().Geaendert, kTrue);

  panel.settle();
  EXPECT_FALSE(panel.rt.controller->busy());
  EXPECT_TRUE(programIniHolds(f, "Word=geheim"));
  EXPECT_NE(f.audit().find("parameter<.pass_2>\tchanged"), std::string::npos);
  EXPECT_EQ(Client(controller.port()).password(2), "geheim");
  EXPECT_TRUE(panel.mp.messages.shown.empty());
}

TEST_F(SlowController, TheStopFinishesTheSaveUnderWay) {
  ControllerFolder f(mapFor(controller.port()));
  {
    ControllerPanel panel(f.folder.path());
    panel.changePassword(2, "geheim");
    panel.session.event([&] { panel.site->footer->touch(10); });
    ASSERT_TRUE(panel.rt.controller->busy());
    panel.session.close();
  }
  EXPECT_EQ(Client(controller.port()).password(2), "geheim");
  EXPECT_TRUE(programIniHolds(f, "Word=geheim"));
  EXPECT_NE(f.audit().find("parameter<.pass_2>\tchanged"), std::string::npos);
}

// A controller that answers nothing: the stop waits its timeout, no longer, and says that the
// save was not made; Program.ini is not written ahead of it.
TEST(ControllerStop, AFrozenControllerIsGivenUpAndTheSaveReported) {
  ControllerProcess controller(kExampleMap, kSampleValues);
  ControllerFolder f(mapFor(controller.port()));
  {
    ControllerPanel panel(f.folder.path());
    panel.changePassword(2, "geheim");
    controller.freeze();
    panel.session.event([&] { panel.site->footer->touch(10); });
    panel.session.close();
  }
  controller.thaw();
  EXPECT_NE(f.errorLog().find("controller not saved"), std::string::npos) << f.errorLog();
  EXPECT_FALSE(programIniHolds(f, "Word=geheim"));
  EXPECT_EQ(f.audit().find("pass_2"), std::string::npos);
  EXPECT_EQ(Client(controller.port()).password(2), "2222");
}

// Without any scan asked for: the controller's own rate brings another client's change.
TEST(ControllerScan, AValueChangedElsewhereReachesTheScreenAtTheNextScan) {
  ControllerProcess controller(kExampleMap, kSampleValues);
  const std::string map =
      std::regex_replace(mapFor(controller.port()), std::regex("ScanMs=[0-9]+"), "ScanMs=100");
  ControllerFolder f(map);
  ControllerPanel panel(f.folder.path());
  ASSERT_EQ(panel.state().Passwort(1), "1111");
  Client(controller.port()).setPassword(1, "fremd");
  // Waited for as a condition, never for a time.
  const auto giveUp = SteadyClock::now() + std::chrono::seconds(30);
  while (panel.state().Passwort(1) != "fremd" && SteadyClock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    panel.session.pollController();
  }
  EXPECT_EQ(panel.state().Passwort(1), "fremd");
  EXPECT_EQ(panel.session.levelMarks()(1), session::LevelMark::None);
  EXPECT_TRUE(panel.mp.messages.shown.empty());
}

// The thread tries again on its own, after a wait that grows with each failed attempt.
TEST(ControllerScan, AControllerThatComesBackIsFoundWithoutBeingAsked) {
  ControllerProcess controller(kExampleMap, kSampleValues);
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  controller.kill();
  panel.settle();
  ASSERT_TRUE(panel.rt.controllerOffline());
  controller.restart();
  const auto giveUp = SteadyClock::now() + std::chrono::seconds(60);
  while (panel.rt.controllerOffline() && SteadyClock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    panel.session.pollController();
  }
  EXPECT_FALSE(panel.rt.controllerOffline());
}

}  // namespace
}  // namespace orlenta::proof
