#pragma once
// An on-screen keypad for panels without a keyboard: a touch keyboard that stands below the
// input line while it is open and sends its keys to the focus key PseudoTaste as key events,
// so that the control gets the same KeyDown and KeyPress as from the panel's keyboard. Beside
// the input line a title names the level whose password is typed; what is typed is seen only
// masked, in the input line. Its pages, keys and rules are the toolkit-free model
// (model/keypad_model.h); this widget paints the current page and routes the touches. Its keys
// stay left to right on right-to-left panels.
//
//   qt::PanelHost host(folder);
//   qt::attachKeypad(host, commandLineAsksForIt);   // or the panel's setting

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "hosts/qt/panel_host.h"
#include "model/keypad_model.h"

namespace orlenta::qt {

// The panel's setting that turns the keypad on (Boolean).
inline const std::string kKeypadVariable = runtime::kKeypadVariable;

// A key of the keypad: the style's button with a label drawn left to right, as it is.
class KeypadButton : public QPushButton {
 public:
  KeypadButton(const QString& label, QWidget* parent);
  const QString& label() const { return label_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString label_;
};

class Keypad : public QWidget {
 public:
  explicit Keypad(PanelHost& host);

  // A key of the current page by its text (model/keypad_model.h: "a", "A" with shift, "7",
  // "Shift", "Backspace", ...); nullptr for none.
  QPushButton* key(const QString& text) const;
  // The buttons to touch, in order, for the key of that text (Symbols and Shift first where
  // its page or shift state needs them); empty when no key gives it.
  std::vector<std::string> pathTo(const std::string& text) const;

  const runtime::KeypadModel& model() const { return model_; }
  QLabel* title() const { return title_; }
  // The level whose password is typed while the keypad stands; 0 before.
  int level() const { return level_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void open();
  void refresh();
  void pressed(const runtime::KeypadKey& key);
  void send(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
  void place();

  PanelHost& host_;
  runtime::KeypadModel model_;
  QLabel* title_;
  std::vector<QPushButton*> buttons_;
  int level_ = 0;
};

// Puts a keypad on the host's screen when the option or the panel's setting asks for one;
// the screen owns it. nullptr when none is wanted.
Keypad* attachKeypad(PanelHost& host, bool option);

}  // namespace orlenta::qt
