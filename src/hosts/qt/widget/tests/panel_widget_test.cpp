// The widget as an application holds it: in a layout of its own window, the operator's touches
// and keys through real Qt events, and what the application hears of them.

#include <gtest/gtest.h>

#include <orlenta/panel_widget.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <regex>

#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"
#include "base/variable_names.h"
#include "hosts/qt/tests/wait_until.h"
#include "hosts/qt/widget/finishing_panels.h"
#include "runtime/files/disk_files.h"
#include "runtime/variables/variable_store.h"
#include "tests/controller_process.h"
#include "tests/panel_process.h"

namespace orlenta {
namespace {

namespace fs = std::filesystem;

const std::string kMap = ORLENTA_SOURCE_DIR "/panel/Parameter/Modbus.ini.example";
const std::string kValues = ORLENTA_SOURCE_DIR "/panel/Parameter/Variables.txt";

class PanelWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(ORLENTA_SOURCE_DIR "/panel", folder.path(), fs::copy_options::recursive);
  }
  // A widget's save finishes after it went: the folder stays until that has ended.
  void TearDown() override {
    window.reset();
    qt::finishing::waitFor(folder.path());
  }

  PanelWidget& open() {
    PanelWidget::Options options;
    options.panelFolder = QString::fromStdString(folder.path());
    options.answerMessages = true;
    options.report = [this](const QString& line) { reports << line; };
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    panel = new PanelWidget(options, window.get());
    layout->addWidget(panel);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The screen starts on the turn of the event loop after the first show.
    if (panel->isValid()) {
      EXPECT_TRUE(qt::testing::waitUntil([this] { return panel->level() != 0; }, 20000));
    }
    return *panel;
  }

  // The folder's controller map aimed at the simulated controller, with a timeout that a slow
  // one meets even on a loaded machine.
  void useController(const proof::ControllerProcess& controller) {
    std::string map = disk_test::readFile(kMap);
    map = std::regex_replace(map, std::regex("Port=5020"),
                             "Port=" + std::to_string(controller.port()));
    map = std::regex_replace(map, std::regex("TimeoutMs=500"), "TimeoutMs=5000");
    disk_test::writeFile(folder / "Parameter/Modbus.ini", map);
  }
  // The screen holds the controller's values once the header no longer says they are being
  // read (the language text Controller.4).
  bool readingController() const {
    for (QLabel* label : panel->findChildren<QLabel*>())
      if (label->text().contains("Steuerung wird gelesen")) return true;
    return false;
  }

  QWidget* part(const QString& name) const { return panel->findChild<QWidget*>(name); }
  void touch(const QString& name) {
    QWidget* w = part(name);
    ASSERT_NE(w, nullptr) << name.toStdString();
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }
  QWidget* keys() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && panel->isAncestorOf(focus) ? focus : part("surface");
  }
  // The operator gives level 2 a new password and confirms it; OK is still to come.
  void enterPassword(const QString& text) {
    touch("PasswortAusgabe(2)");
    QTest::keyClick(keys(), Qt::Key_End);
    for (int n = 0; n < 12; ++n) QTest::keyClick(keys(), Qt::Key_Backspace);
    QTest::keyClicks(keys(), text);
    QTest::keyClick(keys(), Qt::Key_Return);
  }
  // What the application hears of the save from now on, in order.
  void listen() {
    const auto said = [this](const char* what, bool on) {
      heard << QString::fromUtf8(what) + (on ? " true" : " false");
    };
    QObject::connect(panel, &PanelWidget::savingChanged, panel,
                     [said](bool on) { said("saving", on); });
    QObject::connect(panel, &PanelWidget::pendingChanged, panel,
                     [said](bool on) { said("pending", on); });
    QObject::connect(panel, &PanelWidget::saved, panel, [this] { heard << "saved"; });
    QObject::connect(panel, &PanelWidget::saveFailed, panel, [this] { heard << "saveFailed"; });
  }
  runtime::VariableMap savedVariables() const {
    runtime::DiskFiles disk;
    return runtime::storedVariables(disk, folder.path() + "/Parameter/Variables.txt");
  }

  disk_test::TempFolder folder;
  std::unique_ptr<QWidget> window;
  PanelWidget* panel = nullptr;
  QStringList reports;
  QStringList heard;
};

