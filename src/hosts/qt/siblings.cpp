/*
 * Shows the input line, the footer and the header as Qt widgets over state kept elsewhere. Changes
 * flow down through lineChanged, keyChanged and apply, which update the widgets; the input line's
 * text is read from its model only when it is painted. Clicks flow up: the field calls its clicked
 * callback and a footer button raises the key's number as an event. The header renews itself from
 * the runtime on a timer that fires each second, and through HostEnv all three reach the runtime
 * they share.
 */
#include "hosts/qt/siblings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "base/variable_names.h"
#include "hosts/qt/qt_system.h"

namespace orlenta::qt {

InputLineWidget::InputLineWidget(const runtime::InputLineModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  // Neither the field nor the footer's buttons take the focus, so touching them leaves the
  // keyboard focus where it was.
  setFocusPolicy(Qt::NoFocus);
}

void InputLineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(QPen(Qt::darkGray, 0));
  // A one-pixel pen draws the right and bottom edges one pixel past the rectangle, so it is made
  // smaller by one to keep them inside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
  QFont font = panelFont("Lucida Sans Unicode", 10, true);
  // Six tenths of the text size, but at least 8 pixels: 60 gives 36, while 10 would give 6 and is
  // raised to 8.
  font.setPixelSize(std::max(8, static_cast<int>(textSize * 0.6f)));
  painter.setFont(font);
  const QString text = masked ? QString(static_cast<qsizetype>(model_.length()), QChar(0x25CF))
                              : shown(model_.text());
  const int margin = height() / 6;
  const QRect area = rect().adjusted(margin, 0, -margin, 0);
  if (!prompt.isEmpty()) {
    QFont small = font;
    small.setPixelSize(std::max(8, font.pixelSize() / 2));
    painter.setFont(small);
    painter.setPen(Qt::darkGray);
    painter.drawText(area, Qt::AlignRight | Qt::AlignVCenter, prompt);
    painter.setFont(font);
  }
  painter.setPen(Qt::black);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
  const QFontMetrics metrics(font);
  // The cursor stands after the width of what is drawn to its left. Measuring the masked string,
  // not the real text, puts it between the mask characters and gives away no letter widths.
  const int x = area.left() + metrics.horizontalAdvance(text.left(model_.cursor()));
  painter.drawLine(x, height() / 4, x, height() * 3 / 4);
}

void InputLineWidget::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void InputLineWidget::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left press followed by a release inside the field counts as a click. The flag is
  // cleared before the callback runs, so a press is used once.
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && clicked) clicked();
}

// QtElement starts with a null widget because the field refers to the line's model and is made
// only in the body, once both bases exist.
QtInputLine::QtInputLine(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, nullptr), InputLineControl(env.rt.faults, *this) {
  field_ = new InputLineWidget(model, parent);
  widget_ = field_;
  field_->masked = design::kInputLine.passworteingabe;
  field_->clicked = [this] { touch(); };
  resetLine();
}

void QtInputLine::reset() {
  QtElement::reset();
  resetLine();
}

void QtInputLine::lineChanged() {
  float points = static_cast<float>(design::kInputLine.fontsize);
  // A size that toSingle refuses leaves the design's font size in force; the failure goes no
  // further.
  try {
    points = toSingle(size);
  } catch (const Failure&) {
  }
  field_->textSize = points;
  field_->prompt = qt::shown(prompt);
  field_->update();
}

// Keys count from 1, so slot 0 of the arrays stays unused. Each button starts disabled until
// keyChanged enables it, and captures k by value to raise its own number.
QtFooter::QtFooter(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, new QWidget(parent)), FooterModel(env.rt.faults) {
  for (int k = 1; k <= kKeys; ++k) {
    auto* button = new QPushButton(widget_);
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(false);
    QObject::connect(button, &QPushButton::clicked, [this, k] {
      int16_t number = static_cast<int16_t>(k);
      env_.raise(tasteClick_, number);
    });
    buttons_[static_cast<size_t>(k)] = button;
    paintKey(k);
  }
}

QPushButton* QtFooter::button(int k) const {
  return isKey(k) ? buttons_[static_cast<size_t>(k)] : nullptr;
}

void QtFooter::reset() {
  QtElement::reset();
  resetKeys();
}

// Updates only the property named by what; another name changes nothing. Unlike button, this does
// not check k, so it must be a key's number.
void QtFooter::keyChanged(int k, std::string_view what) {
  QPushButton* button = buttons_[static_cast<size_t>(k)];
  if (what == "enabled") button->setEnabled(key(k).enabled);
  if (what == "code") button->setToolTip(QString::number(key(k).code));
  if (what == "colour") paintKey(k);
  if (what == "picture") showPicture(k);
}

void QtFooter::paintKey(int k) {
  const runtime::Rgb c = runtime::rgb(key(k).colour);
  QPushButton* button = buttons_[static_cast<size_t>(k)];
  QPalette palette = button->palette();
  palette.setColor(QPalette::Button, QColor(c.red, c.green, c.blue));
  button->setPalette(palette);
}

