#include "hosts/qt/unknown_flags.h"

#include <QPainter>
#include <algorithm>

#include "control/instance/instance.h"
#include "hosts/qt/host_env.h"

namespace orlenta::qt {

namespace {

// The key's value bit among the level's values: 0 the keyboard, 1 to 3 the key switches.
uint8_t valueOf(size_t key) {
  return key == 0 ? uint8_t{kKeyboardValue} : keySwitchValue(static_cast<int>(key));
}

}  // namespace

UnknownCover::UnknownCover(QWidget* key) : QWidget(key) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
}

void UnknownCover::setRightToLeft(bool on) {
  if (on == rightToLeft_) return;
  rightToLeft_ = on;
  update();
}

// Stripes a quarter of the key's height apart under a question mark (the Arabic one on a
// right-to-left screen), on a ground that hides the picture; paler on a key that is disabled,
// as the keys' pictures are.
void UnknownCover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool enabled = isEnabled();
  auto pale = [enabled](QColor c) { return enabled ? c : c.lighter(125); };
  const QRect r = rect().adjusted(2, 2, -2, -2);
  painter.fillRect(r, pale(UnknownFlagPainter::ground()));
  painter.setClipRect(r);
  painter.setPen(QPen(pale(UnknownFlagPainter::stripes()), std::max(1, r.height() / 12)));
  const int step = std::max(4, r.height() / 4);
  for (int x = r.left() - r.height(); x < r.right(); x += step)
    painter.drawLine(x, r.bottom(), x + r.height(), r.top());
  QFont font = panelFont("Lucida Sans Unicode", 10, true);
  font.setPixelSize(std::max(8, r.height() * 3 / 4));
  painter.setFont(font);
  painter.setPen(enabled ? UnknownFlagPainter::mark() : QColor(0x90, 0x90, 0xA0));
  painter.drawText(r, Qt::AlignCenter,
                   rightToLeft_ ? QStringLiteral("\u061F") : QStringLiteral("?"));
}

void UnknownFlagPainter::attach(const Keys& keys) {
  for (size_t level = 0; level < keys.size(); ++level)
    for (size_t key = 0; key < keys[level].size(); ++key)
      if (QWidget* widget = keys[level][key]) {
        auto* cover = new UnknownCover(widget);
        cover->setObjectName(widget->objectName() + QStringLiteral(".unknown"));
        covers_[level][key] = cover;
      }
}

UnknownCover* UnknownFlagPainter::cover(int level, int key) const {
  if (level < 1 || level > 5 || key < 0 || key > 3) return nullptr;
  return covers_[static_cast<size_t>(level - 1)][static_cast<size_t>(key)].data();
}

// The key may have been placed anew since (a resize), so the cover takes its size each time.
void UnknownFlagPainter::paint(const session::UnknownFlags& unknown, bool rightToLeft) {
  for (size_t level = 0; level < covers_.size(); ++level)
    for (size_t key = 0; key < covers_[level].size(); ++key) {
      UnknownCover* cover = covers_[level][key].data();
      if (cover == nullptr) continue;
      const bool shown = (unknown(static_cast<int>(level + 1)) & valueOf(key)) != 0;
      if (!shown) {
        cover->hide();
        continue;
      }
      cover->setGeometry(cover->parentWidget()->rect());
      cover->setRightToLeft(rightToLeft);
      cover->show();
      cover->raise();
    }
}

}  // namespace orlenta::qt
