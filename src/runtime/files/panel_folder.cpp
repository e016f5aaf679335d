#include "runtime/files/panel_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "base/cp1252.h"
#include "base/failure.h"
#include "base/text.h"

namespace orlenta::runtime {

namespace fs = std::filesystem;

namespace {

// The parts of a relative name, with "." dropped and ".." taking back the part before it;
// nullopt when ".." would leave the folder.
std::optional<std::vector<std::string>> parts(const std::string& name) {
  std::vector<std::string> out;
  std::string part;
  auto take = [&]() -> bool {
    if (part == "..") {
      if (out.empty()) return false;
      out.pop_back();
    } else if (!part.empty() && part != ".") {
      out.push_back(part);
    }
    part.clear();
    return true;
  };
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!take()) return std::nullopt;
    } else {
      part += c;
    }
  }
  if (!take()) return std::nullopt;
  return out;
}

bool absolute(const std::string& name) {
  if (name.empty()) return false;
  if (name.front() == '\\' || name.front() == '/') return true;
  // A drive ("C:") or a stream name: nothing a relative panel file is called.
  return name.find(':') != std::string::npos;
}

// The entry of `folder` named `part` without regard to case; `part` itself when none is.
// Looked for only inside the panel folder: a folder behind a link that leads out is never
// listed.
std::string matching(const ConfinedFolder& root, const fs::path& folder, const std::string& part) {
  const ConfinedFolder::Located at = root.tryLocate((folder / part).string());
  struct stat st {};
  if (at.error != 0 || at.place.name != part ||
      ::fstatat(at.place.folder.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    return part;
  for (const std::string& entry : namesIn(at.place.folder.get()))
    if (equalsIgnoringCase(entry, part)) return entry;
  return part;
}

}  // namespace

PanelFolder::PanelFolder(std::string root, std::chrono::nanoseconds tick)
    : confined_(std::move(root)), tick_(tick) {}

PanelFolder::Resolved PanelFolder::resolveParts(const std::vector<std::string>& list) const {
  Resolved r;
  r.settled = true;
  fs::path path(root());
  for (const std::string& part : list) {
    const auto stamp = stampOf(path.string());
    r.settled = r.settled && stamp && settled(*stamp, tick_);
    r.folders.emplace_back(path.string(), stamp);
    path /= matching(confined_, path, part);
  }
  r.path = path.string();
  return r;
}

std::optional<std::string> PanelFolder::resolve(const std::string& name) const {
  if (absolute(name) || name.find('\0') != std::string::npos) return std::nullopt;
  if (auto it = remembered_.find(name); it != remembered_.end()) {
    bool unchanged = true;
    for (const auto& [folder, stamp] : it->second.folders)
      unchanged = unchanged && stampOf(folder) == stamp;
    if (unchanged) return it->second.path;
    remembered_.erase(it);
  }
  auto list = parts(displayText(name));
  if (!list) return std::nullopt;
  Resolved r = resolveParts(*list);
  if (!r.settled) return r.path;
  if (remembered_.size() >= kRemembered) remembered_.clear();
  return remembered_.emplace(name, std::move(r)).first->second.path;
}

}  // namespace orlenta::runtime
