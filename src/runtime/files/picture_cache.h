#pragma once
// Decoded pictures kept by their full path while the file stays as it was: showing a key's
// picture again decodes nothing, and a picture changed on disk is read anew the next time it
// is shown. A file that stands there but cannot be decoded (a WMF, say) is remembered with its
// failure in the same way, and so is a file that is missing, while its folder stays. Put in front
// of any host's loader:
//
//   runtime::PictureCache cached(qtLoader, &faults);   // platform.pictures = &cached;

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/failure.h"
#include "model/faults.h"
#include "platform/system.h"
#include "runtime/files/file_stamp.h"

namespace orlenta::runtime {

class PictureCache : public PictureLoader {
 public:
  // With `faults`, a picture taken from the cache checks the fault operation "picture" as the
  // loader would (argument the full path), so that faults reach it either way.
  // Only files unchanged for longer than `tick` are kept (see file_stamp.h).
  PictureCache(PictureLoader& loader, Faults* faults, std::chrono::nanoseconds tick = kCoarsestTick)
      : loader_(loader), faults_(faults), tick_(tick) {}
  PicturePtr load(const std::string& fullPath) override;
  // The picture, or nullptr when it cannot be loaded.
  PicturePtr find(const std::string& fullPath) noexcept;

  // A host that calls this at the end of every event has each file's stamp looked at once an
  // event, however often the event shows its picture (a footer disabled and enabled again
  // asks for every key's); a change made while the event runs shows at the next one. Without
  // it every request looks.
  void eventEnded() { ++event_; }

  // Enough for every picture of a panel at every resolution; beyond it the cache starts over.
  static constexpr size_t kLimit = 512;

 private:
  struct Entry {
    FileStamp stamp;  // of the file, or of its folder when it is missing
    bool missing;
    PicturePtr picture;
    std::optional<Failure> failure;
    uint64_t checkedIn = 0;  // the event whose request last looked at the stamp
  };
  // The picture, or nullptr and `failed` pointing at the failure remembered for the file;
  // throws only the failure of a load that happens now.
  PicturePtr cached(const std::string& fullPath, const Failure*& failed);

  PictureLoader& loader_;
  Faults* faults_;
  std::chrono::nanoseconds tick_;
  std::map<std::string, Entry> entries_;
  uint64_t event_ = 0;  // 0: no host says where its events end
};

}  // namespace orlenta::runtime
