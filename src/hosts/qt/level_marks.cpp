#include "hosts/qt/level_marks.h"

#include <QFontMetrics>
#include <algorithm>

#include "base/text_keys.h"
#include "hosts/qt/host_env.h"

namespace orlenta::qt {

namespace {

// The warning colour behind, dark text in every state, so that a disabled heading (as every
// heading is until a level is chosen) stays readable on it.
void paintWarning(QWidget& w) {
  QPalette p = w.palette();
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    p.setColor(g, QPalette::Window, LevelMarkPainter::warningColour());
    p.setColor(g, QPalette::WindowText, LevelMarkPainter::warningText());
  }
  w.setPalette(p);
  w.setAutoFillBackground(true);
}

// The smallest text a tab shows, in pixels.
constexpr int kLeastPixels = 8;

const char* textKeyOf(session::LevelMark mark) {
  return mark == session::LevelMark::Moved ? texts::kControllerMoved : texts::kControllerUnread;
}

}  // namespace

void LevelMarkPainter::attach(const std::array<QWidget*, 5>& headings) {
  for (size_t i = 0; i < headings.size(); ++i) {
    Level& l = levels_[i];
    l.heading = headings[i];
    if (!l.heading || !l.heading->parentWidget()) continue;
    auto* tab = new QLabel(l.heading->parentWidget());
    tab->setObjectName(QStringLiteral("Kopf(%1).mark").arg(i + 1));
    tab->setAlignment(Qt::AlignCenter);
    tab->setAttribute(Qt::WA_TransparentForMouseEvents);
    paintWarning(*tab);
    tab->hide();
    l.tab = tab;
  }
}

QLabel* LevelMarkPainter::tab(int level) const {
  if (level < 1 || level > static_cast<int>(levels_.size())) return nullptr;
  return levels_[static_cast<size_t>(level - 1)].tab.data();
}

void LevelMarkPainter::paint(const session::LevelMarks& marks,
                             const runtime::LanguageTexts& texts) {
  for (int i = 1; i <= static_cast<int>(levels_.size()); ++i) {
    Level& l = levels_[static_cast<size_t>(i - 1)];
    if (!l.heading) continue;
    const session::LevelMark mark = marks(i);
    if ((mark != session::LevelMark::None) != (l.shown != session::LevelMark::None))
      markHeading(l, mark != session::LevelMark::None);
    l.shown = mark;
    placeTab(l, texts);
  }
}

void LevelMarkPainter::markHeading(Level& l, bool marked) {
  if (marked) {
    l.plain = l.heading->palette();
    l.plainFill = l.heading->autoFillBackground();
    paintWarning(*l.heading);
  } else {
    l.heading->setPalette(l.plain);
    l.heading->setAutoFillBackground(l.plainFill);
  }
}

// The tab stands on the heading's top edge, as wide as the heading, in the room between the
// screen's title and the headings; the heading may have moved since (a resize places it anew).
void LevelMarkPainter::placeTab(Level& l, const runtime::LanguageTexts& texts) {
  if (!l.tab) return;
  const bool shown =
      l.shown != session::LevelMark::None && l.heading->isVisibleTo(l.heading->parentWidget());
  if (!shown) {
    l.tab->hide();
    return;
  }
  const QRect h = l.heading->geometry();
  const int height = std::max(10, h.height() * 7 / 16);
  l.tab->setGeometry(h.x(), std::max(0, h.y() - height), h.width(), height);
  const QString text = QString::fromStdString(texts.shown(textKeyOf(l.shown)));
  // As large as the tab's height allows, smaller for a long text; cut only below the least.
  const int room = std::max(0, h.width() - 4);
  QFont font = panelFont("Lucida Sans Unicode", 8, true);
  for (int size = std::max(kLeastPixels, height - 3);; --size) {
    font.setPixelSize(size);
    if (size == kLeastPixels || QFontMetrics(font).horizontalAdvance(text) <= room) break;
  }
  l.tab->setFont(font);
  l.tab->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, room));
  l.tab->show();
  l.tab->raise();
}

}  // namespace orlenta::qt
