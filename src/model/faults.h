#pragma once
// Makes any one platform operation fail, named by the operation and, where it has one, its
// argument: ("GetValue", "parameter<.pass_2>"), ("footer.enabled", "10"), ("QueryPermission").
// Every operation checks in here first, which also gives a log of every call made.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"

namespace orlenta::runtime {

// The failure an injected fault raises: the automation error a failing outside object gives.
inline constexpr int32_t kInjectedNumber = -2147467259;  // 0x80004005, unspecified error
inline constexpr const char* kInjectedDescription = "Unspecified error";
inline constexpr const char* kInjectedSource = "Platform";

struct Call {
  std::string operation;
  std::string argument;
  std::string procedure;  // the control's procedure that made the call, where `caller` tells
  bool operator==(const Call&) const = default;
};

class Faults {
 public:
  // The next call of the operation (with that argument; empty: any argument) fails.
  void failNext(std::string operation, std::string argument = {});
  // Every call fails until healed.
  void failAlways(std::string operation, std::string argument = {});
  void heal();

  // Throws when a fault is armed for the call, and logs it while recording.
  void check(const std::string& operation, const std::string& argument = {});
  // False instead of throwing, for operations whose failure is not an exception.
  bool fails(const std::string& operation, const std::string& argument = {});

  // Every call since the log was last cleared, while `recording` is on. Tests turn it on; a
  // panel that runs for months leaves it off, or the log would grow with every event.
  bool recording = false;
  const std::vector<Call>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  // Names the procedure making each call, e.g. [&] { return ctx.currentProcedure(); }.
  std::function<std::string()> caller;

  // How many armed faults have fired.
  int fired() const { return fired_; }

 private:
  struct Armed {
    std::string operation, argument;
    bool always;
  };
  std::vector<Armed> armed_;
  std::vector<Call> calls_;
  int fired_ = 0;
};

}  // namespace orlenta::runtime
