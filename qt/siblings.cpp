/*
 * Paints three Qt controls and passes what the operator does to the host through env_.raise. The
 * input line keeps its text in a model that its field reads by reference: keys go into the model,
 * the field is asked to repaint, and the model's callbacks raise the events. The footer keeps
 * settings, buttons and drawn pictures in arrays that share one index, the key number. Setters run
 * their fault check first, so a check that throws leaves the state unchanged. The header refreshes
 * itself from a timer.
 */
#include "qt/siblings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "base/variable_names.h"
#include "qt/qt_system.h"

namespace orlenta::qt {

InputLineWidget::InputLineWidget(const runtime::InputLineModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  setFocusPolicy(Qt::NoFocus);
}

void InputLineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  painter.setPen(QPen(Qt::darkGray, 0));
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
  painter.setPen(Qt::black);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, text);
  const QFontMetrics metrics(font);
  // The cursor offset is measured on the string as displayed and in the font it was drawn with, so
  // in masked mode cursor 3 stands after three mask characters.
  const int x = area.left() + metrics.horizontalAdvance(text.left(model_.cursor()));
  painter.drawLine(x, height() / 4, x, height() * 3 / 4);
}

void InputLineWidget::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

void InputLineWidget::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && clicked) clicked();
}

// The base gets no widget yet: the field needs model_, which is constructed only after the base
// class, so the body creates the field and sets widget_.
QtInputLine::QtInputLine(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, nullptr),
      model_(design::kInputLine.laenge),
      size_(static_cast<int16_t>(design::kInputLine.fontsize)) {
  field_ = new InputLineWidget(model_, parent);
  widget_ = field_;
  field_->masked = design::kInputLine.passworteingabe;
  field_->textSize = static_cast<float>(design::kInputLine.fontsize);
  store("Visible", Variant::boolean(false));
  // These callbacks read click_, aenderung_ and ende_ when the event happens, so a handler may be
  // registered or replaced after construction.
  field_->clicked = [this] { env_.raise(click_); };
  model_.changed = [this] {
    field_->update();
    env_.raise(aenderung_);
  };
  model_.ended = [this](std::string& text) { env_.raise(ende_, text); };
}

void QtInputLine::keyInput(int16_t code) {
  faults_.check("input.key", std::to_string(code));
  model_.key(code);
  field_->update();
}

void QtInputLine::setStartText(const std::string& text) {
  faults_.check("input.starttext");
  model_.setStartText(text);
  field_->update();
}

Variant QtInputLine::textSize() {
  faults_.check("input.textsize.get");
  return size_;
}

void QtInputLine::setTextSize(float size) {
  faults_.check("input.textsize.put");
  // size_ starts as the design's int16_t and is replaced by a float here, so what textSize()
  // returns depends on whether a size was set.
  size_ = size;
  field_->textSize = size;
  field_->update();
}

Variant QtInputLine::visible() {
  faults_.check("input.visible.get");
  return Variant::boolean(shown());
}

void QtInputLine::setVisible(bool visible) {
  faults_.check("input.visible.put");
  store("Visible", Variant::boolean(visible));
}

QtFooter::QtFooter(HostEnv& env, const design::Element& d, QWidget* parent)
    : QtElement(env, d, new QWidget(parent)) {
  for (int k = 1; k <= 11; ++k) {
    auto* button = new QPushButton(widget_);
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(false);
    QObject::connect(button, &QPushButton::clicked, [this, k] {
      // The handler takes its number by reference; a fresh copy for each click keeps a change made
      // there out of the next one.
      int16_t number = static_cast<int16_t>(k);
      env_.raise(tasteClick_, number);
    });
    buttons_[static_cast<size_t>(k)] = button;
    paintKey(k);
  }
}

// Keeps slot 0 out of reach although the arrays have it: 0 and 12 both fail, 1 and 11 pass.
// Setters call this before they index buttons_, which checks nothing itself.
QtFooter::Key& QtFooter::at(int key) {
  if (key < 1 || key > 11)
    throw Failure(err::kSubscript, standardDescription(err::kSubscript), "Fußzeile");
  return keys_[static_cast<size_t>(key)];
}

void QtFooter::setKeyEnabled(uint8_t key, bool enabled) {
  faults_.check("footer.enabled", std::to_string(key));
  at(key).enabled = enabled;
  buttons_[key]->setEnabled(enabled);
}

void QtFooter::setKeyCode(uint8_t key, int16_t code) {
  faults_.check("footer.code", std::to_string(key));
  at(key).code = code;
  buttons_[key]->setToolTip(QString::number(code));
}

void QtFooter::setKeyColour(uint8_t key, int32_t colour) {
  faults_.check("footer.colour", std::to_string(key));
  at(key).colour = colour;
  paintKey(key);
}

