// An application that ends while the widget it deleted still finishes a save, for the widget's
// tests: on the panel folder FOLDER (whose controller takes its time), it gives level 2 the
// password PASSWORD, touches OK, deletes the widget during the save and returns from main.
//
//   widget_exit_probe FOLDER PASSWORD
//
// Exit status 0 once that is done; 2 when the screen never became ready or OK made no save.

#include <orlenta/panel_widget.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <cstdio>

namespace {

// The header says so while the controller's values are being read (the text Controller.4).
bool readingController(const QWidget& panel) {
  for (const QLabel* label : panel.findChildren<QLabel*>())
    if (label->text().contains("Steuerung wird gelesen")) return true;
  return false;
}

void touch(QWidget* w) {
  if (w != nullptr) QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

QWidget* keys(QWidget& panel) {
  QWidget* focus = QApplication::focusWidget();
  return focus && panel.isAncestorOf(focus) ? focus : panel.findChild<QWidget*>("surface");
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc != 3) {
    std::fputs("usage: widget_exit_probe FOLDER PASSWORD\n", stderr);
    return 2;
  }
  orlenta::PanelWidget::Options options;
  options.panelFolder = QString::fromLocal8Bit(argv[1]);
  options.answerMessages = true;
  auto* panel = new orlenta::PanelWidget(options);
  panel->show();
  const QDeadlineTimer ready(20000);
  while (!ready.hasExpired() && (!panel->isVisible() || readingController(*panel)))
    QApplication::processEvents(QEventLoop::AllEvents, 10);

  touch(panel->findChild<QWidget*>("PasswortAusgabe(2)"));
  QTest::keyClick(keys(*panel), Qt::Key_End);
  for (int n = 0; n < 12; ++n) QTest::keyClick(keys(*panel), Qt::Key_Backspace);
  QTest::keyClicks(keys(*panel), QString::fromLocal8Bit(argv[2]));
  QTest::keyClick(keys(*panel), Qt::Key_Return);
  touch(panel->findChild<QWidget*>(QString::fromUtf8("Fußzeile(10)")));
  if (!panel->saving()) {
    std::fputs("widget_exit_probe: OK made no save\n", stderr);
    return 2;
  }
  delete panel;
  return 0;
}
