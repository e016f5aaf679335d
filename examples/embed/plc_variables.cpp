/*
 * Serves the settings of levels 1 to 5 from a map filled at construction. The map and the save
 * counter share one mutex, so reads and saves may come from different threads.
 */
#include "plc_variables.h"

namespace {

const std::string kLevelPrefix = "parameter<.pass_";

}  // namespace

// The PLC's values as its first scan brought them: level N's password is N four times.
PlcVariables::PlcVariables() {
  for (int level = 1; level <= 5; ++level) {
    const std::string n = std::to_string(level);
    values_[kLevelPrefix + n + ">"] = std::string(4, static_cast<char>('0' + level));
    values_[kLevelPrefix + n + "_tast>"] = true;
    for (int key = 1; key <= 3; ++key)
      values_[kLevelPrefix + n + "_schl_" + std::to_string(key) + ">"] = false;
  }
}

bool PlcVariables::holds(const std::string& name) const {
  // Only the prefix counts, so a name can be held and still have no value until a write stores
  // one.
  return name.compare(0, kLevelPrefix.size(), kLevelPrefix) == 0;
}

std::optional<orlenta::ProcessValue> PlcVariables::value(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

bool PlcVariables::write(const std::vector<std::pair<std::string, orlenta::ProcessValue>>& values,
                         std::string& why) {
  std::lock_guard<std::mutex> lock(mutex_);
  // All names are checked before the first value is stored, so a refused save changes nothing.
  // holds() takes no lock and can be called here.
  for (const auto& change : values) {
    if (!holds(change.first)) {
      why = "the PLC has no " + change.first;
      return false;
    }
  }
  for (const auto& change : values) values_[change.first] = change.second;
  ++writes_;
  return true;
}

int PlcVariables::writes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return writes_;
}
