#include "hosts/qt/keypad.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>

#include "base/cp1252.h"
#include "base/failure.h"
#include "base/text_keys.h"
#include "hosts/qt/key_translation.h"
#include "model/display_config_entry.h"

namespace orlenta::qt {

namespace {

using Kind = runtime::KeypadKey::Kind;

// Between the keys, and between the keypad and what stands around it, in pixels: small, so
// that the keys keep 48 pixels and more at 800 x 600.
constexpr int kSpacing = 3;
constexpr int kGap = 2;

// What a key shows: its character, a sign for a key that moves or ends, a short name for a
// character that would not be seen.
QString labelOf(const runtime::KeypadModel& model, const runtime::KeypadKey& key) {
  switch (key.kind) {
    case Kind::Character: {
      const QString text = QString::fromStdString(model.text(key));
      if (text == QString(QChar(0xA0))) return "nbs";
      if (text == QString(QChar(0xAD))) return "shy";
      return text;
    }
    case Kind::Shift:
      return QString::fromUtf8("\u21E7");
    case Kind::Symbols:
      return model.page() + 1 == model.pageCount() ? "abc" : "!?#";
    case Kind::Backspace:
      return QString::fromUtf8("\u232B");
    case Kind::Enter:
      return QString::fromUtf8("\u21B5");
    case Kind::Escape:
      return "Esc";
    case Kind::Left:
      return QString::fromUtf8("\u25C0");
    case Kind::Right:
      return QString::fromUtf8("\u25B6");
  }
  return {};
}

// The layout the display configuration asks for; full when it cannot be read.
runtime::KeypadLayout configuredLayout(PanelHost& host) {
  const auto path = host.runtime().resolve(runtime::kDisplayConfigFile);
  if (!path) return runtime::KeypadLayout::Full;
  const auto text = host.runtime().disk.readAll(*path, 1024 * 1024);
  return text ? runtime::keypadLayoutOf(*text) : runtime::KeypadLayout::Full;
}

}  // namespace

KeypadButton::KeypadButton(const QString& label, QWidget* parent)
    : QPushButton(parent), label_(label) {
  setAccessibleName(label);
}

// The style draws the key, the label is drawn left to right: "(" stays "(" and "!?#" reads as
// written on a right-to-left panel, and "&" is a character, not a mnemonic.
void KeypadButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  painter.setLayoutDirection(Qt::LeftToRight);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextForceLeftToRight, label_);
}

Keypad::Keypad(PanelHost& host)
    : QWidget(host.surface()),
      host_(host),
      model_(configuredLayout(host), host.runtime().language()),
      title_(new QLabel(host.surface())) {
  // A keyboard layout is no text: it reads left to right in every language.
  setLayoutDirection(Qt::LeftToRight);
  setFocusPolicy(Qt::NoFocus);
  setAutoFillBackground(true);
  auto* grid = new QGridLayout(this);
  grid->setSpacing(kSpacing);
  grid->setContentsMargins(kGap, kGap, kGap, kGap);
  title_->setFocusPolicy(Qt::NoFocus);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  QFont font = title_->font();
  font.setBold(true);
  title_->setFont(font);
  hide();
  title_->hide();
  host_.inputLine().widget()->installEventFilter(this);
}

std::vector<std::string> Keypad::pathTo(const std::string& text) const {
  // The state changes along the way: each key's text as it will stand when touched.
  runtime::KeypadModel walk = model_;
  std::vector<std::string> names;
  for (const runtime::KeypadKey& k : model_.pathTo(text)) {
    names.push_back(walk.text(k));
    walk.press(k);
  }
  return names;
}

QPushButton* Keypad::key(const QString& text) const {
  for (QPushButton* b : buttons_)
    if (b->objectName() == text) return b;
  return nullptr;
}

