/*
 * Builds the fonts for the Qt elements: a font class the runtime knows wins over the element's
 * font object, and either way panelFont adds the fallback families behind the wanted one.
 */
#include "hosts/qt/host_env.h"

#include <QStringList>

#include "base/failure.h"
#include "platform/dispatch.h"

namespace orlenta::qt {

QFont panelFont(const std::string& family, double points, bool bold) {
  QFont font;
  QStringList families;
  families << QString::fromStdString(family);
  for (const char* fallback : runtime::kFallbackFamilies) families << QString(fallback);
  font.setFamilies(families);
  font.setStyleHint(QFont::SansSerif);
  // Qt takes only point sizes above zero, so a size of 0 or less becomes 8.
  font.setPointSizeF(points > 0 ? points : 8);
  font.setBold(bold);
  return font;
}

QFont fontOf(const Variant& fontObject, const std::string& fontClass) {
  if (auto cls = runtime::fontClass(fontClass))
    return panelFont(cls->family, cls->points, cls->bold);
  std::string family = runtime::kFallbackFamilies[0];
  double points = 8;
  bool bold = false;
  // The members are read in order, and a Failure keeps what was read before it: if "Size" fails,
  // the name stays, with 8 points and not bold.
  if (auto* object = fontObject.get<Variant::Object>(); object && *object) {
    try {
      family = toText((*object)->get("Name"));
      points = toDouble((*object)->get("Size"));
      bold = toBoolean((*object)->get("Bold")) != 0;
    } catch (const Failure&) {
    }
  }
  return panelFont(family, points, bold);
}

}  // namespace orlenta::qt
