#pragma once
// The maker's sibling controls on Qt: the input line, the footer and the header.

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>

#include "hosts/qt/elements.h"
#include "model/footer_model.h"
#include "model/input_line_control.h"

namespace orlenta::qt {

// The input line's field: it draws one mask character per character of the text and the
// cursor, never the text, while in password-entry mode.
class InputLineWidget : public QWidget {
 public:
  InputLineWidget(const runtime::InputLineModel& model, QWidget* parent);
  std::function<void()> clicked;
  bool masked = true;
  // Shown at the right in grey while the line asks for something ("Repeat the password").
  QString prompt;
  float textSize = 60;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const runtime::InputLineModel& model_;
  bool pressed_ = false;
};

class QtInputLine : public QtElement, public runtime::InputLineControl {
 public:
  QtInputLine(HostEnv& env, const design::Element& design, QWidget* parent);
  void reset() override;
  InputLineWidget* field() const { return field_; }

 protected:
  void lineChanged() override;

 private:
  InputLineWidget* field_;
};

class QtFooter : public QtElement, public runtime::FooterModel {
 public:
  QtFooter(HostEnv& env, const design::Element& design, QWidget* parent);
  void reset() override;

  using Key = runtime::FooterKey;
  // Key 1 to 11; nullptr for any other number.
  QPushButton* button(int k) const;

 protected:
  void apply(std::string_view member) override;
  void keyChanged(int key, std::string_view what) override;

 private:
  void layoutKeys();
  void showPicture(int key);
  void paintKey(int key);

  std::array<QPushButton*, kKeys + 1> buttons_{};
  // The picture each key shows and the room it was scaled to: showing it again draws nothing.
  std::array<std::pair<PicturePtr, QSize>, kKeys + 1> shown_{};
};

// The header: the panel's title, the machine number, the date and the time.
class QtHeader : public QtElement {
 public:
  QtHeader(HostEnv& env, const design::Element& design, QWidget* parent);
  // The machine and whether the controller is offline or its values are being read, as they
  // stand now; the host calls it after every step of the session, so that a controller lost
  // in an event, or read at last, is told at once.
  void showMachine();

 protected:
  void apply(std::string_view member) override;

 private:
  void tick();
  QLabel* title_;
  QLabel* machine_;
  QLabel* clock_;
  QTimer* timer_;
};

}  // namespace orlenta::qt
