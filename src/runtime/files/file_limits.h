#pragma once
// How large each kind of file the panel reads may be. A file is taken in whole (or a line at a
// time, and one line may be the whole file), so one larger than its kind needs is refused when
// it is opened, from its size, before anything is allocated for it: a sparse file of a hundred
// gigabytes is a clear failure, never an exhausted memory.

#include <cstdint>
#include <string>
#include <string_view>

namespace orlenta::runtime {

struct ReadLimit {
  const char* kind;  // as a failure names it: "process-variable files", ...
  uint64_t bytes;    // the largest file
  uint64_t line;     // the longest line a line-by-line reading takes
};

inline constexpr uint64_t kMiB = 1024 * 1024;

// Variables.txt of 100 000 variables is under 5 MB.
inline constexpr ReadLimit kVariableFileLimit{"process-variable files", 64 * kMiB, 64 * kMiB};
// Folded into Variables.txt once larger than it: a whole file's worth of changes and more.
inline constexpr ReadLimit kVariableJournalLimit{"process-variable journals", 128 * kMiB,
                                                 128 * kMiB};
// Every register and bit of all four tables mapped once stays below it.
inline constexpr ReadLimit kControllerMapLimit{"controller maps", 32 * kMiB, 32 * kMiB};
// A few hundred texts in a language.
inline constexpr ReadLimit kLanguageFileLimit{"language files", 4 * kMiB, 4 * kMiB};
// Program.ini, Orlenta.ini and every other INI file the control names.
inline constexpr ReadLimit kIniFileLimit{"INI files", 16 * kMiB, 16 * kMiB};
inline constexpr ReadLimit kPictureLimit{"pictures", 64 * kMiB, 64 * kMiB};
// The audit is read a line at a time in the same memory however long it is (an old log may
// have grown before rotation was there); only its lines are bounded.
inline constexpr ReadLimit kLogLimit{"logs", UINT64_MAX, 16 * kMiB};
inline constexpr ReadLimit kOtherFileLimit{"files", 64 * kMiB, 64 * kMiB};

// The limit of the file a full path names, by its name (letter case aside) and its folder.
ReadLimit readLimitFor(std::string_view path);

// The failure for a file of `size` bytes over its limit.
[[noreturn]] void failTooLarge(const ReadLimit& limit, uint64_t size);
// The failure for a line longer than the limit.
[[noreturn]] void failLineTooLong(const ReadLimit& limit);

}  // namespace orlenta::runtime