TEST_F(PanelWidgetTest, FitsALayoutAtTheDesignSizeWithNamedElements) {
  open();
  ASSERT_TRUE(panel->isValid());
  const QSize hint = panel->sizeHint();
  EXPECT_GE(hint.width(), 640);
  EXPECT_GE(hint.height(), 400);
  EXPECT_EQ(panel->minimumSizeHint(), hint);
  EXPECT_GE(panel->width(), hint.width());
  EXPECT_GE(panel->height(), hint.height());
  for (const char* name :
       {"PasswortAusgabe(1)", "PasswortAusgabe(5)", "EingabeZeile", "Fußzeile(10)"})
    EXPECT_NE(part(QString::fromUtf8(name)), nullptr) << name;
}

// Pending until the save is committed, not when OK is touched: the order is the header's.
TEST_F(PanelWidgetTest, AnOkIsSavingUntilTheCommitThenSavedAndNothingPending) {
  open();
  listen();
  enterPassword("4321");
  EXPECT_TRUE(panel->pending());
  EXPECT_FALSE(panel->saving());
  touch("Fußzeile(10)");
  ASSERT_TRUE(qt::testing::waitUntil([&] { return heard.contains("saving false"); }, 20000))
      << heard.join(", ").toStdString();
  // The entry's own saves are no save of the operator's: one saved(), after the OK's commit.
  EXPECT_EQ(heard,
            (QStringList{"pending true", "saving true", "saved", "pending false", "saving false"}));
  EXPECT_FALSE(panel->pending());
  EXPECT_FALSE(panel->saving());
  EXPECT_EQ(toText(savedVariables().at(vars::passwort(2))), "4321");
}

TEST_F(PanelWidgetTest, EscDiscardsAtOnceWithoutASave) {
  open();
  listen();
  enterPassword("4321");
  touch("Fußzeile(11)");
  EXPECT_FALSE(panel->pending());
  EXPECT_EQ(heard, (QStringList{"pending true", "pending false"}));
}

// An application that closes the screen straight from a slot: as OK begins the save (inside
// the touch's own step) or once it is saved (from a poll between events). The save is still
// carried out.
struct DeletedFrom {
  const char* name;
  bool atTheCommit;
};
class DeletedFromTest : public PanelWidgetTest,
                        public ::testing::WithParamInterface<DeletedFrom> {};

TEST_P(DeletedFromTest, ASlotMayDeleteTheWidget) {
  open();
  const QPointer<PanelWidget> widget(panel);
  const auto close = [this] {
    delete panel;
    panel = nullptr;
  };
  if (GetParam().atTheCommit)
    QObject::connect(panel, &PanelWidget::saved, panel, close);
  else
    QObject::connect(panel, &PanelWidget::savingChanged, panel, close);
  enterPassword("4321");
  touch("Fußzeile(10)");
  ASSERT_TRUE(qt::testing::waitUntil([&] { return widget.isNull(); }, 20000));
  qt::finishing::waitFor(folder.path());
  EXPECT_EQ(toText(savedVariables().at(vars::passwort(2))), "4321");
}

INSTANTIATE_TEST_SUITE_P(Slots, DeletedFromTest,
                         ::testing::Values(DeletedFrom{"SavingChanged", false},
                                           DeletedFrom{"Saved", true}),
                         table_test::rowName);

