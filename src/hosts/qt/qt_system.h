#pragma once
// The machine's side of the platform on Qt: screen metrics from the screen's logical DPI,
// modal message boxes, and pictures read with Qt's image readers.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "model/faults.h"
#include "platform/system.h"
#include "runtime/files/disk_files.h"
#include "runtime/reports/error_log.h"

namespace orlenta::qt {

// 1440 twips per inch over the primary screen's logical dots per inch: 15 at 96 DPI.
class QtScreenMetrics : public ScreenMetrics {
 public:
  explicit QtScreenMetrics(runtime::Faults& faults) : faults_(faults) {}
  // Fault operations "TwipsPerPixelX" and "TwipsPerPixelY".
  float twipsPerPixelX() override;
  float twipsPerPixelY() override;
  static float screenTwipsPerPixelX();
  static float screenTwipsPerPixelY();

 private:
  runtime::Faults& faults_;
};

class QtComponentFile : public ComponentFile {
 public:
  explicit QtComponentFile(std::string name) : name_(std::move(name)) {}
  std::string fileName() override { return name_; }

 private:
  std::string name_;
};

// Where the operator's messages go in place of the host's own boxes, for an application that
// shows them its own way; each counts as answered with OK.
class MessageRoute {
 public:
  virtual ~MessageRoute() = default;
  virtual void tell(const std::string& text) = 0;
};

// Modal boxes with only an OK button and no title of their own. Every text is kept; with
// `answerAtOnce` no box opens, as a scripted session wants it.
class QtMessageBoxes : public MessageBoxes {
 public:
  explicit QtMessageBoxes(runtime::Faults& faults) : faults_(faults) {}
  // Fault operation "MessageBox", argument the text.
  void showMessage(const std::string& text) override;

  // The latest texts shown, at most runtime::kRecordsKept of them.
  std::vector<std::string> recorded;
  bool answerAtOnce = false;
  QPointer<QWidget> parent;
  MessageRoute* route = nullptr;

 private:
  runtime::Faults& faults_;
};

class QtPicture : public Picture {
 public:
  QtPicture(std::string path, QImage image) : path_(std::move(path)), image_(std::move(image)) {}
  const std::string& path() const override { return path_; }
  const QImage& image() const { return image_; }

 private:
  std::string path_;
  QImage image_;
};

// The image a picture holds when a Qt host loaded it; a null image otherwise.
QImage imageOf(const PicturePtr& picture);

class QtPictureLoader : public PictureLoader {
 public:
  // Pictures are read through `disk`: none from outside its folder, nothing but a file.
  QtPictureLoader(runtime::Faults& faults, runtime::DiskFiles& disk)
      : faults_(faults), disk_(disk) {}
  // Fault operation "picture", argument the full path. A file that is missing (or cannot be
  // read, or lies outside the folder) fails with 53, one Qt cannot read with 481.
  PicturePtr load(const std::string& fullPath) override;

  // A picture without faults, for the sibling controls that load their own: null if none.
  static QImage read(runtime::DiskFiles& disk, const std::string& fullPath);

  // No picture file of the panel is larger.
  static constexpr size_t kLargestPicture = 64 * 1024 * 1024;

 private:
  runtime::Faults& faults_;
  runtime::DiskFiles& disk_;
};

// The same pictures without faults, for the sibling controls that load their own.
class QtPictureFiles : public PictureLoader {
 public:
  explicit QtPictureFiles(runtime::DiskFiles& disk) : disk_(disk) {}
  PicturePtr load(const std::string& fullPath) override;

 private:
  runtime::DiskFiles& disk_;
};

}  // namespace orlenta::qt
