#pragma once
// The levels' settings as the machine application's own PLC driver keeps them, here in
// memory: the screen reads and saves them through orlenta::ProcessVariables instead of the
// panel folder's store. A real driver would read its PLC in value() from a cache it keeps up
// to date, write its PLC in write(), and call valuesChanged() when a scan brings new values.

#include <orlenta/process_variables.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class PlcVariables : public orlenta::ProcessVariables {
 public:
  PlcVariables();

  bool holds(const std::string& name) const override;
  std::optional<orlenta::ProcessValue> value(const std::string& name) override;
  bool write(const std::vector<std::pair<std::string, orlenta::ProcessValue>>& values,
             std::string& why) override;

  // How many saves the driver took.
  int writes() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, orlenta::ProcessValue> values_;
  int writes_ = 0;
};
