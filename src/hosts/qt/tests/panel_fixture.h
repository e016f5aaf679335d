#pragma once
// A fresh copy of the sample panel folder, the Qt application on the offscreen platform, and
// helpers that act as the operator: real mouse and key events through the whole stack.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <memory>

#include "base/tests/test_folders.h"
#include "hosts/qt/panel_host.h"
#include "runtime/files/disk_files.h"
#include "runtime/variables/variable_store.h"

namespace orlenta::qt::testing {

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = disk_test::madeTemporaryFolder("orlenta-qt-test");
    std::filesystem::copy(ORLENTA_SOURCE_DIR "/panel", folder,
                          std::filesystem::copy_options::recursive);
  }
  void TearDown() override {
    host.reset();
    std::filesystem::remove_all(folder);
  }

  // Creates the host; the variables set here stand before the control starts.
  PanelHost& open(std::vector<std::pair<std::string, Variant>> settings = {},
                  bool answerMessages = true) {
    PanelHost::Options options;
    options.answerMessages = answerMessages;
    options.errorStream = nullptr;
    host = std::make_unique<PanelHost>(folder.string(), options);
    for (auto& [name, value] : settings) host->variables().assign(name, value);
    return *host;
  }
  PanelHost& run(std::vector<std::pair<std::string, Variant>> settings = {},
                 bool answerMessages = true) {
    open(std::move(settings), answerMessages);
    host->start();
    host->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host->window()));
    return *host;
  }

  void touch(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  }
  void touch(const std::string& name, int index = design::kNoIndex) {
    touch(host->widget(name, index));
  }
  void type(const QString& text) { QTest::keyClicks(host->keyboardTarget(), text); }
  void press(Qt::Key key) { QTest::keyClick(host->keyboardTarget(), key); }

  // A file of the folder once the saves handed over are written.
  std::string read(const std::string& rel) const {
    settle();
    return disk_test::readFile(folder / rel);
  }
  // What the store has made durable: the variable file with its journal laid over it.
  runtime::VariableMap savedVariables() const {
    settle();
    runtime::DiskFiles disk;
    return runtime::storedVariables(disk, (folder / "Parameter/Variables.txt").string());
  }

  // The saves' writer (and the controller) have done what they were handed, and the screen
  // has taken the outcome.
  void settle() const {
    if (host) host->session().settleController();
  }

  std::filesystem::path folder;
  std::unique_ptr<PanelHost> host;
};

}  // namespace orlenta::qt::testing