// The footer finds its pictures itself; one it cannot load shows as text named after the
// file ("Standard\OK.wmf" as "OK").
void QtFooter::showPicture(int k) {
  QPushButton* button = buttons_[static_cast<size_t>(k)];
  const std::string& name = key(k).picture;
  auto& drawn = shown_[static_cast<size_t>(k)];
  // Leaves 8 pixels in each direction: a button of 100 by 60 has room for 92 by 52.
  const QSize room = button->size() - QSize(8, 8);
  QImage image;
  if (auto path = env_.rt.resolve(name)) {
    if (env_.siblingPictures == nullptr) {
      image = QtPictureLoader::read(env_.rt.disk, *path);
    } else if (PicturePtr picture = env_.siblingPictures->find(*path)) {
      // The same picture in the same room is already on the button, so scaling and the icon are
      // skipped. Pictures read straight from disk have no such shortcut.
      if (drawn.first == picture && drawn.second == room) return;
      drawn = {picture, room};
      image = imageOf(picture);
    }
  }
  if (image.isNull()) {
    // Forgetting the last picture matters: if it can be loaded again later, it must not be taken
    // as still shown while the button carries text.
    drawn = {};
    button->setIcon(QIcon());
    QString file = shown(name);
    // Where the platform separates folders with a slash only, QFileInfo would take the backslash
    // as part of the name.
    file.replace('\\', '/');
    button->setText(QFileInfo(file).completeBaseName());
    return;
  }
  // Pictures are only ever made smaller, in proportion: 184 by 52 in a room of 92 by 52 becomes 92
  // by 26.
  if (image.width() > room.width() || image.height() > room.height())
    image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  button->setText(QString());
  button->setIcon(env_.icons.icon(name, image));
  button->setIconSize(image.size());
}

void QtFooter::layoutKeys() {
  const int w = widget_->width(), h = widget_->height();
  QFont font = panelFont("Lucida Sans Unicode", 10, true);
  font.setPixelSize(std::max(10, h / 4));
  for (int k = 1; k <= kKeys; ++k) {
    // Both edges come from the full width, so neighbours meet without a gap and the rounding is
    // spread. With 11 keys on 100 pixels, key 1 spans 0 to 9, key 2 spans 9 to 18 and key 11 spans
    // 90 to 100.
    const int left = w * (k - 1) / kKeys, right = w * k / kKeys;
    buttons_[static_cast<size_t>(k)]->setGeometry(left, 0, right - left, h);
    buttons_[static_cast<size_t>(k)]->setFont(font);
  }
  // Pictures come last, as each is scaled to the size its button has just been given.
  for (int k = 1; k <= kKeys; ++k)
    if (!key(k).picture.empty()) showPicture(k);
}

void QtFooter::apply(std::string_view member) {
  QtElement::apply(member);
  if (member == "Left" || member == "Top" || member == "Width" || member == "Height") layoutKeys();
}

QtHeader::QtHeader(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, new QFrame(parent)) {
  auto* frame = static_cast<QFrame*>(widget_);
  frame->setAutoFillBackground(true);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, QColor(0x1F, 0x3A, 0x5F));
  palette.setColor(QPalette::WindowText, Qt::white);
  frame->setPalette(palette);
  auto* layout = new QHBoxLayout(frame);
  title_ = new QLabel(QString::fromStdString(env.texts.textOr(runtime::kHeaderTitleText)), frame);
  machine_ = new QLabel(frame);
  clock_ = new QLabel(frame);
  machine_->setAlignment(Qt::AlignCenter);
  clock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // The stretch of 2 to 1 to 1 offers the title about half the width.
  layout->addWidget(title_, 2);
  layout->addWidget(machine_, 1);
  layout->addWidget(clock_, 1);
  timer_ = new QTimer(frame);
  QObject::connect(timer_, &QTimer::timeout, [this] { tick(); });
  timer_->start(1000);
  // Fills the machine and clock labels now; otherwise they would stay empty for the first second.
  tick();
}

// The header's timer also takes what the controller's thread has, should a wake have come
// while a handler ran (a message box), when the session takes nothing.
void QtHeader::tick() {
  if (env_.pollController) env_.pollController();
  showMachine();
  // The locale is built at each tick, so a change of language reaches the clock within about a
  // second.
  const QLocale locale(QString::fromStdString(env_.rt.language()));
  clock_->setText(locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

// Reads the machine as a sibling control does: past the control's process-variable faults.
void QtHeader::showMachine() {
  QString machine;
  // A machine number that is missing, or that toText refuses, leaves the caption with nothing
  // after it.
  if (auto value = env_.rt.variables->find(vars::kAktuelleMaschine)) {
    try {
      machine = shown(toText(*value));
    } catch (const Failure&) {
    }
  }
  QString shownText =
      QString::fromStdString(env_.texts.textOr(runtime::kHeaderMachineText)) + " " + machine;
  // Offline says more than being read: the controller's values cannot come then.
  const char* note = env_.rt.controllerOffline()   ? runtime::kControllerOfflineText
                     : env_.rt.controllerReading() ? runtime::kControllerReadingText
                                                   : nullptr;
  if (note != nullptr) shownText += " · " + QString::fromStdString(env_.texts.textOr(note));
  machine_->setText(shownText);
}

void QtHeader::apply(std::string_view member) {
  QtElement::apply(member);
  if (member == "Text") {
    title_->setText(QString::fromStdString(env_.texts.textOr(runtime::kHeaderTitleText)));
    tick();
  }
  if (member == "Height" || member == "Left") {
    QFont font = panelFont("Lucida Sans Unicode", 10, true);
    // A quarter of the height, but at least 8 pixels: a header 80 high gets 20.
    font.setPixelSize(std::max(8, widget_->height() / 4));
    for (QLabel* label : {title_, machine_, clock_}) label->setFont(font);
  }
}

}  // namespace orlenta::qt
