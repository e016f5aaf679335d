#include "runtime/picture_cache.h"

namespace orlenta::runtime {

PicturePtr PictureCache::load(const std::string& fullPath) {
  const std::optional<FileStamp> stamp = stampOf(fullPath);
  auto it = entries_.find(fullPath);
  if (it != entries_.end()) {
    if (stamp && it->second.stamp == *stamp) {
      if (faults_ != nullptr) faults_->check("picture", fullPath);
      return it->second.picture;
    }
    entries_.erase(it);
  }
  // Stamped before the read: a file that changes while it is read is read again next time.
  PicturePtr picture = loader_.load(fullPath);
  if (stamp && settled(*stamp, tick_)) {
    if (entries_.size() >= kLimit) entries_.clear();
    entries_.emplace(fullPath, Entry{*stamp, picture});
  }
  return picture;
}

PicturePtr PictureCache::find(const std::string& fullPath) noexcept {
  try {
    return load(fullPath);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace orlenta::runtime
