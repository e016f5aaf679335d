/*
 * Keeps a list of armed faults that each checked operation is compared with, in the order they
 * were armed; the first match decides.
 */
#include "model/faults.h"

#include <algorithm>

namespace orlenta::runtime {

void Faults::failNext(std::string operation, std::string argument) {
  armed_.push_back({std::move(operation), std::move(argument), false});
}

void Faults::failAlways(std::string operation, std::string argument) {
  armed_.push_back({std::move(operation), std::move(argument), true});
}

void Faults::heal() {
  armed_.clear();
}

bool Faults::fails(const std::string& operation, const std::string& argument) {
  // Logged before the search, so a call that fails is in the log too.
  if (recording) calls_.push_back({operation, argument, caller ? caller() : std::string()});
  auto it = std::find_if(armed_.begin(), armed_.end(), [&](const Armed& a) {
    return a.operation == operation && (a.argument.empty() || a.argument == argument);
  });
  if (it == armed_.end()) return false;
  ++fired_;
  // A single fault is used up here: after one failNext, the second call succeeds.
  if (!it->always) armed_.erase(it);
  return true;
}

void Faults::check(const std::string& operation, const std::string& argument) {
  if (fails(operation, argument))
    throw Failure(kInjectedNumber, kInjectedDescription, kInjectedSource);
}

}  // namespace orlenta::runtime
