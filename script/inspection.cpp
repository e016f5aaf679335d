#include "script/inspection.h"

namespace orlenta::script {

StateInspection::StateInspection(const InstanceState& s, const ResolutionValues& values)
    : state(s), resolution(values) {
  // Passwords never reach a dump, not even a copy that is not printed.
  state.Passwort.fill(std::string());
}

}  // namespace orlenta::script
