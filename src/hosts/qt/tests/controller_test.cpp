// The Qt host with a controller that cannot be reached: the show reports it once, OK writes
// nothing it never read, the operator is told in message boxes that OK did not save, and the
// header says that the controller is offline.

#include <QLabel>
#include <regex>

#include "hosts/qt/tests/panel_fixture.h"
#include "tests/controller_process.h"

namespace orlenta::qt::testing {
namespace {

TEST_F(PanelTest, AnUnreachableControllerIsToldInAMessageBoxAndInTheHeader) {
  const std::string map = disk_test::readFile(folder / "Parameter/Modbus.ini.example");
  disk_test::writeFile(folder / "Parameter/Modbus.ini",
                       std::regex_replace(map, std::regex("Port=5020"),
                                          "Port=" + std::to_string(proof::unusedPort())));
  run();
  // The show's reads of twenty variables: one report.
  const std::string shown = read("Log/ErrMessages.log");
  EXPECT_EQ(shown.find("ErrMessage", shown.find("ErrMessage") + 1), std::string::npos) << shown;
  touch("Tastatur", 1);
  touch("Fußzeile", 10);
  // Nothing was read, so nothing of it is written, and Program.ini never ahead of the
  // controller; the levels box, then the controller's.
  EXPECT_FALSE(std::filesystem::exists(folder / "Parameter/Program.ini"));
  EXPECT_EQ(host->messages(),
            (std::vector<std::string>{
                "Die Einstellungen dieser Stufen wurden nicht gespeichert, weil sie nicht gelesen "
                "werden konnten: 1, 2, 3, 4, 5",
                "Die Einstellungen sind nicht in der Steuerung gespeichert. Die Steuerung ist "
                "nicht erreichbar oder hat sie nicht übernommen."}));
  // The header says so after the event, not at its timer's next tick.
  auto offlineShown = [&] {
    for (QLabel* label : host->widget("Header")->findChildren<QLabel*>())
      if (label->text().contains("Steuerung offline")) return true;
    return false;
  };
  EXPECT_TRUE(offlineShown());
}

}  // namespace
}  // namespace orlenta::qt::testing
