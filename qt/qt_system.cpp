/*
 * Supplies screen scale, message boxes and pictures through Qt. Calls that can be made to fail run
 * their fault check before touching Qt. QtPictureLoader passes on to QtPictureFiles after its
 * check, and the latter loads without one; imageOf() takes the QImage out of the resulting
 * PicturePtr again.
 */
#include "qt/qt_system.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QScreen>

#include "qt/host_env.h"
#include "support/failure.h"

namespace orlenta::qt {

namespace {
constexpr float kTwipsPerInch = 1440;
constexpr int32_t kInvalidPicture = 481;

float twipsFor(qreal dpi) {
  // 1440 twips make an inch, so 96 dpi gives 15 twips per pixel and 144 dpi gives 10. A dpi of
  // zero or less falls back to 15.
  return dpi > 0 ? kTwipsPerInch / static_cast<float>(dpi) : 15;
}
}  // namespace

float QtScreenMetrics::screenTwipsPerPixelX() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? twipsFor(screen->logicalDotsPerInchX()) : 15;
}

float QtScreenMetrics::screenTwipsPerPixelY() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? twipsFor(screen->logicalDotsPerInchY()) : 15;
}

float QtScreenMetrics::twipsPerPixelX() {
  faults_.check("TwipsPerPixelX");
  return screenTwipsPerPixelX();
}

float QtScreenMetrics::twipsPerPixelY() {
  faults_.check("TwipsPerPixelY");
  return screenTwipsPerPixelY();
}

void QtMessageBoxes::showMessage(const std::string& text) {
  faults_.check("MessageBox", text);
  // The oldest entry makes room for the new one, which keeps the journal within its limit.
  if (recorded.size() >= runtime::kJournalLimit) recorded.erase(recorded.begin());
  recorded.push_back(text);
  // The text is already recorded here, so a message answered at once still shows up in the
  // journal. Otherwise exec() blocks until the box is closed.
  if (answerAtOnce) return;
  QMessageBox box(QMessageBox::NoIcon, QString(), shown(text), QMessageBox::Ok, parent.data());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

QImage imageOf(const PicturePtr& picture) {
  // No picture, or one of another kind, gives a null QImage.
  auto* qtPicture = dynamic_cast<const QtPicture*>(picture.get());
  return qtPicture ? qtPicture->image() : QImage();
}

QImage QtPictureLoader::read(const std::string& fullPath) {
  QImageReader reader(QString::fromStdString(fullPath));
  return reader.read();
}

PicturePtr QtPictureLoader::load(const std::string& fullPath) {
  faults_.check("picture", fullPath);
  return QtPictureFiles().load(fullPath);
}

PicturePtr QtPictureFiles::load(const std::string& fullPath) {
  // A folder fails this test too and is reported as not found; a file that Qt cannot decode gets
  // the invalid picture error below.
  if (!QFileInfo(QString::fromStdString(fullPath)).isFile())
    throw Failure(err::kFileNotFound, standardDescription(err::kFileNotFound), "PictureLoader");
  QImage image = QtPictureLoader::read(fullPath);
  if (image.isNull()) throw Failure(kInvalidPicture, "Invalid picture", "PictureLoader");
  return std::make_shared<QtPicture>(fullPath, std::move(image));
}

}  // namespace orlenta::qt