// The buttons of the current page, named by their texts.
void Keypad::refresh() {
  // A button may be the one whose touch is being handled: it goes once that is done.
  for (QPushButton* b : buttons_) {
    layout()->removeWidget(b);
    b->hide();
    b->deleteLater();
  }
  buttons_.clear();
  auto* grid = static_cast<QGridLayout*>(layout());
  for (int c = 0; c < model_.columns(); ++c) grid->setColumnStretch(c, 1);
  for (int r = 0; r < model_.rows(); ++r) grid->setRowStretch(r, 1);
  QFont font = this->font();
  font.setPixelSize(std::max(14, height() / (model_.rows() * 3)));
  for (const runtime::KeypadKey& k : model_.keys()) {
    auto* button = new KeypadButton(labelOf(model_, k), this);
    button->setObjectName(QString::fromStdString(model_.text(k)));
    button->setFont(font);
    // The focus stays on the focus key, which the control's keyboard handling needs.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (k.kind == Kind::Shift) {
      button->setCheckable(true);
      button->setChecked(model_.shift());
    }
    grid->addWidget(button, k.row, k.column, 1, k.span);
    QObject::connect(button, &QPushButton::clicked, this, [this, k] { pressed(k); });
    button->show();
    buttons_.push_back(button);
  }
  grid->activate();
}

void Keypad::pressed(const runtime::KeypadKey& key) {
  const bool shifted = model_.shift();
  const auto stroke = model_.press(key);
  if (!stroke) return refresh();
  using S = runtime::KeypadStroke::Kind;
  switch (stroke->kind) {
    case S::Character: {
      const char32_t c = stroke->character;
      const bool capital = shifted && c != key.character;
      send(qtKeyOfCharacter(c), capital ? Qt::ShiftModifier : Qt::NoModifier,
           QString::fromUcs4(&c, 1));
      break;
    }
    case S::Backspace:
      send(Qt::Key_Backspace, Qt::NoModifier, "\b");
      break;
    case S::Enter:
      send(Qt::Key_Return, Qt::NoModifier, "\r");
      break;
    case S::Escape:
      send(Qt::Key_Escape, Qt::NoModifier, "\x1b");
      break;
    case S::Left:
      send(Qt::Key_Left, Qt::NoModifier, {});
      break;
    case S::Right:
      send(Qt::Key_Right, Qt::NoModifier, {});
      break;
  }
  // A character lets the shift go; the keys show that, unless the entry just ended.
  if (shifted != model_.shift() && isVisible()) refresh();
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

// Below the input line down to the footer, as wide as the screen: at 800 x 600 that leaves
// four rows of keys 49 pixels high and 58 wide (about 13 by 15 mm on a 10.4 inch panel). The
// PIN pad stands below the input line, as wide as it. The title stands left of the line.
void Keypad::place() {
  const QWidget* line = host_.inputLine().widget();
  const QWidget* footer = host_.widget("Fußzeile");
  const QWidget* surface = parentWidget();
  const int top = line->geometry().bottom() + 1 + kGap;
  const int bottom = footer != nullptr && footer->isVisible() ? footer->geometry().top() - kGap
                                                              : surface->height();
  const int height = std::max(bottom - top, 4 * 48 + 3 * kSpacing + 2 * kGap);
  const bool numeric = model_.layout() == runtime::KeypadLayout::Numeric;
  const int left = numeric ? line->x() : 0;
  const int width = numeric ? line->width() : surface->width();
  setGeometry(left, std::min(top, surface->height() - height), width, height);
  title_->setGeometry(kGap, line->y(), std::max(0, line->x() - 2 * kGap), line->height());
}

void Keypad::open() {
  const runtime::KeypadLayout layout = configuredLayout(host_);
  if (layout != model_.layout()) model_ = runtime::KeypadModel(layout, host_.runtime().language());
  model_.reset();
  level_ = host_.control() != nullptr ? host_.control()->state().GewaehlteStufe : 0;
  title_->setText(QString::fromStdString(runtime::displayText(
      runtime::keypadTitle(level_, host_.runtime().languageTexts().shown(texts::kKeypadTitle)))));
  place();
  refresh();
  show();
  raise();
  title_->show();
  title_->raise();
}

bool Keypad::eventFilter(QObject* watched, QEvent* event) {
  if (watched == host_.inputLine().widget()) {
    if (event->type() == QEvent::Show) {
      open();
    } else if (event->type() == QEvent::Hide) {
      hide();
      title_->hide();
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
