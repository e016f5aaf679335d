#pragma once
// Process variables that live in the machine's controller, over Modbus TCP; every variable the
// map does not name goes on to the file store. Reads cost one request per contiguous block of
// mapped addresses per handled event; the writes of an event are kept until it ends
// (endEvent), then written one request per contiguous run of changed addresses and read
// back. Only a value that differs from what this panel last read is written, so that two
// panels that change different levels never overwrite each other; a block this panel never
// read is never written.
//
// An exception the controller answers a block's request with fails that block's variables,
// reported once in the event; the other blocks are read and written as usual and the
// controller stays online. Only a timeout or a lost connection takes it offline: then every
// mapped read and write fails at once, reported once in each handled event; the host's timer
// calls reconnectWhenDue, which waits longer after each failed attempt.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "model/faults.h"
#include "platform/services.h"
#include "runtime/controller/modbus_link.h"
#include "runtime/controller/modbus_map.h"

namespace orlenta::runtime {

// The language texts the hosts show for the controller: a save it did not take, a change made
// elsewhere that a save overwrote, and the header's note while it is offline.
inline constexpr const char* kControllerNotSavedText = "Controller.1";
inline constexpr const char* kControllerOverwroteText = "Controller.2";
inline constexpr const char* kControllerOfflineText = "Controller.3";

// What the end of an event did with the values it kept for the controller.
struct ControllerSave {
  std::vector<std::string> confirmed;    // written and read back the same
  std::vector<std::string> unconfirmed;  // changed, but not (surely) in the controller
  // Written over a value the controller held that differed from what this panel had read:
  // a change made elsewhere, with the value it had.
  std::vector<std::pair<std::string, Variant>> overwritten;
  std::optional<Failure> failure;  // why the unconfirmed are not saved
};

class ModbusVariables : public VariableAccess {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  ModbusVariables(ModbusMap map, std::shared_ptr<VariableAccess> rest, Faults& faults,
                  Clock clock = std::chrono::steady_clock::now);

  // Fault operations "SetValue" and "GetValue" as the file store's, for the mapped variables
  // too. A mapped value that does not fit its registers is refused, and then nothing of the
  // event is written.
  void SetValue(const std::string& name, const Variant& value) override;
  Variant GetValue(const std::string& name) override;

  // Ends the handled event: writes what it changed. Never throws.
  ControllerSave endEvent() noexcept;

  bool maps(const std::string& name) const { return placed_.count(name) != 0; }
  // A mapped variable as it stands for this panel: kept for writing, or as last read; without
  // a request. nullopt when never read.
  std::optional<Variant> known(const std::string& name) const;

  bool offline() const { return state_ == State::Offline; }

  // For the scripts, which see the controller as the machine's program does: a mapped
  // variable's value in the controller now, its block read for it (and nothing this panel
  // keeps changed by the read), and a value written to the controller at once, outside any
  // event, as another client would. Both throw a Failure when the controller does not.
  Variant readNow(const std::string& name);
  void writeNow(const std::string& name, const Variant& value);
  // Every mapped variable's value in the controller now, one request a block; without a value
  // where its block was not read, with why.
  struct Reading {
    std::string name;
    std::optional<Variant> value;
    std::string unread;
  };
  std::vector<Reading> readAllNow();
  // Connects again when the wait after the last failure is over; true when that changed
  // whether the controller is offline. Never throws.
  bool reconnectWhenDue() noexcept;

  // The clock the waits are measured on; a test turns it by hand.
  void setClock(Clock clock) { clock_ = std::move(clock); }

  const ModbusMap& map() const { return map_; }
  const ModbusLink& link() const { return link_; }

  // The waits before connecting again: doubled after each failure, up to the last.
  static constexpr std::chrono::milliseconds kFirstWait{1000};
  static constexpr std::chrono::milliseconds kLongestWait{30000};

 private:
  struct Block {
    ModbusTable table;
    int address = 0;
    int count = 0;
    std::vector<uint16_t> known;
    bool everRead = false;
    bool readThisEvent = false;
    std::optional<Failure> refusedThisEvent;  // reported once, then repeated
  };
  struct Place {
    const ModbusVariable* variable;
    size_t block;
    int offset;
  };
  enum class State { Untried, Online, Offline };

  void buildBlocks();
  const Place* place(const std::string& name) const;
  template <class Request>
  void request(Request&& r);
  template <class Request>
  void requestOutsideEvent(Request&& r);
  void goOffline();
  void readBlock(Block& b);
  void saveBlock(Block& b, const std::vector<const Place*>& places, ControllerSave& out);
  void writeChanges(Block& b, const std::vector<const ModbusVariable*>& changed,
                    const std::vector<uint16_t>& wanted, std::vector<uint16_t>& back);
  std::string blockName(const Block& b) const;

  ModbusMap map_;
  std::shared_ptr<VariableAccess> rest_;
  Faults& faults_;
  Clock clock_;
  ModbusLink link_;
  std::vector<Block> blocks_;
  std::map<std::string, Place> placed_;
  std::vector<std::pair<std::string, Variant>> pending_;  // in the order set
  bool refused_ = false;
  // A request of the handled event has failed: the event's report of it is made.
  bool failedThisEvent_ = false;
  State state_ = State::Untried;
  std::chrono::milliseconds wait_{0};
  std::chrono::steady_clock::time_point retryAt_{};
};

}  // namespace orlenta::runtime
