#include "hosts/qt/elements.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "hosts/qt/qt_system.h"

namespace orlenta::qt {

namespace {

Qt::Alignment qtAlignment(int code) {
  switch (runtime::alignment(code).align) {
    case runtime::HorizontalAlign::Right:
      return Qt::AlignRight | Qt::AlignVCenter;
    case runtime::HorizontalAlign::Centre:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

void showAlignment(QLabel& label, const Variant& code) {
  // A code that toInteger rejects leaves 0 in place, so a bad property value does not throw out of
  // the change hook.
  int value = 0;
  try {
    value = toInteger(code);
  } catch (const Failure&) {
  }
  label.setAlignment(qtAlignment(value));
  // Mirrored codes: Qt then reads left as right, and lays the text out right to left.
  label.setLayoutDirection(runtime::alignment(value).rightToLeft ? Qt::RightToLeft
                                                                 : Qt::LeftToRight);
}

void setBackground(QWidget& widget, int32_t colour) {
  if (colour == design::kNoColour) return;
  const runtime::Rgb c = runtime::rgb(colour);
  QPalette palette = widget.palette();
  palette.setColor(QPalette::Window, QColor(c.red, c.green, c.blue));
  widget.setPalette(palette);
  // Without this Qt would not paint the palette's Window colour on a child widget.
  widget.setAutoFillBackground(true);
}

}  // namespace

QtElement::QtElement(HostEnv& env, const design::Element& d, QWidget* widget)
    : ElementState(env.rt.faults, d), env_(env), widget_(widget) {
  // The call is virtual, but while a base constructor runs it reaches only that base's apply, not
  // the subclass's.
  changed = [this](std::string_view member) { apply(member); };
}

void QtElement::deliver(const std::function<void()>& event) {
  // If the event throws, afterEvent is not called.
  event();
  if (env_.afterEvent) env_.afterEvent();
}

void QtElement::applyAll() {
  // "Left" stands for the whole geometry: apply reads all four values whichever one is named.
  // QtLine answers to the same name with its end points. "Font" likewise covers FontClass.
  for (const char* member : {"Left", "Enabled", "Visible", "Font", "Caption", "Text", "Alignment"})
    apply(member);
}

void QtElement::apply(std::string_view member) {
  if (!widget_) return;
  if (member == "Left" || member == "Top" || member == "Width" || member == "Height") {
    widget_->setGeometry(env_.px(number("Left")), env_.py(number("Top")), env_.px(number("Width")),
                         env_.py(number("Height")));
  } else if (member == "Enabled") {
    widget_->setEnabled(flag("Enabled"));
  } else if (member == "Visible") {
    widget_->setVisible(flag("Visible"));
  } else if (member == "Font" || member == "FontClass") {
    widget_->setFont(fontOf(property("Font"), toText(property("FontClass"))));
  }
}

void KeyButton::keyPressEvent(QKeyEvent* event) {
  if (keyPressed) keyPressed(event);
  // Accepting keeps Qt from passing the key on to the parent widget. QPushButton's own handler is
  // left out, so the space bar cannot click the key.
  event->accept();
}

// A touch key is worked by touching it, never from the keyboard.
void KeyButton::keyReleaseEvent(QKeyEvent* event) {
  event->accept();
}

void KeyButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  // Another window coming to the front is no loss of the focus inside the panel.
  if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason &&
      focusLost)
    focusLost();
}

// Tab and Backtab reach the key as keys, as every other key does.
bool KeyButton::focusNextPrevChild(bool) {
  return false;
}

QtKey::QtKey(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, new KeyButton(parent)),
      KeyControl(static_cast<ElementState&>(*this)),
      button_(static_cast<KeyButton*>(widget_)) {
  // With NoFocus, touching any other key leaves the keyboard focus where it is.
  button_->setFocusPolicy(d.name == "PseudoTaste" ? Qt::StrongFocus : Qt::NoFocus);
  button_->setAutoDefault(false);
  // The focus key and the cursor keys, at the top of the header, serve the keyboard: they
  // show nothing of their own.
  button_->setFlat(d.top < 1);
  QObject::connect(button_, &QPushButton::clicked, [this] { raiseClick(); });
  button_->keyPressed = [this](QKeyEvent* event) { keyEvent(event); };
  button_->focusLost = [this] { raiseLostFocus(); };
}

// A reading sets every key's picture again; only a key whose icon changes is painted again.
void QtKey::showPicture(const PicturePtr& shown) {
  const QImage image = imageOf(shown);
  const QIcon icon = env_.icons.icon(picture, image);
  if (icon.cacheKey() == button_->icon().cacheKey() && image.size() == button_->iconSize()) return;
  button_->setIcon(icon);
  button_->setIconSize(image.size());
}

void QtKey::reset() {
  QtElement::reset();
  picture.clear();
  showPicture(nullptr);
}

// In a window of its own the panel holds the keyboard. Inside an application's window the
// focus is the application's to give, by a touch on the panel or setFocus: the panel keeps it
// while it has it and takes none it lost to the application, nor any while it is hidden.
void QtKey::takeFocus() {
  if (!button_->isVisible()) return;
  QWidget* panel = env_.panelWindow;
  if (panel != nullptr && !panel->isWindow()) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || !panel->isAncestorOf(focus)) return;
  }
  button_->setFocus(Qt::OtherFocusReason);
}

