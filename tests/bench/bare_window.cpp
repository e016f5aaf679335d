// The yardstick for the panel's start: a bare Qt Widgets window of the panel's size that
// starts, shows, renders its first frame into a PNG and exits, as
// `orlenta-panel --screenshot` does with the whole screen. Given a picture, the window shows
// it, so that its frame holds the same pixels as the panel's and encoding the PNG costs the
// same; without one the window is empty.
//
//   bare_window WIDTH HEIGHT FILE.png [PICTURE]

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc != 4 && argc != 5) return 2;
  QWidget window;
  window.resize(std::atoi(argv[1]), std::atoi(argv[2]));
  if (argc == 5) {
    auto* picture = new QLabel(&window);
    picture->setPixmap(QPixmap(argv[4]));
    picture->resize(window.size());
  }
  window.show();
  QApplication::processEvents();
  return window.grab().toImage().save(argv[3], "PNG") ? 0 : 1;
}
