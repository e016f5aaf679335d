#pragma once
// A run-time failure as the control reports it: number, description and source.
// Descriptions are fixed texts; a value that passed through the control (a password above all)
// never becomes part of one.

#include <cstdint>
#include <exception>
#include <string>

namespace orlenta {

class Failure : public std::exception {
 public:
  Failure(int32_t number, std::string description, std::string source, int systemError = 0)
      : number_(number),
        description_(std::move(description)),
        source_(std::move(source)),
        systemError_(systemError) {}

  int32_t number() const noexcept { return number_; }
  const std::string& description() const noexcept { return description_; }
  const std::string& source() const noexcept { return source_; }
  const char* what() const noexcept override { return description_.c_str(); }
  // The errno of the system call that failed, 0 for any other failure: where a report names
  // the file, it gives the system's own reason ("No space left on device").
  int systemError() const noexcept { return systemError_; }

  // The same failure, for a cause its source has had reported already in the handled event (a
  // controller that is offline fails every variable alike): it still fails its step, and the
  // report-and-continue mechanism lets it pass without a further report.
  Failure repeated() const {
    Failure f = *this;
    f.repeated_ = true;
    return f;
  }
  bool isRepeated() const noexcept { return repeated_; }

 private:
  int32_t number_;
  std::string description_;
  std::string source_;
  int systemError_ = 0;
  bool repeated_ = false;
};

// The source of failures raised by the control's own code.
inline constexpr const char* kOwnSource = "XOrlenta";

// The conventional run-time failure numbers.
namespace err {
inline constexpr int32_t kInvalidCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kOutOfMemory = 7;
inline constexpr int32_t kSubscript = 9;
inline constexpr int32_t kDivisionByZero = 11;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kInternal = 51;
inline constexpr int32_t kBadFileName = 52;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kDeviceIo = 57;
inline constexpr int32_t kDiskFull = 61;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathFileAccess = 75;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kInvalidNull = 94;
inline constexpr int32_t kCannotCreate = 429;
inline constexpr int32_t kNoSuchMember = 438;
}  // namespace err

// The standard description of a failure number ("Overflow", "Type mismatch", ...).
const char* standardDescription(int32_t number);

// A failure of the control's own code with the standard description of its number.
Failure failure(int32_t number);

// What a caught exception says as a Failure: itself, or an internal one from `source`.
Failure failureOf(const std::exception& e, std::string source);

// The failure of an operating-system call, mapped from errno onto the file failure numbers;
// it keeps the errno.
Failure fileFailure(int errnoValue, std::string source);

// The system's reason for a failure: the text of its errno, else its description.
std::string systemReason(const Failure& f);

}  // namespace orlenta
