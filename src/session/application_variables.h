#pragma once
// The application's own process variables as the master of those it holds: the control reads
// them through the application, its changes wait for the save, which journals their intent,
// then has the application write them (on the screen's thread), and commits what it took.
// Every other variable goes on to the panel folder's store.

#include <orlenta/process_variables.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/faults.h"
#include "runtime/controller/master.h"

namespace orlenta::runtime {

class ApplicationVariables : public Master {
 public:
  ApplicationVariables(std::shared_ptr<ProcessVariables> application,
                       std::shared_ptr<VariableAccess> rest, Faults& faults);
  // The application's valuesChanged() no longer reaches this panel.
  ~ApplicationVariables() override;

  // Runs on the thread that calls valuesChanged() (and after a write); must only post a poll
  // to the screen's thread. nullptr: none.
  void setWake(std::function<void()> wake);

  // Fault operations "SetValue" and "GetValue" for the application's variables as well. A
  // value the application has not given fails its reading without a report: it stays unknown.
  void SetValue(const std::string& name, const Variant& value) override;
  Variant GetValue(const std::string& name) override;

  bool handOver() noexcept override;
  uint64_t lastHandOver() const override { return handOvers_; }
  bool awaiting(uint64_t handOver) const override;
  std::vector<std::pair<std::string, Variant>> handedOver(uint64_t handOver) const override;
  // Writing is the application's write() of the whole hand-over, at once.
  void release(uint64_t handOver, bool write) override;
  News update() noexcept override;
  bool maps(const std::string& name) const override;
  std::optional<Variant> known(const std::string& name) const override;
  std::optional<Variant> held(const std::string& name) const override;
  bool offline() const override { return false; }

 private:
  std::optional<Variant> given(const std::string& name) const;
  void wake() noexcept;

  std::shared_ptr<ProcessVariables> application_;
  std::shared_ptr<VariableAccess> rest_;
  Faults& faults_;
  EventChanges pending_;
  std::map<uint64_t, std::vector<std::pair<std::string, Variant>>> handed_;
  uint64_t handOvers_ = 0;
  News held_;
};

}  // namespace orlenta::runtime
