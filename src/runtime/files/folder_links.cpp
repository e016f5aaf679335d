/*
 * Walks a panel folder without descending through symbolic links, either to list the links whose
 * targets lie outside or to copy the tree. The copy runs the listing first and stops if it finds
 * any, then recreates each entry by its type. Absolute link targets are rewritten so that they
 * point into the copy.
 */
#include "runtime/files/folder_links.h"

#include <filesystem>
#include <system_error>

#include "runtime/files/confined_folder.h"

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
    // The status of the entry itself, not of what a link points to; otherwise links would be
    // copied as files or folders.
    const fs::file_status status = it->symlink_status(ec);
    if (ec) break;
    if (fs::is_symlink(status)) {
      const fs::path target = fs::read_symlink(it->path(), ec);
      if (!ec) fs::create_symlink(copiedTarget(target, from, to), copy, ec);
    } else if (fs::is_directory(status)) {
      fs::create_directory(copy, ec);
      // The walk yields a folder before its entries, so the copy must be writable by its owner
      // whatever the umask, or filling it would fail.
      if (!ec) fs::permissions(copy, fs::perms::owner_all, ec);
    } else if (fs::is_regular_file(status)) {
      fs::copy_file(it->path(), copy, ec);
    }
    // A failure ends the copy at once; what was already copied stays in `to`.
    if (ec) return "cannot copy " + it->path().string() + ": " + ec.message();
  }
  if (ec) return "cannot copy the panel folder " + from + ": " + ec.message();
  return std::nullopt;
}

}  // namespace orlenta::runtime
