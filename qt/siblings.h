#pragma once
// The maker's sibling controls on Qt: the input line, the footer and the header.

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <array>

#include "qt/elements.h"
#include "runtime/footer_key.h"
#include "runtime/input_line_model.h"

namespace orlenta::qt {

// The input line's field: it draws one mask character per character of the text and the
// cursor, never the text, while in password-entry mode.
class InputLineWidget : public QWidget {
 public:
  InputLineWidget(const runtime::InputLineModel& model, QWidget* parent);
  std::function<void()> clicked;
  bool masked = true;
  float textSize = 60;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const runtime::InputLineModel& model_;
  bool pressed_ = false;
};

class QtInputLine : public QtElement, public InputLine {
 public:
  QtInputLine(HostEnv& env, const design::Element& design, QWidget* parent);
  // Fault operations "input.key", "input.starttext", "input.textsize.get",
  // "input.textsize.put", "input.visible.get", "input.visible.put".
  void keyInput(int16_t code) override;
  void setStartText(const std::string& text) override;
  Variant textSize() override;
  void setTextSize(float size) override;
  Variant visible() override;
  void setVisible(bool visible) override;
  void onEnde(std::function<void(std::string&)> h) override { ende_ = std::move(h); }
  void onAenderung(EventHandler h) override { aenderung_ = std::move(h); }
  void onClick(EventHandler h) override { click_ = std::move(h); }

  bool shown() const { return flag("Visible"); }
  size_t length() const { return model_.length(); }
  InputLineWidget* field() const { return field_; }

 private:
  runtime::InputLineModel model_;
  InputLineWidget* field_;
  Variant size_;
  std::function<void(std::string&)> ende_;
  EventHandler aenderung_, click_;
};

class QtFooter : public QtElement, public Footer {
 public:
  QtFooter(HostEnv& env, const design::Element& design, QWidget* parent);
  // Fault operations "footer.enabled", "footer.code", "footer.colour", "footer.picture",
  // "footer.readcolour", argument the key number. A key outside 1 to 11 fails with 9.
  void setKeyEnabled(uint8_t key, bool enabled) override;
  void setKeyCode(uint8_t key, int16_t code) override;
  void setKeyColour(uint8_t key, int32_t colour) override;
  void setKeyPicture(uint8_t key, const std::string& fileName) override;
  Variant keyColour(int16_t key) override;
  void onTasteClick(std::function<void(int16_t&)> h) override { tasteClick_ = std::move(h); }

  using Key = runtime::FooterKey;
  const Key& key(int k) const { return keys_.at(static_cast<size_t>(k)); }
  QPushButton* button(int k) const { return buttons_.at(static_cast<size_t>(k)); }

 protected:
  void apply(std::string_view member) override;

 private:
  Key& at(int key);
  void layoutKeys();
  void showPicture(int key);
  void paintKey(int key);

  std::array<Key, 12> keys_{};
  std::array<QPushButton*, 12> buttons_{};
  // The picture each key shows and the room it was scaled to: showing it again draws nothing.
  std::array<std::pair<PicturePtr, QSize>, 12> shown_{};
  std::function<void(int16_t&)> tasteClick_;
};

// The header: the panel's title, the machine number, the date and the time.
class QtHeader : public QtElement {
 public:
  QtHeader(HostEnv& env, const design::Element& design, QWidget* parent);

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
