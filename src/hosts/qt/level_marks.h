#pragma once
// The marks of the five levels on Qt (session/live_levels.h): a level whose values moved in the
// controller while the operator's changes wait, or that was not read yet, has its heading in
// the warning colour and a tab on top of it that says which, in the panel's language. Both
// are painted, never tooltips: a touch screen has no pointer that hovers.

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QWidget>
#include <array>

#include "runtime/files/language_texts.h"
#include "session/live_levels.h"

namespace orlenta::qt {

class LevelMarkPainter {
 public:
  // The headings Kopf(1) to Kopf(5); each tab stands on the heading's parent.
  void attach(const std::array<QWidget*, 5>& headings);
  // After every step of the session: the marks as the session computed them.
  void paint(const session::LevelMarks& marks, const runtime::LanguageTexts& texts);

  // The tab of a level (1 to 5), hidden while the level has no mark; nullptr for none.
  QLabel* tab(int level) const;

  static QColor warningColour() { return {0xF2, 0xA2, 0x1D}; }
  static QColor warningText() { return {0x20, 0x20, 0x20}; }

 private:
  struct Level {
    QPointer<QWidget> heading;
    QPointer<QLabel> tab;
    session::LevelMark shown = session::LevelMark::None;
    // The heading's own look, given back when the mark goes.
    QPalette plain;
    bool plainFill = false;
  };
  void markHeading(Level& l, bool marked);
  void placeTab(Level& l, const runtime::LanguageTexts& texts);

  std::array<Level, 5> levels_;
};

}  // namespace orlenta::qt
