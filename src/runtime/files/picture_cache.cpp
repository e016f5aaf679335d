#include "runtime/files/picture_cache.h"

namespace orlenta::runtime {

namespace {

// The file's stamp, or for a file that is not there its folder's, which changes when the file
// appears.
std::optional<FileStamp> stampOfFileOrFolder(const std::string& path, bool& missing) {
  std::optional<FileStamp> stamp = stampOf(path);
  missing = !stamp;
  if (missing) stamp = stampOf(path.substr(0, path.find_last_of('/') + 1));
  return stamp;
}

}  // namespace

PicturePtr PictureCache::load(const std::string& fullPath) {
  const Failure* failed = nullptr;
  PicturePtr picture = cached(fullPath, failed);
  if (failed != nullptr) throw *failed;
  return picture;
}

PicturePtr PictureCache::cached(const std::string& fullPath, const Failure*& failed) {
  auto it = entries_.find(fullPath);
  const auto taken = [&] {
    if (faults_ != nullptr) faults_->check("picture", fullPath);
    if (it->second.failure) failed = &*it->second.failure;
    return it->second.picture;
  };
  if (it != entries_.end() && event_ != 0 && it->second.checkedIn == event_) return taken();
  bool missing = false;
  const std::optional<FileStamp> stamp = stampOfFileOrFolder(fullPath, missing);
  if (it != entries_.end()) {
    if (stamp && it->second.stamp == *stamp && it->second.missing == missing) {
      it->second.checkedIn = event_;
      return taken();
    }
    entries_.erase(it);
  }
  // Stamped before the read: a file that changes while it is read is read again next time.
  const bool keep = stamp && settled(*stamp, tick_);
  if (keep && entries_.size() >= kLimit) entries_.clear();
  try {
    PicturePtr picture = loader_.load(fullPath);
    if (keep) entries_.emplace(fullPath, Entry{*stamp, missing, picture, std::nullopt, event_});
    return picture;
  } catch (const Failure& f) {
    // An injected fault says nothing about the file.
    if (keep && f.source() != kInjectedSource)
      entries_.emplace(fullPath, Entry{*stamp, missing, nullptr, f, event_});
    throw;
  }
}

PicturePtr PictureCache::find(const std::string& fullPath) noexcept {
  try {
    // A failure remembered is not thrown only to be caught here: the footer asks for its
    // missing pictures at every touch.
    const Failure* failed = nullptr;
    return cached(fullPath, failed);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace orlenta::runtime
