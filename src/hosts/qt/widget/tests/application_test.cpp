// The widget inside an application's own window: the focus the application gives, nothing modal
// inside its calls, every report through its handler, and its own navigation's save, discard
// and reload.

#include <unistd.h>

#include <QLineEdit>
#include <QStackedWidget>
#include <QTimer>
#include <cstdio>

#include "hosts/qt/widget/tests/widget_fixture.h"

namespace orlenta::widget_test {
namespace {

class ApplicationTest : public PanelWidgetTest {
 protected:
  // A line edit of the application's, beside the panel in the same window.
  QLineEdit* lineEditBeside() {
    auto* edit = new QLineEdit(window.get());
    window->layout()->addWidget(edit);
    edit->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return edit;
  }
  bool panelHasFocus() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && panel->isAncestorOf(focus);
  }
  std::string password(int level) const {
    return toText(savedVariables().at(vars::passwort(level)));
  }
};

TEST_F(ApplicationTest, TheFocusIsTheApplicationsToGive) {
  open();
  QLineEdit* edit = lineEditBeside();
  EXPECT_FALSE(panelHasFocus()) << "taken on its own";

  edit->setFocus();
  QTest::keyClicks(edit, "ab");
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->text(), "ab");

  // A touch on the panel gives it the keys; the application takes them back by setFocus and
  // by a click.
  touch("PasswortAusgabe(2)");
  EXPECT_TRUE(panelHasFocus());
  edit->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(edit->hasFocus());
  QTest::keyClicks(edit, "c");
  EXPECT_EQ(edit->text(), "abc");
  panel->setFocus();
  EXPECT_TRUE(panelHasFocus());
  QTest::mouseClick(edit, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(edit->hasFocus());
}

TEST_F(ApplicationTest, APanelOnAHiddenPageHoldsNoFocus) {
  open();
  window->layout()->removeWidget(panel);
  auto* pages = new QStackedWidget(window.get());
  window->layout()->addWidget(pages);
  pages->addWidget(panel);
  auto* edit = new QLineEdit;
  pages->addWidget(edit);
  pages->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  touch("PasswortAusgabe(2)");
  ASSERT_TRUE(panelHasFocus());

  pages->setCurrentWidget(edit);
  QApplication::processEvents();
  EXPECT_FALSE(panelHasFocus());
  edit->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(edit, "login");
  EXPECT_EQ(edit->text(), "login");
  EXPECT_FALSE(panelHasFocus());
}

// A timer due at once counts every turn of an event loop run inside the constructor.
struct EventLoopTurns {
  QTimer timer;
  int turns = 0;
  EventLoopTurns() {
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [this] { ++turns; });
    timer.start();
  }
};

TEST_F(ApplicationTest, AnEmptyFolderGivesAnInvalidWidgetAtOnceAndStaysEmpty) {
  disk_test::TempFolder empty;
  EventLoopTurns loop;
  PanelWidget::Options options;
  options.panelFolder = QString::fromStdString(empty.path());
  PanelWidget widget(options);
  EXPECT_EQ(loop.turns, 0);
  EXPECT_FALSE(widget.isValid());
  EXPECT_TRUE(widget.errorString().contains("No panel folder"))
      << widget.errorString().toStdString();
  EXPECT_TRUE(fs::is_empty(empty.path()));
}

// A folder whose pictures are missing: the screen has messages for the operator. None comes
// inside the constructor or a property setter; with a handler they reach the application from
// the event loop, and no box ever opens.
TEST_F(ApplicationTest, MessagesComeFromTheEventLoopToTheApplicationsHandler) {
  for (const auto& entry : fs::directory_iterator(folder / "Orlenta"))
    if (entry.path().extension() == ".gif") fs::remove(entry.path());
  QStringList messages;
  bool modalSeen = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout,
                   [&] { modalSeen = modalSeen || QApplication::activeModalWidget() != nullptr; });
  watch.start(5);
  EventLoopTurns loop;
  open([&](PanelWidget::Options& o) {
    o.answerMessages = false;
    o.message = [&](const QString& text) { messages << text; };
  });
  ASSERT_TRUE(qt::testing::waitUntil([&] { return !messages.isEmpty(); }, 20000));
  EXPECT_TRUE(messages.first().contains("can not be loaded")) << messages.first().toStdString();

  const int before = static_cast<int>(messages.size());
  panel->setLevel(4);
  EXPECT_EQ(messages.size(), before) << "inside the setter";
  ASSERT_TRUE(qt::testing::waitUntil([&] { return panel->level() == 4; }, 20000));
  EXPECT_FALSE(modalSeen);
}

// The controller's thread loses the controller: its report reaches the application's handler
// and nothing reaches standard error.
TEST_F(ApplicationTest, ControllerReportsReachTheHandlerNotStandardError) {
  disk_test::TempFolder errors;
  const std::string errorFile = errors.path() + "/stderr";
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* capture = std::fopen(errorFile.c_str(), "w");
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), 2);
  {
    proof::ControllerProcess controller(kMap, kValues);
    useController(controller);
    open();
    ASSERT_TRUE(qt::testing::waitUntil([&] { return !readingController(); }, 20000));
    controller.kill();
    ASSERT_TRUE(qt::testing::waitUntil([&] { return !panel->controllerOnline(); }, 60000));
    ASSERT_TRUE(qt::testing::waitUntil(
        [&] { return reports.join("\n").contains("controller offline"); }, 20000))
        << reports.join("\n").toStdString();
    window.reset();
    qt::finishing::waitFor(folder.path());
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(capture);
  const std::string written = disk_test::readFile(errorFile);
  EXPECT_EQ(written.find("controller offline"), std::string::npos) << written;
  EXPECT_EQ(written.find("orlenta:"), std::string::npos) << written;
}

TEST_F(ApplicationTest, SaveDiscardAndReloadForTheApplicationsNavigation) {
  open();
  QSignalSpy saved(panel, &PanelWidget::saved);
  enterPassword("2468");
  ASSERT_TRUE(panel->pending());
  panel->save();
  ASSERT_TRUE(
      qt::testing::waitUntil([&] { return saved.count() == 1 && !panel->pending(); }, 20000));
  EXPECT_EQ(password(2), "2468");

  enterPassword("1111");
  panel->discard();
  ASSERT_TRUE(qt::testing::waitUntil([&] { return !panel->pending(); }, 20000));
  enterPassword("2222");
  panel->reload();
  ASSERT_TRUE(qt::testing::waitUntil([&] { return !panel->pending(); }, 20000));
  EXPECT_EQ(saved.count(), 1);
  EXPECT_EQ(password(2), "2468");
}

TEST_F(ApplicationTest, HidingKeepsTheChangesAndClosingDiscardsThemWithAReport) {
  open();
  enterPassword("3579");
  window->hide();
  QApplication::processEvents();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(panel->pending());

  const std::string before = password(2);
  delete panel;
  panel = nullptr;
  EXPECT_TRUE(reports.join("\n").contains("discarded")) << reports.join("\n").toStdString();
  window.reset();
  qt::finishing::waitFor(folder.path());
  EXPECT_EQ(password(2), before);
}

}  // namespace
}  // namespace orlenta::widget_test
