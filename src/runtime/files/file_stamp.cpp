/*
 * Takes a stamp with one stat call and judges from its change time whether a later change is sure
 * to show. stat follows symbolic links, so the stamp is that of the target.
 */
#include "runtime/files/file_stamp.h"

#include <sys/stat.h>

namespace orlenta::runtime {

std::optional<FileStamp> stampOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{static_cast<unsigned long long>(st.st_dev),
                   static_cast<unsigned long long>(st.st_ino),
                   static_cast<unsigned long long>(st.st_size),
                   st.st_mtim.tv_sec,
                   st.st_mtim.tv_nsec,
                   st.st_ctim.tv_sec,
                   st.st_ctim.tv_nsec};
}

bool settled(const FileStamp& stamp, std::chrono::nanoseconds tick) {
  const auto changed = std::chrono::seconds(stamp.changedSeconds) +
                       std::chrono::nanoseconds(stamp.changedNanoseconds);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // Strictly more: with the default 2.5 s, a change exactly 2.5 s old is not settled, nor is one
  // dated in the future, where the difference is negative.
  return now - changed > tick;
}

}  // namespace orlenta::runtime
