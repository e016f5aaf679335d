#pragma once
// The flags the screen does not know (session/live_levels.h) on Qt: each such key is covered
// by a look of its own, grey hatching with a question mark, never the picture of a flag that is
// off. The cover lies over the key's picture, so that a touch still reaches the key, and goes
// once the flag is known.

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <array>

#include "session/live_levels.h"

namespace orlenta::qt {

// The cover of one key: as large as the key, painted in its own look.
class UnknownCover : public QWidget {
 public:
  explicit UnknownCover(QWidget* key);
  void setRightToLeft(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool rightToLeft_ = false;
};

class UnknownFlagPainter {
 public:
  // The four flag keys of each level 1 to 5: Tastatur, SchlüsselSchalter1 to 3.
  using Keys = std::array<std::array<QWidget*, 4>, 5>;
  void attach(const Keys& keys);
  // After every step of the session: the flags as the session found them.
  void paint(const session::UnknownFlags& unknown, bool rightToLeft);

  // The cover of a level's key (level 1 to 5; key 0 the keyboard, 1 to 3 the key switches),
  // hidden while its flag is known; nullptr for none.
  UnknownCover* cover(int level, int key) const;

  static QColor ground() { return {0xDC, 0xDC, 0xE4}; }
  static QColor stripes() { return {0xA4, 0xA4, 0xB4}; }
  static QColor mark() { return {0x30, 0x30, 0x48}; }

 private:
  std::array<std::array<QPointer<UnknownCover>, 4>, 5> covers_;
};

}  // namespace orlenta::qt
