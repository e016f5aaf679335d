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

#include "hosts/qt/host_env.h"
#include "hosts/qt/key_translation.h"
#include "model/element_state.h"
#include "model/key_controls.h"
#include "platform/elements.h"

namespace orlenta::qt {

// An element and its widget (none for the language selector).
class QtElement : public runtime::ElementState {
 public:
  QtElement(HostEnv& env, const design::Element& design, QWidget* widget);
  QWidget* widget() const { return widget_; }
  // Shows every property; called once the element is complete.
  void applyAll();
  // Every event on Qt ends with the host's step after it: the process variables saved.
  void deliver(const std::function<void()>& event) override;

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

class QtKey : public QtElement, public runtime::KeyControl {
 public:
  QtKey(HostEnv& env, const design::Element& design, QWidget* parent);
  std::optional<std::string> pictureShown() const override { return picture; }
  void reset() override;

  KeyButton* button() const { return button_; }
  // What the screen's design binds to this key: a touch as if the key itself were touched.
  void actuate();

 protected:
  void showPicture(const PicturePtr& picture) override;
  void takeFocus() override;

 private:
  void keyEvent(QKeyEvent* event);
  KeyButton* button_;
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

class QtLabel : public QtElement, public runtime::LabelControl {
 public:
  QtLabel(HostEnv& env, const design::Element& design, QWidget* parent);

 protected:
  void apply(std::string_view member) override;

 private:
  ClickLabel* label_;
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

}  // namespace orlenta::qt
