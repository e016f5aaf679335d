// Qt's key events as the focus key raises them: KeyDown codes and Windows-1252 KeyPress codes.

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "hosts/qt/elements.h"

namespace orlenta::qt {
namespace {

TEST(Keys, KeyDownCodes) {
  const std::pair<int, int16_t> cases[] = {
      {Qt::Key_End, 35},  {Qt::Key_Home, 36},  {Qt::Key_Delete, 46},
      {Qt::Key_Left, 37}, {Qt::Key_Right, 39}, {Qt::Key_Return, 13},
      {Qt::Key_A, 65},    {Qt::Key_F1, 112},   {Qt::Key_Eacute, 0},
  };
  for (const auto& [key, code] : cases) EXPECT_EQ(keyCodeOf(key), code) << key;
  EXPECT_EQ(shiftStateOf(Qt::ShiftModifier | Qt::AltModifier), 5);
}

TEST(Keys, KeyPressCodesInWindows1252) {
  const struct {
    int key;
    QString text;
    std::vector<int16_t> codes;
  } cases[] = {
      {Qt::Key_A, "a", {97}},
      {Qt::Key_Ampersand, "&", {38}},
      {Qt::Key_unknown, QString(QChar(0x20AC)), {0x80}},  // the euro sign
      {Qt::Key_unknown, QString(QChar(0xE4)), {0xE4}},
      {Qt::Key_unknown, QString(QChar(0x0633)), {}},  // Arabic: outside the code page
      {Qt::Key_Backspace, "", {8}},
      {Qt::Key_Return, "\r", {13}},
      {Qt::Key_Escape, "", {27}},
      {Qt::Key_Delete, "\x7f", {}},
      {Qt::Key_Home, "", {}},
  };
  for (const auto& c : cases) {
    QKeyEvent event(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
    EXPECT_EQ(keyPressCodesOf(event), c.codes) << c.key;
  }
}

}  // namespace
}  // namespace orlenta::qt
