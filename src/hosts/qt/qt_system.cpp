/*
 * Answers the platform's needs with Qt: twips per pixel from the primary screen, message texts
 * that are recorded and then routed, skipped or shown, and picture files decoded into images.
 * Methods with a fault operation consult it before anything else. QtPictureLoader::load adds only
 * that check and leaves the work to QtPictureFiles, which throws on failure, while read gives a
 * null image instead.
 */
#include "hosts/qt/qt_system.h"
#include "control/layout/design_layout.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QScreen>

#include "base/failure.h"
#include "hosts/qt/host_env.h"

namespace orlenta::qt {

namespace {
constexpr float kTwipsPerInch = 1440;
constexpr int32_t kInvalidPicture = 481;

// 1440 twips over the dots per inch: 96 gives 15, 144 gives 10. A DPI of zero or less takes the
// design's constant, so nothing is divided by zero.
float twipsFor(qreal dpi) {
  return dpi > 0 ? kTwipsPerInch / static_cast<float>(dpi) : design::kTwipsPerPixel;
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
  // Dropping the oldest text first keeps the list within its limit; the text is recorded whichever
  // way it is then answered.
  if (recorded.size() >= runtime::kRecordsKept) recorded.erase(recorded.begin());
  recorded.push_back(text);
  if (route != nullptr) {
    route->tell(text);
    return;
  }
  if (answerAtOnce) return;
  QMessageBox box(QMessageBox::NoIcon, QString(), shown(text), QMessageBox::Ok, parent.data());
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
}

QImage imageOf(const PicturePtr& picture) {
  auto* qtPicture = dynamic_cast<const QtPicture*>(picture.get());
  return qtPicture ? qtPicture->image() : QImage();
}

namespace {
QImage imageFrom(const std::string& bytes) {
  // The byte array borrows the string's memory without copying it, so bytes must stay alive until
  // the reader is done. Data that Qt cannot decode comes back as a null image.
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  return reader.read();
}
}  // namespace

QImage QtPictureLoader::read(runtime::DiskFiles& disk, const std::string& fullPath) {
  const auto bytes = disk.readAll(fullPath, kLargestPicture);
  return bytes ? imageFrom(*bytes) : QImage();
}

PicturePtr QtPictureLoader::load(const std::string& fullPath) {
  faults_.check("picture", fullPath);
  return QtPictureFiles(disk_).load(fullPath);
}

PicturePtr QtPictureFiles::load(const std::string& fullPath) {
  const auto bytes = disk_.readAll(fullPath, QtPictureLoader::kLargestPicture);
  if (!bytes)
    throw Failure(err::kFileNotFound, standardDescription(err::kFileNotFound), "PictureLoader");
  QImage image = imageFrom(*bytes);
  if (image.isNull()) throw Failure(kInvalidPicture, "Invalid picture", "PictureLoader");
  return std::make_shared<QtPicture>(fullPath, std::move(image));
}

}  // namespace orlenta::qt