void QtFooter::paintKey(int k) {
  const runtime::Rgb c = runtime::rgb(keys_[static_cast<size_t>(k)].colour);
  QPushButton* button = buttons_[static_cast<size_t>(k)];
  QPalette palette = button->palette();
  palette.setColor(QPalette::Button, QColor(c.red, c.green, c.blue));
  button->setPalette(palette);
}

void QtFooter::setKeyPicture(uint8_t key, const std::string& fileName) {
  faults_.check("footer.picture", std::to_string(key));
  at(key).picture = fileName;
  showPicture(key);
}

Variant QtFooter::keyColour(int16_t key) {
  faults_.check("footer.readcolour", std::to_string(key));
  return Variant(at(key).colour);
}

// The footer finds its pictures itself; one it cannot load shows as text named after the
// file ("Standard\OK.wmf" as "OK").
void QtFooter::showPicture(int k) {
  QPushButton* button = buttons_[static_cast<size_t>(k)];
  const std::string& name = keys_[static_cast<size_t>(k)].picture;
  auto& drawn = shown_[static_cast<size_t>(k)];
  const QSize room = button->size() - QSize(8, 8);
  QImage image;
  if (auto path = env_.rt.resolve(name)) {
    if (env_.siblingPictures == nullptr) {
      image = QtPictureLoader::read(env_.rt.disk, *path);
    } else if (PicturePtr picture = env_.siblingPictures->find(*path)) {
      // The same picture in the same room is already on the button, so a footer that only moved
      // skips the scaling.
      if (drawn.first == picture && drawn.second == room) return;
      drawn = {picture, room};
      image = imageOf(picture);
    }
  }
  if (image.isNull()) {
    // Forgets the last picture; otherwise the same one, once it loads again, would match above and
    // leave the text standing.
    drawn = {};
    button->setIcon(QIcon());
    QString file = shown(name);
    // QFileInfo splits at forward slashes on POSIX, so backslashes are turned first.
    file.replace('\\', '/');
    button->setText(QFileInfo(file).completeBaseName());
    return;
  }
  // Shrinks but never enlarges. A 100 by 60 button has room for 92 by 52, so a 200 by 100 picture
  // becomes 92 by 46.
  if (image.width() > room.width() || image.height() > room.height())
    image = image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  button->setText(QString());
  button->setIcon(QIcon(QPixmap::fromImage(image)));
  button->setIconSize(image.size());
}

void QtFooter::layoutKeys() {
  const int w = widget_->width(), h = widget_->height();
  QFont font = panelFont("Lucida Sans Unicode", 10, true);
  font.setPixelSize(std::max(10, h / 4));
  for (int k = 1; k <= 11; ++k) {
    // Both edges come from the full width, so rounding leaves no gaps and the last key ends
    // exactly at w: with w = 100, key 1 spans 0 to 9 and key 11 spans 90 to 100.
    const int left = w * (k - 1) / 11, right = w * k / 11;
    buttons_[static_cast<size_t>(k)]->setGeometry(left, 0, right - left, h);
    buttons_[static_cast<size_t>(k)]->setFont(font);
  }
  // Runs after the geometry is set, because showPicture scales to the button's current size.
  for (int k = 1; k <= 11; ++k)
    if (!keys_[static_cast<size_t>(k)].picture.empty()) showPicture(k);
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
  title_ = new QLabel(QString::fromStdString(env.texts.textOr("Header.1")), frame);
  machine_ = new QLabel(frame);
  clock_ = new QLabel(frame);
  machine_->setAlignment(Qt::AlignCenter);
  clock_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  layout->addWidget(title_, 2);
  layout->addWidget(machine_, 1);
  layout->addWidget(clock_, 1);
  timer_ = new QTimer(frame);
  QObject::connect(timer_, &QTimer::timeout, [this] { tick(); });
  timer_->start(1000);
  // Fills the labels at once instead of leaving them incomplete for the first second.
  tick();
}

// Reads the machine as a sibling control does: past the control's process-variable faults.
void QtHeader::tick() {
  QString machine;
  if (auto value = env_.rt.variables->find(vars::kAktuelleMaschine)) {
    // A value that cannot be turned into text leaves the machine blank; the Failure must not
    // escape into Qt's event loop, and the next tick tries again.
    try {
      machine = shown(toText(*value));
    } catch (const Failure&) {
    }
  }
  machine_->setText(QString::fromStdString(env_.texts.textOr("Header.2")) + " " + machine);
  const QLocale locale(QString::fromStdString(env_.rt.language()));
  clock_->setText(locale.toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

void QtHeader::apply(std::string_view member) {
  QtElement::apply(member);
  if (member == "Text") {
    title_->setText(QString::fromStdString(env_.texts.textOr("Header.1")));
    tick();
  }
  if (member == "Height" || member == "Left") {
    QFont font = panelFont("Lucida Sans Unicode", 10, true);
    font.setPixelSize(std::max(8, widget_->height() / 4));
    for (QLabel* label : {title_, machine_, clock_}) label->setFont(font);
  }
}

}  // namespace orlenta::qt
