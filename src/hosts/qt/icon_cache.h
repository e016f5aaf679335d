#pragma once
// The icons the keys show, one per picture file and size. Qt's icon engine keeps a scaled and
// a disabled copy of every icon it paints in the process-wide pixmap cache, keyed by the
// icon's pixmap; a new icon for every load of the same picture (every flag change, every
// read of the settings) would fill that cache anew each time. Handing out the same icon while
// the picture's pixels stay the same keeps it at one set of copies per picture.

#include <QIcon>
#include <QImage>
#include <map>
#include <string>

namespace orlenta::qt {

class IconCache {
 public:
  // The icon of `image`, loaded from `path`; a null icon for a null image.
  QIcon icon(const std::string& path, const QImage& image);
  size_t size() const { return entries_.size(); }

  // More distinct pictures than a panel folder holds at all sizes: past it, start afresh.
  static constexpr size_t kLimit = 512;

 private:
  struct Entry {
    QImage image;
    QIcon icon;
  };
  std::map<std::string, Entry> entries_;
};

}  // namespace orlenta::qt
