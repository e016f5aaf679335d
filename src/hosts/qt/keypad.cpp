#include "hosts/qt/keypad.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <algorithm>

#include "base/failure.h"

namespace orlenta::qt {

namespace {

constexpr int kColumns = 10;
const char* const kLetterRows[] = {"qwertzuiop", "asdfghjkl", "yxcvbnm"};

}  // namespace

Keypad::Keypad(PanelHost& host) : QWidget(host.surface()), host_(host) {
  // A keyboard layout is no text: it reads left to right in every language.
  setLayoutDirection(Qt::LeftToRight);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  build();
  hide();
  host_.inputLine().widget()->installEventFilter(this);
}

void Keypad::build() {
  for (int i = 0; i < kColumns; ++i) {
    const QChar digit('0' + (i + 1) % 10);
    defs_.push_back({digit, digit, Qt::Key_0 + (i + 1) % 10, 0, i, 1});
  }
  for (int row = 0; row < 3; ++row) {
    const QString letters = kLetterRows[row];
    const int offset = row == 2 ? 1 : 0;
    for (int i = 0; i < letters.size(); ++i)
      defs_.push_back({letters[i], letters[i], Qt::Key_A + (letters[i].unicode() - 'a'), row + 1,
                       i + offset, 1});
  }
  defs_.push_back({"Back", QString::fromUtf8("\u232B"), Qt::Key_Backspace, 2, 9, 1});
  defs_.push_back({"Shift", QString::fromUtf8("\u21E7"), Qt::Key_Shift, 3, 0, 1});
  defs_.push_back({"Left", QString::fromUtf8("\u25C0"), Qt::Key_Left, 3, 8, 1});
  defs_.push_back({"Right", QString::fromUtf8("\u25B6"), Qt::Key_Right, 3, 9, 1});
  defs_.push_back({"Escape", "Esc", Qt::Key_Escape, 4, 0, 3});
  defs_.push_back({"Enter", QString::fromUtf8("\u21B5"), Qt::Key_Return, 4, 7, 3});

  auto* grid = new QGridLayout(this);
  grid->setSpacing(4);
  grid->setContentsMargins(4, 4, 4, 4);
  for (const Def& def : defs_) {
    auto* button = new QPushButton(def.label, this);
    button->setObjectName(def.name);
    // The focus stays on the focus key, which the control's keyboard handling needs.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (def.name == "Shift") button->setCheckable(true);
    grid->addWidget(button, def.row, def.column, 1, def.span);
    QObject::connect(button, &QPushButton::clicked, this, [this, def] { pressed(def); });
  }
}

QPushButton* Keypad::key(const QString& name) const {
  return findChild<QPushButton*>(name, Qt::FindDirectChildrenOnly);
}

void Keypad::pressed(const Def& def) {
  if (def.qtKey == Qt::Key_Shift) return setShift(!shift_);
  const bool letter = def.qtKey >= Qt::Key_A && def.qtKey <= Qt::Key_Z;
  const bool character = letter || (def.qtKey >= Qt::Key_0 && def.qtKey <= Qt::Key_9);
  QString text;
  if (character) text = shift_ && letter ? def.name.toUpper() : def.name;
  if (def.qtKey == Qt::Key_Backspace) text = "\b";
  if (def.qtKey == Qt::Key_Return) text = "\r";
  if (def.qtKey == Qt::Key_Escape) text = "\x1b";
  send(def.qtKey, shift_ && letter ? Qt::ShiftModifier : Qt::NoModifier, text);
  if (letter) setShift(false);
}

// The key events a keyboard would deliver to the focus key, press and release.
void Keypad::send(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
  QWidget* target = host_.widget("PseudoTaste");
  if (target == nullptr) return;
  QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
  QCoreApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
  QCoreApplication::sendEvent(target, &release);
}

void Keypad::setShift(bool on) {
  shift_ = on;
  key("Shift")->setChecked(on);
  for (const Def& def : defs_)
    if (def.qtKey >= Qt::Key_A && def.qtKey <= Qt::Key_Z)
      key(def.name)->setText(on ? def.label.toUpper() : def.label);
}

// Below the input line, as wide as it, down to the footer.
void Keypad::place() {
  const QWidget* line = host_.inputLine().widget();
  const QWidget* footer = host_.widget("Fußzeile");
  const int gap = 6;
  const int top = line->geometry().bottom() + gap;
  const int bottom = footer != nullptr ? footer->geometry().top() - gap : parentWidget()->height();
  const int height = std::max(bottom - top, 5 * 28);
  setGeometry(line->x(), std::min(top, parentWidget()->height() - height), line->width(), height);
}

bool Keypad::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_.inputLine().widget()) {
    if (event->type() == QEvent::Show) {
      setShift(false);
      place();
      show();
      raise();
    } else if (event->type() == QEvent::Hide) {
      hide();
    }
  }
  return QWidget::eventFilter(watched, event);
}

Keypad* attachKeypad(PanelHost& host, bool option) {
  bool wanted = option;
  if (auto setting = host.variables().find(kKeypadVariable)) {
    try {
      wanted = wanted || toBoolean(*setting) != 0;
    } catch (const Failure&) {
      // A setting that names no Boolean leaves the keypad off.
    }
  }
  return wanted ? new Keypad(host) : nullptr;
}

}  // namespace orlenta::qt
