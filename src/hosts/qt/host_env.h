#pragma once
// What every Qt element of one panel shares: the runtime of the panel folder, its language
// texts, the screen's twips per pixel, and the step that follows every event the control
// handled (saving the process variables before control returns to the event loop), and the
// icons of the keys' pictures.

#include <QFont>
#include <QString>
#include <QWidget>
#include <functional>
#include <string>

#include "base/cp1252.h"
#include "base/variant.h"
#include "control/layout/design_layout.h"
#include "hosts/qt/icon_cache.h"
#include "model/appearance.h"
#include "runtime/files/language_texts.h"
#include "runtime/files/picture_cache.h"
#include "session/panel_runtime.h"

namespace orlenta::qt {

struct HostEnv {
  runtime::PanelRuntime& rt;
  runtime::LanguageTexts texts;
  float twipsPerPixelX = design::kTwipsPerPixel;
  float twipsPerPixelY = design::kTwipsPerPixel;
  std::function<void()> afterEvent;
  // Takes the controller's news between events (the session's pollController).
  std::function<void()> pollController;
  // A keyboard key the screen's design binds to a runtime key.
  std::function<void(int16_t keyCode)> boundKey;
  IconCache icons;
  // The pictures the sibling controls load themselves, decoded once while their files stay.
  runtime::PictureCache* siblingPictures = nullptr;
  // The widget the panel stands in: a window of its own, or a widget of an application's.
  QWidget* panelWindow = nullptr;

  int px(float twips) const { return runtime::pixels(twips, twipsPerPixelX); }
  int py(float twips) const { return runtime::pixels(twips, twipsPerPixelY); }

  // Raises an event of an element to the control's handler.
  template <class Handler, class... Args>
  void raise(Handler& handler, Args&... args) {
    if (handler) handler(args...);
    if (afterEvent) afterEvent();
  }
};

// Text that passed through the control, for showing.
inline QString shown(const std::string& text) {
  return QString::fromStdString(runtime::displayText(text));
}

// A font of the given family, falling back to an installed sans-serif font.
QFont panelFont(const std::string& family, double points, bool bold);

// A font from an element's "Font" object ("Name", "Size", "Bold") or its "FontClass".
QFont fontOf(const Variant& fontObject, const std::string& fontClass);

}  // namespace orlenta::qt
