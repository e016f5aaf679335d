// The Qt host with a controller that cannot be reached: the operator is told in a message box
// that OK did not save, and the header says that the controller is offline.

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
  touch("Tastatur", 1);
  touch("Fußzeile", 10);
  ASSERT_FALSE(host->messages().empty());
  EXPECT_EQ(host->messages().back(),
            "Die Einstellungen sind nicht in der Steuerung gespeichert. Die Steuerung ist nicht "
            "erreichbar oder hat sie nicht übernommen.");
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
