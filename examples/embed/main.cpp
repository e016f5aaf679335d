// orlenta-embed: a machine application of its own that shows the password screen inside its
// main window, beside controls of its own, and hears of the operator's saves.
//
//   orlenta-embed --panel /srv/panel           the window, until it is closed
//   orlenta-embed --panel /srv/panel --once    shows it, sets the level, acts as the operator
//                                              once (a new password for level 2 and OK), says
//                                              what it heard and exits

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QTimer>
#include <cstdio>

#include "main_window.h"
#include "plc_variables.h"

namespace {

void touch(QWidget* widget) {
  if (widget == nullptr) return;
  const QPointF at = widget->rect().center();
  const QPointF global = widget->mapToGlobal(at);
  for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
  QApplication::processEvents();
}

void press(orlenta::PanelWidget* panel, int key, const QString& text = {}) {
  QWidget* focus = QApplication::focusWidget();
  QWidget* target =
      focus && panel->isAncestorOf(focus) ? focus : panel->findChild<QWidget*>("surface");
  for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
  }
  QApplication::processEvents();
}

// The operator's part, by the names of the screen's elements: level 2's password field, the
// new password, Enter, and OK (footer key 10).
void changePassword(orlenta::PanelWidget* panel, const QString& password) {
  // A touch made of sent events is no real one, which would give the panel the keyboard: the
  // application gives it.
  panel->setFocus();
  touch(panel->findChild<QWidget*>("PasswortAusgabe(2)"));
  press(panel, Qt::Key_End);
  for (int n = 0; n < 12; ++n) press(panel, Qt::Key_Backspace);
  for (const QChar c : password) press(panel, c.unicode(), QString(c));
  press(panel, Qt::Key_Return);
  touch(panel->findChild<QWidget*>(QString::fromUtf8("Fu\xc3\x9fzeile(10)")));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  const QCommandLineOption panel("panel", "The panel folder with the screen's files.", "DIR");
  const QCommandLineOption once("once", "Act as the operator once, say what was heard, exit.");
  const QCommandLineOption plc("plc", "The levels' settings in the application's own PLC driver.");
  parser.addOption(panel);
  parser.addOption(once);
  parser.addOption(plc);
  parser.process(application);
  if (!parser.isSet(panel)) {
    std::fputs("orlenta-embed: --panel DIR is needed\n", stderr);
    return 2;
  }

  std::shared_ptr<PlcVariables> driver;
  if (parser.isSet(plc)) driver = std::make_shared<PlcVariables>();
  MainWindow window(parser.value(panel), driver);
  window.show();
  if (!window.panel()->isValid()) {
    std::fprintf(stderr, "orlenta-embed: %s\n", qPrintable(window.panel()->errorString()));
    return 2;
  }
  if (!parser.isSet(once)) return QApplication::exec();

  // The operator reads each message box and closes it.
  QTimer boxes;
  QObject::connect(&boxes, &QTimer::timeout, [] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      std::printf("orlenta-embed: the operator read \"%s\"\n",
                  qPrintable(box->findChild<QLabel*>("qt_msgbox_label")
                                 ? box->findChild<QLabel*>("qt_msgbox_label")->text()
                                 : box->windowTitle()));
      box->close();
    }
  });
  boxes.start(50);
  window.activateWindow();
  QApplication::processEvents();
  // The application's own control sets the level; nothing is pending, so the screen starts
  // again with it on the next turn of the event loop, and levelChanged() tells.
  {
    QEventLoop started;
    QObject::connect(window.panel(), &orlenta::PanelWidget::levelChanged, &started,
                     [&started](int level) {
                       if (level == 4) started.quit();
                     });
    QTimer::singleShot(20000, &started, &QEventLoop::quit);
    window.findChild<QSpinBox*>("operatorLevel")->setValue(4);
    if (window.panel()->level() != 4) started.exec();
  }
  changePassword(window.panel(), "2468");
  // The save goes to the disk (and to a controller) off the GUI thread: `saving` stays true
  // until its outcome, which saved() or saveFailed() has told by then.
  if (window.panel()->saving()) {
    QEventLoop outcome;
    QObject::connect(window.panel(), &orlenta::PanelWidget::savingChanged, &outcome,
                     [&outcome](bool saving) {
                       if (!saving) outcome.quit();
                     });
    QTimer::singleShot(20000, &outcome, &QEventLoop::quit);
    outcome.exec();
  }
  const QSize hint = window.panel()->sizeHint();
  std::printf("orlenta-embed: screen %d x %d in a layout at %d x %d, level %d\n", hint.width(),
              hint.height(), window.panel()->width(), window.panel()->height(),
              window.panel()->level());
  for (const QString& line : window.heard())
    std::printf("orlenta-embed: heard %s\n", qPrintable(line));
  if (driver) std::printf("orlenta-embed: the PLC took %d save(s)\n", driver->writes());
  return 0;
}
