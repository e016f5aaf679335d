/*
 * Finds an icon by path and pixel size, and builds a new one only when the picture's pixels have
 * changed.
 */
#include "hosts/qt/icon_cache.h"

#include <QPixmap>

namespace orlenta::qt {

QIcon IconCache::icon(const std::string& path, const QImage& image) {
  if (image.isNull()) return QIcon();
  const std::string key =
      path + "@" + std::to_string(image.width()) + "x" + std::to_string(image.height());
  auto it = entries_.find(key);
  if (it != entries_.end() && it->second.image == image) return it->second.icon;
  // Replacing a known key's icon adds no entry, so only a new key can empty the full map.
  if (it == entries_.end() && entries_.size() >= kLimit) entries_.clear();
  Entry& entry = entries_[key];
  entry = {image, QIcon(QPixmap::fromImage(image))};
  return entry.icon;
}

}  // namespace orlenta::qt