void QtKey::actuate() {
  // isVisibleTo asks whether the key would show if its parent did, so this works even while the
  // window itself is hidden.
  if (button_->isEnabled() && button_->isVisibleTo(button_->parentWidget())) raiseClick();
}

void QtKey::keyEvent(QKeyEvent* event) {
  int16_t code = keyCodeOf(event->key());
  int16_t shift = shiftStateOf(event->modifiers());
  // The order is KeyDown, then one KeyPress for each character, then the bound key. A key without
  // a code still delivers its characters but skips the other two.
  if (code != 0) raiseKeyDown(code, shift);
  for (int16_t ascii : keyPressCodesOf(*event)) raiseKeyPress(ascii);
  if (code != 0 && env_.boundKey) env_.boundKey(code);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs the left button pressed and released on the label; dragging off before the
  // release gives none. The flag is cleared before the callback, so the next release needs a new
  // press.
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && clicked) clicked();
}

QtLabel::QtLabel(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, new ClickLabel(parent)),
      LabelControl(static_cast<ElementState&>(*this)),
      label_(static_cast<ClickLabel*>(widget_)) {
  label_->clicked = [this] { raiseClick(); };
  if (d.border) label_->setFrameShape(QFrame::Box);
  setBackground(*label_, d.backColour);
  // A disabled label's text in the runtime's grey, readable on the grey surface.
  QPalette palette = label_->palette();
  // The palette is taken from the label after setBackground, so the background colour is kept.
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
  label_->setPalette(palette);
}

void QtLabel::apply(std::string_view member) {
  if (member == "Caption")
    label_->setText(shown(toText(property("Caption"))));
  else if (member == "Alignment")
    showAlignment(*label_, property("Alignment"));
  else
    QtElement::apply(member);
}

QtText::QtText(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, new QLabel(parent)), label_(static_cast<QLabel*>(widget_)) {
  // Touches pass through the text to the widget beneath it.
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QtText::apply(std::string_view member) {
  if (member == "Text")
    label_->setText(QString::fromStdString(env_.texts.shown(toText(property("Text")))));
  else if (member == "Alignment")
    showAlignment(*label_, property("Alignment"));
  else
    QtElement::apply(member);
}

void LineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Width 0 is Qt's cosmetic pen, one pixel wide under any scaling.
  painter.setPen(QPen(Qt::black, 0));
  // The longer side decides the direction, so a line is drawn either horizontal or vertical.
  if (width() >= height())
    painter.drawLine(0, 0, width() - 1, 0);
  else
    painter.drawLine(0, 0, 0, height() - 1);
}

QtLine::QtLine(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, new LineWidget(parent)) {
  widget_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// A line covers the pixels from its first point to its second, both included.
void QtLine::apply(std::string_view member) {
  if (member == "Visible") return QtElement::apply(member);
  if (member != "X1" && member != "Y1" && member != "X2" && member != "Y2" && member != "Left")
    return;
  const int x1 = env_.px(number("X1")), x2 = env_.px(number("X2"));
  const int y1 = env_.py(number("Y1")), y2 = env_.py(number("Y2"));
  // The end points may come in either order. From x 10 to 30 at a constant y the widget is 21
  // pixels wide and 1 high; without the added pixel a level line would have no height and not
  // show.
  widget_->setGeometry(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1) + 1,
                       std::abs(y2 - y1) + 1);
}

QtImage::QtImage(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, new QLabel(parent)), label_(static_cast<QLabel*>(widget_)) {
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QtImage::setPicture(PicturePtr picture) {
  // A fault here leaves both the old path and the old image in place.
  check("put", "Picture");
  picture_ = picture ? picture->path() : "";
  label_->setPixmap(QPixmap::fromImage(imageOf(picture)));
}

void QtImage::reset() {
  QtElement::reset();
  // Cleared directly rather than through setPicture, whose check could stop the reset.
  picture_.clear();
  label_->setPixmap(QPixmap());
}

QtVarInput::QtVarInput(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, new QFrame(parent)) {
  auto* frame = static_cast<QFrame*>(widget_);
  frame->setFrameShape(QFrame::NoFrame);
}

Variant QtLanguage::text(const std::string& key) {
  faults_.check("text", key);
  return Variant(env_.texts.shown(key));
}

}  // namespace orlenta::qt
