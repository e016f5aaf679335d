#include "runtime/picture_cache.h"

namespace orlenta::runtime {

PicturePtr PictureCache::load(const std::string& fullPath) {
  const std::optional<FileStamp> stamp = stampOf(fullPath);
  auto it = entries_.find(fullPath);
  if (it != entries_.end()) {
    if (stamp && it->second.stamp == *stamp) {
      if (faults_ != nullptr) faults_->check("picture", fullPath);
      if (it->second.failure) throw *it->second.failure;
      return it->second.picture;
    }
    entries_.erase(it);
  }
  // Stamped before the read: a file that changes while it is read is read again next time.
  const bool keep = stamp && settled(*stamp, tick_);
  if (keep && entries_.size() >= kLimit) entries_.clear();
  try {
    PicturePtr picture = loader_.load(fullPath);
    if (keep) entries_.emplace(fullPath, Entry{*stamp, picture, std::nullopt});
    return picture;
  } catch (const Failure& f) {
    // An injected fault says nothing about the file.
    if (keep && f.source() != kInjectedSource)
      entries_.emplace(fullPath, Entry{*stamp, nullptr, f});
    throw;
  }
}

PicturePtr PictureCache::find(const std::string& fullPath) noexcept {
  try {
    return load(fullPath);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace orlenta::runtime
