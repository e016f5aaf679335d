/*
 * Translates between Qt's key events and the panel's key codes, and sends touches to widgets as
 * mouse events. keyCodeOf holds the only key table; qtKeyOf searches it instead of keeping an
 * inverse, so the two directions cannot drift apart. keyCodeOf and shiftStateOf work from the key
 * and its modifiers, while keyPressCodesOf works mainly from the event's text.
 */
#include "hosts/qt/key_translation.h"

#include <QApplication>
#include <QMouseEvent>

#include "base/cp1252.h"
#include "model/appearance.h"

namespace orlenta::qt {

int16_t keyCodeOf(int key) {
  namespace vk = runtime::vk;
  // Qt numbers these keys by their ASCII codes, which are their virtual-key codes too: Key_A is 65
  // in both.
  if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
    return static_cast<int16_t>(key);
  // Both number the function keys without gaps, so F5 becomes kF1 + 4.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
    return static_cast<int16_t>(vk::kF1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Backspace:
      return vk::kBack;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return vk::kTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return vk::kReturn;
    case Qt::Key_Shift:
      return vk::kShift;
    case Qt::Key_Control:
      return vk::kControl;
    case Qt::Key_Alt:
      return vk::kMenu;
    case Qt::Key_Escape:
      return vk::kEscape;
    case Qt::Key_Space:
      return vk::kSpace;
    case Qt::Key_PageUp:
      return vk::kPrior;
    case Qt::Key_PageDown:
      return vk::kNext;
    case Qt::Key_End:
      return vk::kEnd;
    case Qt::Key_Home:
      return vk::kHome;
    case Qt::Key_Left:
      return vk::kLeft;
    case Qt::Key_Up:
      return vk::kUp;
    case Qt::Key_Right:
      return vk::kRight;
    case Qt::Key_Down:
      return vk::kDown;
    case Qt::Key_Insert:
      return vk::kInsert;
    case Qt::Key_Delete:
      return vk::kDelete;
    default:
      return 0;
  }
}

int qtKeyOf(int16_t keyCode) {
  // 0 is also keyCodeOf's answer for a key without a code; searching for it would return the first
  // such key, Key_Pause.
  if (keyCode == 0) return Qt::Key_unknown;
  // The lowest Qt key wins where two share a code: kTab gives Key_Tab, not Key_Backtab, and
  // kReturn gives Key_Return, not Key_Enter.
  for (int key = Qt::Key_Escape; key <= Qt::Key_F24; ++key)
    if (keyCodeOf(key) == keyCode) return key;
  for (int key = Qt::Key_Space; key <= Qt::Key_Z; ++key)
    if (keyCodeOf(key) == keyCode) return key;
  return Qt::Key_unknown;
}

int16_t shiftStateOf(Qt::KeyboardModifiers modifiers) {
  int16_t state = 0;
  if (modifiers & Qt::ShiftModifier) state |= runtime::vk::kShiftMask;
  if (modifiers & Qt::ControlModifier) state |= runtime::vk::kCtrlMask;
  if (modifiers & Qt::AltModifier) state |= runtime::vk::kAltMask;
  return state;
}

std::vector<int16_t> keyPressCodesOf(const QKeyEvent& event) {
  namespace vk = runtime::vk;
  // Keys that move or delete give no character, whatever text the platform sends with them.
  switch (event.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return {};
    case Qt::Key_Backspace:
      return {vk::kBack};
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return {vk::kReturn};
    case Qt::Key_Escape:
      return {vk::kEscape};
    default:
      break;
  }
  std::vector<int16_t> codes;
  // UCS-4 keeps a character beyond 16 bits whole instead of as two surrogates; an event without
  // text gives no codes.
  for (char32_t c : event.text().toUcs4()) {
    if (c == 0x7F) continue;
    if (auto code = runtime::cp1252Code(c)) codes.push_back(*code);
  }
  return codes;
}

int qtKeyOfCharacter(char32_t c) {
  // Both cases of a letter share one key: 'c' and 'C' give Key_C, so the caller has to carry the
  // case in the modifiers or text.
  if (c >= 'a' && c <= 'z') return Qt::Key_A + static_cast<int>(c - 'a');
  if (c >= 'A' && c <= 'Z') return Qt::Key_A + static_cast<int>(c - 'A');
  if (c >= '0' && c <= '9') return Qt::Key_0 + static_cast<int>(c - '0');
  if (c == ' ') return Qt::Key_Space;
  return Qt::Key_unknown;
}

void touchAtCentre(QWidget* widget) {
  if (widget == nullptr || !widget->isEnabled()) return;
  const QPointF centre = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(centre);
  // The buttons argument is the state after the event: left held on the press, none on the
  // release. sendEvent returns once the event is handled, so the release follows a finished press.
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

}  // namespace orlenta::qt
