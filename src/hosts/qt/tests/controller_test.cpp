// The Qt host with a controller that cannot be reached: the show reports it once, OK writes
// nothing it never read, the operator is told in message boxes that OK did not save, and the
// header says that the controller is offline. With one that answers, the header and the level
// headings follow its image between events, woken by the controller's thread.

#include <QLabel>
#include <QRegularExpression>
#include <QTimer>
#include <regex>
#include <set>
#include <string>

#include "base/text_keys.h"
#include "hosts/qt/tests/panel_fixture.h"
#include "hosts/qt/tests/wait_until.h"
#include "tests/controller_panel.h"
#include "tests/controller_process.h"

namespace orlenta::qt::testing {
namespace {

TEST_F(PanelTest, AnUnreachableControllerIsToldInAMessageBoxAndInTheHeader) {
  const std::string map = disk_test::readFile(folder / "Parameter/Modbus.ini.example");
  disk_test::writeFile(folder / "Parameter/Modbus.ini",
                       std::regex_replace(map, std::regex("Port=5020"),
                                          "Port=" + std::to_string(proof::unusedPort())));
  run();
  // The reads of twenty variables while it is offline: one report at most, besides the line
  // that logs it going offline.
  const std::string shown = read("Log/ErrMessages.log");
  EXPECT_EQ(shown.find("is offline:", shown.find("is offline:") + 1), std::string::npos) << shown;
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

// A language file without a single text, beside a controller that cannot be reached: every
// text on the screen, in the header and in the boxes is the panel's built-in one, never a key.
TEST_F(PanelTest, NoRawTextKeyShowsWhereTheLanguageFileHasNoTexts) {
  const std::string map = disk_test::readFile(folder / "Parameter/Modbus.ini.example");
  disk_test::writeFile(folder / "Parameter/Modbus.ini",
                       std::regex_replace(map, std::regex("Port=5020"),
                                          "Port=" + std::to_string(proof::unusedPort())));
  disk_test::writeFile(folder / "Language/de.ini", "; no texts yet\n");
  run();
  touch("Tastatur", 1);
  touch("Fußzeile", 10);
  EXPECT_EQ(host->messages(),
            (std::vector<std::string>{
                texts::builtInText(texts::kNotRead)
                    .replace(texts::builtInText(texts::kNotRead).find("%1"), 2, "1, 2, 3, 4, 5"),
                texts::builtInText(texts::kControllerNotSaved)}));
  QStringList shown;
  for (QLabel* label : host->window()->findChildren<QLabel*>()) shown << label->text();
  for (const std::string& message : host->messages()) shown << QString::fromStdString(message);
  const QRegularExpression key(
      R"((Orlenta|Brevane|Standard|Header|Controller|Keypad|Passwords)\.\d)");
  for (const QString& text : shown) EXPECT_FALSE(key.match(text).hasMatch()) << text.toStdString();
  EXPECT_TRUE(shown.contains("Passwords and access rights")) << shown.join(" | ").toStdString();
  EXPECT_TRUE(shown.contains("Machine 1 · Controller offline")) << shown.join(" | ").toStdString();
}

// A controller slow to answer: the header says that it is being read and every heading that
// its level was not read yet; once read, nothing is marked. A change made elsewhere to a level
// whose change waits on the screen marks that heading, and only that one. No event brings
// any of it: the header's timer is stopped, so that only the thread's wake does.
TEST_F(PanelTest, TheHeaderAndTheHeadingsFollowTheControllersImage) {
  proof::ControllerProcess controller(proof::kExampleMap, proof::kSampleValues, 0,
                                      {"--delay", "2000"});
  // Scans as often as a panel's, each answer within the timeout.
  std::string map = proof::mapFor(controller.port());
  map = std::regex_replace(map, std::regex("TimeoutMs=1500"), "TimeoutMs=5000");
  map = std::regex_replace(map, std::regex("ScanMs=600000"), "ScanMs=500");
  disk_test::writeFile(folder / "Parameter/Modbus.ini", map);
  run();
  for (QTimer* timer : host->widget("Header")->findChildren<QTimer*>()) timer->stop();
  auto text = [&](const char* key) {
    return QString::fromStdString(proof::text(host->runtime(), key));
  };
  auto headerSays = [&](const char* key) {
    for (QLabel* label : host->widget("Header")->findChildren<QLabel*>())
      if (label->text().contains(text(key))) return true;
    return false;
  };
  // What the operator sees: the heading's ground in the warning colour, and its tab.
  auto marked = [&](int level) {
    QWidget* heading = host->widget("Kopf", level);
    return heading->grab().toImage().pixelColor(2, 2) == LevelMarkPainter::warningColour();
  };
  auto tab = [&](int level) { return host->levelMarks().tab(level); };

  EXPECT_TRUE(headerSays(texts::kControllerReading));
  for (int level = 1; level <= 5; ++level) {
    EXPECT_TRUE(marked(level)) << level;
    ASSERT_NE(tab(level), nullptr);
    EXPECT_TRUE(tab(level)->isVisible()) << level;
    EXPECT_EQ(tab(level)->text(), text(texts::kControllerUnread)) << level;
  }

  ASSERT_TRUE(waitUntil([&] { return !headerSays(texts::kControllerReading); }, 30000));
  EXPECT_FALSE(headerSays(texts::kControllerOffline));
  for (int level = 1; level <= 5; ++level) {
    EXPECT_FALSE(marked(level)) << level;
    EXPECT_FALSE(tab(level)->isVisible()) << level;
  }

  touch("Tastatur", 1);
  ASSERT_EQ(host->control()->state().Geaendert, kTrue);
  proof::Client(controller.port()).setFlags(1, 0b1110);
  ASSERT_TRUE(waitUntil([&] { return marked(1); }, 30000));
  EXPECT_TRUE(tab(1)->isVisible());
  EXPECT_EQ(tab(1)->text(), text(texts::kControllerMoved));
  for (int level = 2; level <= 5; ++level) EXPECT_FALSE(marked(level)) << level;
}

// Counts the paints of the widgets it watches.
class Paints : public QObject {
 public:
  void watch(QWidget* widget) { widget->installEventFilter(this); }
  std::set<std::string> painted;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted.insert(watched->objectName().toStdString());
    return false;
  }
};

// A change made elsewhere reaches the screen as a reading of the settings, which gives every
// key its picture again: only the key whose picture changed is painted again, so that the
// change shows without the twenty keys painted first.
TEST_F(PanelTest, AChangeMadeElsewhereRepaintsOnlyItsKey) {
  proof::ControllerProcess controller(proof::kExampleMap, proof::kSampleValues);
  disk_test::writeFile(folder / "Parameter/Modbus.ini",
                       std::regex_replace(proof::mapFor(controller.port()),
                                          std::regex("ScanMs=600000"), "ScanMs=100"));
  run();
  settle();
  ASSERT_EQ(host->control()->state().TastaturFreigabe(1), kTrue);
  QTest::qWait(50);  // what the show left to paint
  Paints paints;
  for (int level = 1; level <= 5; ++level)
    for (const char* key :
         {"Tastatur", "SchlüsselSchalter1", "SchlüsselSchalter2", "SchlüsselSchalter3"})
      paints.watch(host->widget(key, level));
  proof::Client(controller.port()).setFlags(1, 0);
  ASSERT_TRUE(waitUntil([&] { return paints.painted.count("Tastatur(1)") == 1; }, 30000));
  QTest::qWait(50);
  EXPECT_EQ(host->control()->state().TastaturFreigabe(1), kFalse);
  EXPECT_EQ(paints.painted, std::set<std::string>{"Tastatur(1)"});
}

}  // namespace
}  // namespace orlenta::qt::testing
