// DiskFiles' logs: durable appends, and moving a log aside once it is large.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "runtime/files/disk_files.h"

namespace orlenta::runtime {

namespace {

struct NameParts {
  std::string stem, extension;  // "Audit", ".log"
};

NameParts partsOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string numberedName(const NameParts& parts, unsigned long long number) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%06llu", number);
  return parts.stem + "." + digits + parts.extension;
}

// The numbers of the numbered logs of `name` in the folder, in ascending order.
std::vector<unsigned long long> numbersIn(int folder, const std::string& name) {
  const NameParts parts = partsOf(name);
  std::vector<unsigned long long> out;
  for (const std::string& file : namesIn(folder)) {
    const size_t head = parts.stem.size() + 1, tail = parts.extension.size();
    if (file.size() <= head + tail || file.compare(0, head, parts.stem + ".") != 0 ||
        file.compare(file.size() - tail, tail, parts.extension) != 0)
      continue;
    const std::string digits = file.substr(head, file.size() - head - tail);
    if (digits.size() > 18 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    if (numberedName(parts, std::stoull(digits)) == file) out.push_back(std::stoull(digits));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The log becomes the next numbered one; an existing name is never replaced.
void numberAside(int folder, const std::string& name) {
  const std::vector<unsigned long long> numbers = numbersIn(folder, name);
  unsigned long long next = numbers.empty() ? 1 : numbers.back() + 1;
  for (;; ++next) {
    const std::string to = numberedName(partsOf(name), next);
    if (::renameat2(folder, name.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return;
    if (errno == EEXIST) continue;
    if (errno != EINVAL) failFile(errno);
    // A file system without RENAME_NOREPLACE: the number was free a moment ago.
    if (::renameat(folder, name.c_str(), folder, to.c_str()) != 0) failFile(errno);
    return;
  }
}

// NAME.keep is dropped, every NAME.i moves up one, the log becomes NAME.1.
void shiftAside(int folder, const std::string& name, int keep) {
  const std::string oldest = name + "." + std::to_string(keep);
  if (::unlinkat(folder, oldest.c_str(), 0) != 0 && errno != ENOENT) failFile(errno);
  for (int i = keep - 1; i >= 1; --i) {
    const std::string from = name + "." + std::to_string(i),
                      to = name + "." + std::to_string(i + 1);
    if (::renameat(folder, from.c_str(), folder, to.c_str()) != 0 && errno != ENOENT)
      failFile(errno);
  }
  if (::renameat(folder, name.c_str(), folder, (name + ".1").c_str()) != 0) failFile(errno);
}

}  // namespace

void DiskFiles::append(const std::string& path, const std::string& text, const Rotation& rotation,
                       Durability durability) try {
  if (path.empty() || path.find('\0') != std::string::npos) failFile(EINVAL);
  const ConfinedFolder::Place place = folder_.locate(path, true);
  const Descriptor dir = readableFolder(place.folder.get());
  if (!dir.valid()) failFile(errno);
  const ConfinedFolder::Place in{Descriptor(::dup(dir.get())), place.name};
  bool created = false;
  Descriptor fd = ConfinedFolder::openIn(in, O_WRONLY | O_APPEND | O_CREAT, 0600, &created);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) failFile(errno);
  requireSingleLink(st);
  if (rotation.limit > 0 && st.st_size > 0 &&
      static_cast<uint64_t>(st.st_size) + text.size() > rotation.limit) {
    fd.reset();
    if (rotation.keep > 0)
      shiftAside(dir.get(), place.name, rotation.keep);
    else
      numberAside(dir.get(), place.name);
    fd = ConfinedFolder::openIn(in, O_WRONLY | O_APPEND | O_CREAT, 0600, &created);
    if (::fstat(fd.get(), &st) != 0) failFile(errno);
    requireSingleLink(st);
  }
  writeAll(fd.get(), text);
  const bool durable = durability == Durability::Durable;
  if (durable && ::fsync(fd.get()) != 0) failFile(errno);
  if (::close(fd.release()) != 0) failFile(errno);
  // A new file survives a power cut only once its folder holds its name. The text is in the
  // file by now, so a folder that cannot be synced is not retried: that would write it twice.
  if (created && durable) ::fsync(dir.get());
} catch (const Failure& f) {
  throw naming(f, path);
}

std::vector<std::string> DiskFiles::numberedLogs(const std::string& path) {
  std::vector<std::string> out;
  const ConfinedFolder::Located at = folder_.tryLocate(path);
  if (at.error != 0) return out;
  const size_t slash = path.rfind('/');
  const std::string folder = path.substr(0, slash + 1);
  for (unsigned long long n : numbersIn(at.place.folder.get(), at.place.name))
    out.push_back(folder + numberedName(partsOf(at.place.name), n));
  return out;
}

}  // namespace orlenta::runtime
