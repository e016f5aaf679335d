#pragma once
// The runtime's elements and the labels, lines and picture of the screen on Qt widgets. Each
// element keeps its properties in runtime::ElementState and shows them on its widget; the
// widget raises its events through HostEnv, so that the process variables are saved after
// every event the control handled.

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string>

#include "platform/elements.h"
#include "qt/host_env.h"
#include "runtime/element_state.h"

namespace orlenta::qt {

// An element and its widget (none for the language selector).
class QtElement : public runtime::ElementState {
 public:
  QtElement(HostEnv& env, const design::Element& design, QWidget* widget);
  QWidget* widget() const { return widget_; }
  // Shows every property; called once the element is complete.
  void applyAll();

 protected:
  virtual void apply(std::string_view member);
  HostEnv& env_;
  QWidget* widget_;
};

// A touch key: raises clicked() only while enabled. The focus key also turns the keyboard
// into KeyDown and KeyPress.
class KeyButton : public QPushButton {
 public:
  using QPushButton::QPushButton;
  std::function<void(QKeyEvent*)> keyPressed;
  std::function<void()> focusLost;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool focusNextPrevChild(bool next) override;
};

class QtKey : public QtElement, public RuntimeKey {
 public:
  QtKey(HostEnv& env, const design::Element& design, QWidget* parent);
  void setEnabled(bool enabled) override;
  void setPicture(PicturePtr picture) override;
  void setFocus() override;
  void onClick(EventHandler h) override { click_ = std::move(h); }
  void onKeyDown(std::function<void(int16_t&, int16_t&)> h) override { keyDown_ = std::move(h); }
  void onKeyPress(std::function<void(int16_t&)> h) override { keyPress_ = std::move(h); }
  void onLostFocus(EventHandler h) override { lostFocus_ = std::move(h); }
  std::optional<std::string> pictureShown() const override { return picture_; }
  void reset() override;

  KeyButton* button() const { return button_; }
  // What the screen's design binds to this key: a touch as if the key itself were touched.
  void actuate();

 private:
  void keyEvent(QKeyEvent* event);
  void showPicture(const PicturePtr& picture);
  KeyButton* button_;
  std::string picture_;
  EventHandler click_, lostFocus_;
  std::function<void(int16_t&, int16_t&)> keyDown_;
  std::function<void(int16_t&)> keyPress_;
};

// A label that raises clicked() when touched while enabled.
class ClickLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> clicked;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool pressed_ = false;
};

class QtLabel : public QtElement, public Label {
 public:
  QtLabel(HostEnv& env, const design::Element& design, QWidget* parent);
  void setEnabled(bool enabled) override;
  void setCaption(const std::string& caption) override;
  void onClick(EventHandler h) override { click_ = std::move(h); }

 protected:
  void apply(std::string_view member) override;

 private:
  ClickLabel* label_;
  EventHandler click_;
};

// A runtime text: the language text of its "@Group.N" key in its font class.
class QtText : public QtElement {
 public:
  QtText(HostEnv& env, const design::Element& design, QWidget* parent);

 protected:
  void apply(std::string_view member) override;

 private:
  QLabel* label_;
};

class LineWidget : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class QtLine : public QtElement {
 public:
  QtLine(HostEnv& env, const design::Element& design, QWidget* parent);

 protected:
  void apply(std::string_view member) override;
};

class QtImage : public QtElement, public ImageElement {
 public:
  QtImage(HostEnv& env, const design::Element& design, QWidget* parent);
  void setPicture(PicturePtr picture) override;
  std::optional<std::string> pictureShown() const override { return picture_; }
  void reset() override;

 private:
  QLabel* label_;
  std::string picture_;
};

// The variable input: it stands on the screen with its design only.
class QtVarInput : public QtElement {
 public:
  QtVarInput(HostEnv& env, const design::Element& design, QWidget* parent);
};

class QtLanguage : public QtElement, public LanguageSelector {
 public:
  QtLanguage(HostEnv& env, const design::Element& design) : QtElement(env, design, nullptr) {}
  // Fault operation "text", argument the key. A key without a text gives the key itself.
  Variant text(const std::string& key) override;
};

// The KeyDown code and shift state of a Qt key; 0 for a key that has none.
int16_t keyCodeOf(int key);
// The Qt key that gives a KeyDown code: the first of Qt's keys keyCodeOf maps to it.
int qtKeyOf(int16_t keyCode);
int16_t shiftStateOf(Qt::KeyboardModifiers modifiers);
// The KeyPress codes of a key event's text, in Windows-1252; none for a character outside it.
std::vector<int16_t> keyPressCodesOf(const QKeyEvent& event);

}  // namespace orlenta::qt
