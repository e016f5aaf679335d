/*
 * Builds Failure objects from a bare number, a caught exception or an errno, and turns them back
 * into text for a report. The description comes from one table of standard texts, except for a
 * foreign exception, whose own what() text is used. An errno is kept beside the number it maps to,
 * so that systemReason can later give the more exact cause.
 */
#include "base/failure.h"

#include <cerrno>
#include <system_error>

namespace orlenta {

const char* standardDescription(int32_t number) {
  switch (number) {
    case err::kInvalidCall:
      return "Invalid procedure call or argument";
    case err::kOverflow:
      return "Overflow";
    case err::kOutOfMemory:
      return "Out of memory";
    case err::kSubscript:
      return "Subscript out of range";
    case err::kDivisionByZero:
      return "Division by zero";
    case err::kTypeMismatch:
      return "Type mismatch";
    case err::kInternal:
      return "Internal error";
    case err::kBadFileName:
      return "Bad file name or number";
    case err::kFileNotFound:
      return "File not found";
    case err::kDeviceIo:
      return "Device I/O error";
    case err::kDiskFull:
      return "Disk full";
    case err::kPermissionDenied:
      return "Permission denied";
    case err::kPathFileAccess:
      return "Path/File access error";
    case err::kPathNotFound:
      return "Path not found";
    case err::kObjectNotSet:
      return "Object variable or With block variable not set";
    case err::kInvalidNull:
      return "Invalid use of Null";
    case err::kCannotCreate:
      return "ActiveX component can't create object";
    case err::kNoSuchMember:
      return "Object doesn't support this property or method";
    default:
      return "Application-defined or object-defined error";
  }
}

Failure failure(int32_t number) {
  return Failure(number, standardDescription(number), kOwnSource);
}

Failure failureOf(const std::exception& e, std::string source) {
  // A Failure is copied whole, with its own source, errno and repeated mark; the source argument
  // counts only for other exceptions, which become internal errors.
  if (const auto* f = dynamic_cast<const Failure*>(&e)) return *f;
  return Failure(err::kInternal, e.what(), std::move(source));
}

Failure fileFailure(int errnoValue, std::string source) {
  // The number for every errno not listed below, such as EIO.
  int32_t number = err::kDeviceIo;
  switch (errnoValue) {
    case ENOENT:
      number = err::kFileNotFound;
      break;
    case ENOTDIR:
      number = err::kPathNotFound;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
      number = err::kPermissionDenied;
      break;
    case ENOSPC:
    case EDQUOT:
      number = err::kDiskFull;
      break;
    case EISDIR:
    case ELOOP:
    case EBUSY:
      number = err::kPathFileAccess;
      break;
    case ENAMETOOLONG:
    case EINVAL:
      number = err::kBadFileName;
      break;
    case ENOMEM:
      number = err::kOutOfMemory;
      break;
    default:
      break;
  }
  // Several errno values share one number, so the errno goes along: EACCES and EROFS both become
  // Permission denied, yet systemReason still tells them apart.
  return Failure(number, standardDescription(number), std::move(source), errnoValue);
}

std::string systemReason(const Failure& f) {
  // Zero means that no system call was involved, so there is no system text to fetch.
  if (f.systemError() == 0) return f.description();
  return std::error_code(f.systemError(), std::generic_category()).message();
}

}  // namespace orlenta
