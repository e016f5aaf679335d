#include "runtime/files/folder_links.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/failure.h"
#include "runtime/files/confined_folder.h"
#include "runtime/files/file_limits.h"

namespace orlenta::runtime {

namespace fs = std::filesystem;

namespace {

constexpr auto kWalk = fs::directory_options::skip_permission_denied;

// An absolute link target inside the original names the same place inside the copy.
fs::path copiedTarget(const fs::path& target, const fs::path& from, const fs::path& to) {
  // A relative target is kept as it is, since the copy has the same layout.
  if (!target.is_absolute()) return target;
  std::error_code ec;
  // The target may be spelled with the folder's real path or with the path as given, so both are
  // tried. With `from` "/p" and the target "/p/a/b", the rest is "a/b" and the link becomes
  // `to`/a/b; a rest starting with ".." means this spelling did not match.
  const fs::path base = fs::weakly_canonical(from, ec);
  const fs::path rest = target.lexically_relative(base);
  if (!rest.empty() && *rest.begin() != "..") return to / rest;
  return to / target.lexically_relative(from);
}

// Copies a regular file as the panel would read it: through a descriptor that is of a regular
// file within the limit of its kind, checked before a byte is copied, and no further than the
// size it had then. Throws a Failure in the panel's words ("File too large: ...").
void copyReadable(const fs::path& from, const fs::path& to) {
  const Descriptor in(
      ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!in.valid()) failFile(errno);
  struct stat st {};
  requireRegular(in.get(), &st);
  const ReadLimit limit = readLimitFor(from.string());
  const auto size = static_cast<uint64_t>(st.st_size);
  if (size > limit.bytes) failTooLarge(limit, size);
  const Descriptor out(
      ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.valid()) failFile(errno);
  // The original's permission bits, as a copy keeps them.
  if (!setMode(out.get(), st.st_mode & 0777)) failFile(errno);
  for (uint64_t left = size; left > 0;) {
    const ssize_t n = ::sendfile(out.get(), in.get(), nullptr, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failFile(errno);
    if (n == 0) break;  // shorter now than when it was opened
    left -= static_cast<uint64_t>(n);
  }
}

}  // namespace

std::vector<std::string> linksLeadingOut(const std::string& root) {
  const ConfinedFolder folder(root);
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, kWalk, ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_symlink(ec)) continue;
    if (folder.tryLocate(it->path().string()).outside)
      out.push_back(it->path().lexically_relative(root).generic_string());
  }
  return out;
}

std::optional<std::string> copyPanelFolder(const std::string& from, const std::string& to) {
  std::error_code ec;
  if (!fs::is_directory(from, ec)) return "no panel folder " + from;
  const std::vector<std::string> out = linksLeadingOut(from);
  if (!out.empty()) {
    std::string list;
    for (const std::string& link : out) list += (list.empty() ? "" : ", ") + link;
    return "the panel folder " + from + " has links that lead out of it: " + list;
  }
  fs::recursive_directory_iterator it(from, kWalk, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::path copy = to / it->path().lexically_relative(from);
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_symlink(status)) {
      const fs::path target = fs::read_symlink(it->path(), ec);
      if (!ec) fs::create_symlink(copiedTarget(target, from, to), copy, ec);
    } else if (fs::is_directory(status)) {
      fs::create_directory(copy, ec);
      if (!ec) fs::permissions(copy, fs::perms::owner_all, ec);
    } else {
      // A FIFO or a device is refused as the panel refuses it, never skipped: the copy
      // would run where the panel in place stops.
      try {
        if (!fs::is_regular_file(status)) failNotRegular();
        copyReadable(it->path(), copy);
      } catch (const Failure& f) {
        return "cannot copy " + it->path().string() + ": " + f.description();
      }
    }
    if (ec) return "cannot copy " + it->path().string() + ": " + ec.message();
  }
  if (ec) return "cannot copy the panel folder " + from + ": " + ec.message();
  return std::nullopt;
}

}  // namespace orlenta::runtime
