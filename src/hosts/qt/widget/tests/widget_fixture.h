#pragma once
// The widget as an application holds it: in a layout of its own window, the operator's touches
// and keys through real Qt events, and what the application hears of them.

#include <gtest/gtest.h>

#include <orlenta/panel_widget.h>
#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>

#include "base/variable_names.h"
#include "hosts/qt/tests/wait_until.h"
#include "hosts/qt/widget/finishing_panels.h"
#include "runtime/files/disk_files.h"
#include "runtime/tests/test_folders.h"
#include "runtime/variables/variable_store.h"
#include "tests/controller_process.h"

namespace orlenta::widget_test {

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

  // The widget in a window of the application's; `adjust` changes the options first.
  PanelWidget& open(const std::function<void(PanelWidget::Options&)>& adjust = {}) {
    PanelWidget::Options options;
    options.panelFolder = QString::fromStdString(folder.path());
    options.answerMessages = true;
    options.report = [this](const QString& line) { reports << line; };
    if (adjust) adjust(options);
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

}  // namespace orlenta::widget_test