// A file of the save made a folder after the start: the write fails, the operator is told and
// the application too, with the file named; no saved().
struct BrokenSave {
  const char* name;
  const char* file;
  const char* named;
  // Committed without its copy, the changes are saved; not committed, they stay pending.
  bool committed;
};
class SaveFailedTest : public PanelWidgetTest, public ::testing::WithParamInterface<BrokenSave> {};

TEST_P(SaveFailedTest, SaveFailedWheneverTheOperatorIsTold) {
  open();
  QSignalSpy saved(panel, &PanelWidget::saved);
  QSignalSpy failed(panel, &PanelWidget::saveFailed);
  const fs::path broken = fs::path(folder.path()) / GetParam().file;
  fs::remove(broken);
  fs::create_directory(broken);
  enterPassword("8765");
  listen();
  touch("Fußzeile(10)");
  ASSERT_TRUE(qt::testing::waitUntil([&] { return heard.contains("saving false"); }, 20000))
      << reports.join("\n").toStdString();
  ASSERT_GE(failed.count(), 1);
  EXPECT_EQ(saved.count(), 0);
  const QStringList told =
      GetParam().committed
          ? QStringList{"saving true", "saveFailed", "pending false", "saving false"}
          : QStringList{"saving true", "saveFailed", "saving false"};
  EXPECT_EQ(heard, told);
  EXPECT_EQ(panel->pending(), !GetParam().committed);
  for (const QList<QVariant>& signal : failed)
    EXPECT_TRUE(signal.at(0).toString().contains(GetParam().named))
        << signal.at(0).toString().toStdString();
  // The reports went to the application's handler.
  EXPECT_FALSE(reports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, SaveFailedTest,
    ::testing::Values(BrokenSave{"TheMastersJournal", "Parameter/Variables.journal", "Variables",
                                 false},
                      BrokenSave{"ProgramIni", "Parameter/Program.ini", "Program.ini", true}),
    table_test::rowName);

// The machine's controller (the simulated one) goes away while the screen runs: the save is not
// confirmed, and the widget says that the controller is offline.
TEST_F(PanelWidgetTest, AControllerThatGoesIsOfflineAndItsSaveFailed) {
  proof::ControllerProcess controller(kMap, kValues);
  useController(controller);
  open();
  ASSERT_TRUE(qt::testing::waitUntil([&] { return !readingController(); }, 20000));
  EXPECT_TRUE(panel->controllerOnline());
  QSignalSpy online(panel, &PanelWidget::controllerOnlineChanged);
  QSignalSpy saved(panel, &PanelWidget::saved);
  QSignalSpy failed(panel, &PanelWidget::saveFailed);
  controller.kill();
  enterPassword("1357");
  touch("Fußzeile(10)");
  // The controller's thread carries the save out and brings it back failed.
  ASSERT_TRUE(qt::testing::waitUntil([&] { return failed.count() >= 1; }, 60000));
  EXPECT_EQ(saved.count(), 0);
  EXPECT_TRUE(failed.last().at(0).toString().contains("controller"))
      << failed.last().at(0).toString().toStdString();
  // Waited for as a condition, never for a time.
  ASSERT_TRUE(qt::testing::waitUntil([&] { return !panel->controllerOnline(); }, 60000));
  ASSERT_EQ(online.count(), 1);
  EXPECT_FALSE(online.at(0).at(0).toBool());
}

// The widget goes while a controller that takes its time over every answer has the save: the
// GUI thread is back at once, and the save reaches its outcome without it. A widget opened
// again on the folder waits for that and finds it committed and copied.
TEST_F(PanelWidgetTest, GoesAtOnceDuringASaveThatFinishesWithoutIt) {
  proof::ControllerProcess controller(kMap, kValues, 0, {"--delay", "300"});
  useController(controller);
  open();
  ASSERT_TRUE(qt::testing::waitUntil([&] { return !readingController(); }, 20000));
  enterPassword("1357");
  touch("Fußzeile(10)");
  ASSERT_TRUE(panel->saving());

  QElapsedTimer timer;
  timer.start();
  delete panel;
  const qint64 took = timer.elapsed();
  panel = nullptr;
  EXPECT_LT(took, 50) << "ms on the GUI thread";
  RecordProperty("gui_thread_ms", static_cast<int>(took));

  open();
  ASSERT_TRUE(panel->isValid()) << panel->errorString().toStdString();
  const std::string ini = disk_test::readFile(folder / "Parameter/Program.ini");
  EXPECT_TRUE(std::regex_search(ini, std::regex(R"(\[Password2\]\s+Word=1357)"))) << ini;
  EXPECT_NE(disk_test::readFile(folder / "Log/Audit.log").find("parameter<.pass_2>\tchanged"),
            std::string::npos);
  // Gone before its controller.
  window.reset();
  qt::finishing::waitFor(folder.path());
}

// An application that deletes the widget during such a save and returns from main: its end
// waits until the save has reached Program.ini.
TEST_F(PanelWidgetTest, TheApplicationsEndWaitsForTheSaveOfAWidgetThatWent) {
  proof::ControllerProcess controller(kMap, kValues, 0, {"--delay", "300"});
  useController(controller);
  disk_test::TempFolder work;
  const process_test::ProcessRun run =
      process_test::runProcess({ORLENTA_WIDGET_EXIT_PROBE, folder.path(), "2468"},
                               {"QT_QPA_PLATFORM=offscreen"}, work.path());
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string ini = disk_test::readFile(folder / "Parameter/Program.ini");
  EXPECT_TRUE(std::regex_search(ini, std::regex(R"(\[Password2\]\s+Word=2468)"))) << ini;
}

TEST_F(PanelWidgetTest, ANewLevelWaitsForThePendingChanges) {
  open();
  QSignalSpy levels(panel, &PanelWidget::levelChanged);
  ASSERT_EQ(panel->level(), 3);  // the sample folder's
  panel->setLevel(4);
  EXPECT_EQ(panel->level(), 3);  // outside the application's call
  ASSERT_TRUE(qt::testing::waitUntil([&] { return panel->level() == 4; }, 20000));
  ASSERT_EQ(levels.count(), 1);
  EXPECT_EQ(levels.at(0).at(0).toInt(), 4);
  EXPECT_EQ(toInteger(savedVariables().at(vars::kPasswortStufe)), 4);

  enterPassword("2468");
  ASSERT_TRUE(panel->pending());
  panel->setLevel(5);
  QApplication::processEvents();
  EXPECT_EQ(panel->level(), 4);
  EXPECT_TRUE(panel->pending());  // the edit is still there to be saved
  touch("Fußzeile(10)");
  ASSERT_TRUE(qt::testing::waitUntil([&] { return panel->level() == 5; }, 20000));
  EXPECT_EQ(toText(savedVariables().at(vars::passwort(2))), "2468");
  EXPECT_EQ(levels.count(), 2);
  // The level and the control's name are the application's; the operator's password alone
  // is audited. setLevel once was, and so was every start's name.
  const std::string audit = disk_test::readFile(folder / "Log/Audit.log");
  EXPECT_NE(audit.find("parameter<.pass_2>\tchanged"), std::string::npos) << audit;
  EXPECT_EQ(audit.find(vars::kPasswortStufe), std::string::npos) << audit;
  EXPECT_EQ(audit.find(vars::kOcxName), std::string::npos) << audit;
}

TEST_F(PanelWidgetTest, AFolderThatCannotBeOpenedGivesAnInvalidWidgetThatSaysWhy) {
  PanelWidget::Options options;
  options.panelFolder = QString::fromStdString(folder.path() + "/missing");
  PanelWidget widget(options);
  EXPECT_FALSE(widget.isValid());
  EXPECT_TRUE(widget.errorString().contains("missing")) << widget.errorString().toStdString();
  EXPECT_EQ(widget.level(), 0);
}

}  // namespace
}  // namespace orlenta
