// The yardstick for the panel's start: a bare Qt Widgets window of the panel's size that
// starts, shows, renders its first frame into a PNG and exits, as
// `orlenta-panel --screenshot` does with the whole screen.
//
//   bare_window WIDTH HEIGHT FILE.png

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4) return 2;
  QWidget window;
  window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
  window.show();
  QApplication::processEvents();
  return window.grab().toImage().save(argv[3], "PNG") ? 0 : 1;
}
