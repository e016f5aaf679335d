/*
 * Picks the read limit for a path from its last part and, for INI files, the folder directly above
 * it, without touching the disk. The rules run from whole names to endings and the first match
 * wins, so their order matters. The two failure functions turn a breached limit into a Failure
 * whose text names the kind and the size allowed.
 */
#include "runtime/files/file_limits.h"

#include "base/failure.h"
#include "base/text.h"

namespace orlenta::runtime {

namespace {

// The length test comes first because the subtraction would wrap around for a text shorter than
// the ending.
bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() &&
         equalsIgnoringCase(text.substr(text.size() - end.size()), end);
}

// The last part of a path, and the folder part before it.
std::string_view lastPart(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view folderOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  // "/p/Language/de.ini" is cut to "/p/Language", whose last part is "Language"; a bare file name
  // gives an empty folder.
  return slash == std::string_view::npos ? std::string_view() : lastPart(path.substr(0, slash));
}

std::string sizeText(uint64_t bytes) {
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB"
                           : std::to_string(bytes) + " bytes";
}

constexpr std::string_view kPictures[] = {".gif", ".bmp", ".png", ".jpg", ".jpeg", ".wmf"};

}  // namespace

ReadLimit readLimitFor(std::string_view path) {
  const std::string_view name = lastPart(path);
  if (equalsIgnoringCase(name, "Variables.txt")) return kVariableFileLimit;
  if (endsWith(name, ".journal")) return kVariableJournalLimit;
  // Has to stand before the ".ini" test, which would match too and give 16 MiB instead of 32.
  if (equalsIgnoringCase(name, "Modbus.ini")) return kControllerMapLimit;
  if (endsWith(name, ".ini"))
    return equalsIgnoringCase(folderOf(path), "Language") ? kLanguageFileLimit : kIniFileLimit;
  for (std::string_view extension : kPictures)
    if (endsWith(name, extension)) return kPictureLimit;
  if (endsWith(name, ".log")) return kLogLimit;
  return kOtherFileLimit;
}

void failTooLarge(const ReadLimit& limit, uint64_t size) {
  throw Failure(err::kPathFileAccess,
                "File too large: " + std::to_string(size) + " bytes (the limit for " + limit.kind +
                    " is " + sizeText(limit.bytes) + ")",
                kOwnSource);
}

void failLineTooLong(const ReadLimit& limit) {
  throw Failure(
      err::kPathFileAccess,
      "Line too long: more than " + sizeText(limit.line) + " (the limit for " + limit.kind + ")",
      kOwnSource);
}

}  // namespace orlenta::runtime
