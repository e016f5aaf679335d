#pragma once
// An on-screen keypad for panels without a keyboard: a touch keyboard that stands below the
// input line while it is open and sends its keys to the focus key PseudoTaste as key events,
// so that the control gets the same KeyDown and KeyPress as from the panel's keyboard. It
// shows no text of its own: what is typed is seen only masked, in the input line. Its keys
// stay left to right on right-to-left panels.
//
//   qt::PanelHost host(folder);
//   qt::attachKeypad(host, commandLineAsksForIt);   // or the panel's setting

#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "hosts/qt/panel_host.h"

namespace orlenta::qt {

// The panel's setting that turns the keypad on (Boolean).
inline const std::string kKeypadVariable = "Ch-1.param_client<.tastenfeld>";

class Keypad : public QWidget {
 public:
  explicit Keypad(PanelHost& host);

  // A key by its name: the character it types ("a", "7"), or "Shift", "Back", "Left",
  // "Right", "Escape", "Enter"; nullptr for none.
  QPushButton* key(const QString& name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Def {
    QString name, label;
    int qtKey;
    int row, column, span;
  };
  void build();
  void pressed(const Def& def);
  void send(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
  void setShift(bool on);
  void place();

  PanelHost& host_;
  std::vector<Def> defs_;
  bool shift_ = false;
};

// Puts a keypad on the host's screen when the option or the panel's setting asks for one;
// the screen owns it. nullptr when none is wanted.
Keypad* attachKeypad(PanelHost& host, bool option);

}  // namespace orlenta::qt
