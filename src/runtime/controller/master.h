#pragma once
// The master of the variables it maps, as the save sees it: the machine's controller, or an
// application's own process variables. The changes of an event are handed over when it ends;
// the save journals their intent, then releases them to be written, and commits what came back
// confirmed; until then Program.ini and the audit get nothing of them.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/variant.h"
#include "platform/services.h"
#include "runtime/controller/controller_image.h"

namespace orlenta::runtime {

// The changes of the handled event, in the order first set, until it is handed over.
using EventChanges = std::vector<std::pair<std::string, Variant>>;

// A variable set again keeps its place and takes the later value.
inline void keepChange(EventChanges& changes, const std::string& name, const Variant& value) {
  for (auto& [kept, held] : changes)
    if (kept == name) {
      held = value;
      return;
    }
  changes.emplace_back(name, value);
}

// The value the handled event set, or nullptr.
inline const Variant* changeOf(const EventChanges& changes, const std::string& name) {
  for (const auto& [kept, value] : changes)
    if (kept == name) return &value;
  return nullptr;
}

class Master : public VariableAccess {
 public:
  // What came since the last update.
  struct News {
    bool values = false;  // some values or their state
    bool link = false;    // offline or online
    std::vector<ControllerSave> saves;
    bool any() const { return values || link || !saves.empty(); }
  };

  // Ends the handled event: hands its changes over. True when it had any. Never throws.
  virtual bool handOver() noexcept = 0;
  // The number of the last hand-over that had changes, which its ControllerSaves carry; and
  // whether one of its saves has yet to come back with update().
  virtual uint64_t lastHandOver() const = 0;
  virtual bool awaiting(uint64_t handOver) const = 0;
  // The values a hand-over is to write, in the order set; and its release: written
  // (`write`), or given up unwritten.
  virtual std::vector<std::pair<std::string, Variant>> handedOver(uint64_t handOver) const = 0;
  virtual void release(uint64_t handOver, bool write) = 0;
  // Between events, on the screen's thread.
  virtual News update() noexcept = 0;

  virtual bool maps(const std::string& name) const = 0;
  // A mapped variable as it stands for this panel; nullopt when it has none.
  virtual std::optional<Variant> known(const std::string& name) const = 0;
  // What the master holds of a variable now, for deciding a save cut short at the last stop;
  // nullopt while that cannot be told.
  virtual std::optional<Variant> held(const std::string& name) const = 0;
  virtual bool offline() const = 0;
};

}  // namespace orlenta::runtime
