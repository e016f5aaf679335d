#pragma once
// Process variables that live in the machine's controller, over Modbus TCP, as the screen's
// thread sees them; every variable the map does not name goes on to the file store. They are
// read from the controller's process image, which its own thread keeps (ControllerImage), and
// never from the network: within one handled event the image stands still, and it moves on
// between events (update). The changes of an event are handed to the controller's thread when
// the event ends (handOver), which writes them, reads them back and tells what it confirmed
// with the next update. Only a value that differs from what this panel last read is written,
// so that two panels that change different levels never overwrite each other; a block this
// panel never read is never written.
//
// Cells the controller refused fail their variables, and a controller that is offline fails
// every mapped variable, each cause reported once in each handled event (a refusal names the
// exception and the cells); a block not read yet fails its variables without a report, since
// the header says that the controller is being read. A refusal this panel has not met yet
// counts as a value that moved, so that the screen reads it (and reports it) when it comes.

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
#include "runtime/controller/controller_image.h"
#include "runtime/controller/master.h"
#include "runtime/controller/modbus_blocks.h"
#include "runtime/controller/modbus_map.h"

namespace orlenta::runtime {

class ModbusVariables : public Master {
 public:
  ModbusVariables(ModbusMap map, std::shared_ptr<VariableAccess> rest, Faults& faults);
  // Stops the controller's thread at once.
  ~ModbusVariables() override;

  // Starts the controller's thread. `wake` runs on that thread whenever it has news for
  // update(); it must only post to the screen's thread.
  void start(std::function<void()> wake = {});
  void setWake(std::function<void()> wake) { image_.setWake(std::move(wake)); }

  // Fault operations "SetValue" and "GetValue" as the file store's, for the mapped variables
  // too. A mapped value that does not fit its registers is refused, and then nothing of the
  // event is written.
  void SetValue(const std::string& name, const Variant& value) override;
  Variant GetValue(const std::string& name) override;

  // Ends the handled event: hands its changes to the controller's thread. True when it had
  // any. A save refused before any request (a value that does not fit, a block never read)
  // comes back with the next update as any other. Never throws.
  bool handOver() noexcept override;
  // The number of the last hand-over that had changes, which its ControllerSaves carry; and
  // whether one of its saves has yet to come back with update().
  uint64_t lastHandOver() const override { return handOvers_; }
  bool awaiting(uint64_t handOver) const override;
  // The values a hand-over is to write, in the order set; and its release: the controller's
  // thread begins writing them (`write`), or gives them up unwritten.
  std::vector<std::pair<std::string, Variant>> handedOver(uint64_t handOver) const override;
  void release(uint64_t handOver, bool write) override;
  // Saves handed over whose outcome update() has not brought yet.
  bool busy() const { return !inFlight_.empty() || !held_.saves.empty(); }

  // Between events, on the screen's thread: takes what the controller's thread has (News:
  // some block's values or state, the link, the saves).
  News update() noexcept override;
  // Waits until every save handed over is done and a scan started now has ended; update()
  // then takes what they brought. False when that took longer than `within`. For the tests
  // and the scripts.
  bool settle(std::chrono::milliseconds within);
  // What a save and the scan after it may take at most: four requests' timeouts and a scan's
  // wait.
  std::chrono::milliseconds longestSettle() const {
    return std::chrono::milliseconds(4 * map_.connection.timeoutMs + map_.connection.scanMs);
  }
  // A scan soon, and while offline an attempt to connect at once.
  void scanSoon() { image_.scanSoon(); }
  // Ends the controller's thread: a save still under way gets TimeoutMs to finish, and what
  // it did comes with the returned news; one given up fails as not saved.
  News stop() noexcept;

  bool maps(const std::string& name) const override { return layout_.place(name) != nullptr; }
  // A mapped variable as it stands for this panel: kept for writing, or as the image holds
  // it. nullopt when not read.
  std::optional<Variant> known(const std::string& name) const override;
  std::optional<Variant> held(const std::string& name) const override { return image(name).value; }
  // The image holds a value of the variable that differs from the one this panel last read
  // of it (or it read none then).
  bool moved(const std::string& name) const;
  // The image holds no value of the variable (not read yet, or its block refused), and the
  // controller is not offline.
  bool unread(const std::string& name) const;

  bool offline() const override { return state_ == LinkState::Offline; }
  // Why it went offline: the failure of its last request.
  const std::string& offlineWhy() const { return offlineWhy_; }
  // No block was read yet, or one is still unread, while the controller is not offline.
  bool reading() const;

  // For the scripts, which see the controller as the machine's program does: the image's
  // value, or why there is none; and a value written to the controller at once, outside any
  // event, as another client would, waiting for it (throws a Failure when the controller does
  // not take it).
  struct Reading {
    std::string name;
    std::optional<Variant> value;
    std::string unread;
  };
  Reading image(const std::string& name) const;
  std::vector<Reading> image() const;
  void writeNow(const std::string& name, const Variant& value);

  const ModbusMap& map() const { return map_; }
  const ModbusLayout& layout() const { return layout_; }
  // Requests sent to the controller so far: the tests and benchmarks count them.
  long requests() const { return image_.requests(); }
  bool combinedInUse() const { return image_.combinedInUse(); }
  bool maskWriteInUse() const { return image_.maskWriteInUse(); }

 private:
  void take(ImageNews news);
  std::optional<Failure> whyUnreadable(const ModbusPlace& place) const;
  std::optional<Failure> unreadableInEvent(const ModbusPlace& place);
  size_t indexOf(const ModbusVariable& v) const;

  ModbusMap map_;
  ModbusLayout layout_;
  std::shared_ptr<VariableAccess> rest_;
  Faults& faults_;
  ControllerImage image_;

  // The screen's copy of the image, as of the last update.
  std::vector<BlockImage> blocks_;
  LinkState state_ = LinkState::Untried;
  std::string offlineWhy_;
  // Per block, the cells as this panel last read them; per variable of the map, whether it
  // read it.
  std::vector<std::vector<uint16_t>> seen_;
  std::vector<bool> seenVariable_;
  // Per variable of the map, the refusal this panel met when it last read it.
  std::vector<std::string> refusalMet_;

  EventChanges pending_;
  bool refused_ = false;
  // Reports of the handled event made already: each refusal, and the controller offline.
  std::vector<std::string> refusalsTold_;
  bool offlineTold_ = false;
  // The saves under way, with the values they carry.
  struct InFlight {
    uint64_t handOver = 0;
    std::vector<std::pair<const ModbusVariable*, Variant>> values;
  };
  std::map<uint64_t, InFlight> inFlight_;
  uint64_t handOvers_ = 0;
  // News taken and not yet given out by update().
  News held_;
};

}  // namespace orlenta::runtime
