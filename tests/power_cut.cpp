#include "tests/power_cut.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <system_error>

#include "tests/tools/powercut/durable_records.h"

namespace orlenta::proof::power_cut {
namespace {

namespace fs = std::filesystem;

// The key of the watched folder itself, kept beside the records by begin().
fs::path rootKeyFile(const fs::path& state) {
  return state / "root";
}

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("power cut: cannot read " + p.string());
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// One name as the cut lays it down, with what it holds.
struct Laid {
  std::string name;
  Entry entry;
  std::string contents;     // a file's
  std::vector<Laid> names;  // a folder's
};

// The durable tree below the folder `key`, all read from the records before anything of the
// folder is touched. A folder whose listing was never recorded (made since begin() and never
// synced) is empty; so is a file whose contents were never recorded. A folder met a second time
// (renamed, and both its folders synced) is laid once.
std::vector<Laid> durableNames(const Records& records, const std::string& key,
                               std::set<std::string>& folders, int depth) {
  if (depth > 64 || !folders.insert(key).second) return {};
  const std::optional<Listing> listing = records.listing(key);
  std::vector<Laid> laid;
  if (!listing) return laid;
  for (const auto& [name, entry] : *listing) {
    Laid one{name, entry, {}, {}};
    if (entry.kind == 'f') one.contents = records.contents(entry.key).value_or("");
    if (entry.kind == 'd') one.names = durableNames(records, entry.key, folders, depth + 1);
    if (entry.kind != 'o') laid.push_back(std::move(one));
  }
  return laid;
}

// Removes everything inside `folder`, also below folders a test left without write permission.
void empty(const fs::path& folder) {
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    if (e.is_directory() && !e.is_symlink()) {
      fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
      empty(e.path());
    }
    fs::remove(e.path());
  }
}

void writeFile(const fs::path& p, const std::string& contents, mode_t mode) {
  const int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "power cut: " + p.string());
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const int error = done < contents.size() ? errno : 0;
  ::fchmod(fd, mode);
  ::close(fd);
  if (error != 0)
    throw std::system_error(error, std::generic_category(), "power cut: " + p.string());
}

// Lays the names down in `folder`. Names of one file (hard links) become links again.
void lay(const fs::path& folder, const std::vector<Laid>& names,
         std::map<std::string, fs::path>& files) {
  for (const Laid& one : names) {
    const fs::path p = folder / one.name;
    switch (one.entry.kind) {
      case 'd':
        fs::create_directory(p);
        lay(p, one.names, files);
        fs::permissions(p, static_cast<fs::perms>(one.entry.mode & 07777));
        break;
      case 'l':
        fs::create_symlink(one.entry.target, p);
        break;
      default:
        if (const auto first = files.find(one.entry.key); first != files.end()) {
          fs::create_hard_link(first->second, p);
        } else {
          writeFile(p, one.contents, one.entry.mode & 07777);
          files[one.entry.key] = p;
        }
    }
  }
}

// The state folder's own entries, each by its path.
void dropRecords(const fs::path& state) {
  for (const char* sub : {"files", "folders", "tmp"}) fs::remove_all(state / sub);
  fs::remove(rootKeyFile(state));
}

}  // namespace

void begin(const fs::path& root, const fs::path& state) {
  const fs::path watched = fs::canonical(root);
  const fs::path records = fs::weakly_canonical(fs::absolute(state));
  if (!fs::is_directory(watched))
    throw std::runtime_error("power cut: not a folder: " + root.string());
  const std::string below = watched.string() + "/";
  if (records == watched || records.string().starts_with(below))
    throw std::runtime_error("power cut: the state folder is inside the watched one");
  fs::create_directories(records);
  dropRecords(records);
  const Records keeper(records.string());
  keeper.prepare();
  keeper.keepTree(watched.string());
  const int fd = ::open(watched.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    throw std::system_error(errno, std::generic_category(), "power cut: " + root.string());
  const std::string key = keyOf(fd);
  ::close(fd);
  std::ofstream(rootKeyFile(records), std::ios::binary) << key;
}

std::vector<std::string> environment(const fs::path& root, const fs::path& state) {
  const char* preload = std::getenv("LD_PRELOAD");
  const char* asan = std::getenv("ASAN_OPTIONS");
  return {
      // Preloaded after any library the caller preloads (a sanitizer's runtime must be first).
      "LD_PRELOAD=" + (preload && *preload ? std::string(preload) + ":" : "") +
          ORLENTA_POWERCUT_SHIM,
      "ORLENTA_POWERCUT_ROOT=" + fs::canonical(root).string(),
      "ORLENTA_POWERCUT_STATE=" + fs::absolute(state).string(),
      "ASAN_OPTIONS=" + (asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0",
  };
}

void cut(const fs::path& root, const fs::path& state) {
  const Records records(fs::absolute(state).string());
  std::set<std::string> folders;
  const std::vector<Laid> names = durableNames(records, readText(rootKeyFile(state)), folders, 0);
  empty(root);
  std::map<std::string, fs::path> files;
  lay(root, names, files);
  begin(root, state);
}

}  // namespace orlenta::proof::power_cut
