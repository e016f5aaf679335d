#pragma once
// The controller's process image, kept by a thread of its own that owns the Modbus
// connection: it reads every mapped block each ScanMs and carries out the saves handed to it,
// so that nothing on the screen's thread waits on the network. The screen's side takes what
// the thread has (takeNews) between the events it handles; the thread's `wake` tells it when
// there is something to take.
//
// A timeout or a lost connection takes the controller offline: the saves handed over then
// fail at once, and the thread connects again after a wait that doubles after each failed
// attempt. An exception answered for one block fails that block only; one that says the
// controller lacks some of its addresses, or takes fewer at once, has the block read in pieces
// (BlockPieces), so that only the variables it lacks fail.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/variant.h"
#include "runtime/controller/block_pieces.h"
#include "runtime/controller/modbus_blocks.h"
#include "runtime/controller/modbus_link.h"

namespace orlenta::runtime {

// Cells of a block that the controller refused, from an offset in the block, and why.
struct RefusedCells {
  int first = 0;
  int count = 0;
  Failure why;
};

struct BlockImage {
  enum class Status { Unread, Read };
  Status status = Status::Unread;
  std::vector<uint16_t> cells;
  // Read but for these, which keep what they held.
  std::vector<RefusedCells> refused;
  // The refusal that covers any of `count` cells from the offset `first`; nullptr for none.
  const RefusedCells* refusal(int first, int count) const;
};

// One variable of a save: the value wanted, and its cells as the panel last read them, which
// tell a change of the operator's from none and a value changed elsewhere since.
struct SaveChange {
  const ModbusVariable* variable = nullptr;
  Variant value;
  std::vector<uint16_t> seen;  // of the variable's block, from its offset
};

struct SaveJob {
  std::vector<SaveChange> changes;
  // As another client writes (the scripts): every value is written, nothing is compared.
  bool direct = false;
  // Not begun until released: the save's intent is made durable before its first request.
  bool held = false;
};

// What a save did with its values.
struct ControllerSave {
  uint64_t job = 0;
  uint64_t handOver = 0;               // the screen side's hand-over it came from (ModbusVariables)
  std::vector<std::string> confirmed;  // written and read back the same
  std::vector<std::string> unconfirmed;  // changed, but not (surely) in the controller
  // Written over a value the controller held that differed from what this panel had read:
  // a change made elsewhere, with the value it had.
  std::vector<std::pair<std::string, Variant>> overwritten;
  std::optional<Failure> failure;  // why the unconfirmed are not saved
  // What the controller holds after the save where it differs from what the save carries:
  // another client's change at the same moment (or since the panel read it).
  std::vector<std::pair<std::string, Variant>> held;
  // Another client wrote into what this save wrote, between its write and its read-back.
  bool changedWhileSaving = false;
};

enum class LinkState { Untried, Online, Offline };

struct ImageNews {
  LinkState state = LinkState::Untried;
  std::string offline;  // why, while offline
  // The blocks that changed since the last news, by their index in the layout.
  std::vector<std::pair<size_t, BlockImage>> blocks;
  std::vector<ControllerSave> saves;  // in the order handed over
  size_t inFlight = 0;                // saves handed over and not yet done
};

class ControllerImage {
 public:
  using Clock = std::chrono::steady_clock;
  // The map and the layout must outlive the image.
  ControllerImage(const ModbusMap& map, const ModbusLayout& layout);
  // As stop(), at once.
  ~ControllerImage();
  ControllerImage(const ControllerImage&) = delete;
  ControllerImage& operator=(const ControllerImage&) = delete;

  // Starts the thread; `wake` runs on it whenever there is news, and must only post.
  void start(std::function<void()> wake);
  // Replaces the wake; nullptr for none. Once it returns the old one is no longer called.
  void setWake(std::function<void()> wake);

  // Hands a save over; returns its number, which its ControllerSave carries.
  uint64_t submit(SaveJob job);
  // A held save may begin (`write`), or is given up unwritten, its values not saved.
  void release(uint64_t job, bool write);
  // A scan as soon as the saves handed over are done; while offline, an attempt to connect.
  void scanSoon();
  // What changed since the last call.
  ImageNews takeNews();
  // Waits until every save handed over is done and a scan started after the call has ended;
  // false at the deadline.
  bool settle(Clock::time_point deadline);
  // Ends the thread. The save it carries out is given up at the deadline; what is still
  // queued then fails as not saved, and comes with the next news.
  void stop(Clock::time_point deadline);

  long requests() const;
  // Whether functions 23 and 22 are still sent, as of the last save or scan.
  bool combinedInUse() const;
  bool maskWriteInUse() const;

  static constexpr std::chrono::milliseconds kFirstWait{1000};
  static constexpr std::chrono::milliseconds kLongestWait{30000};

 private:
  void run();
  void giveUpQueued();
  void noteLink();
  void scan();
  std::vector<RefusedCells> readBlock(size_t block, uint16_t* cells);
  ControllerSave save(const SaveJob& job, uint64_t id);
  void saveBlock(size_t block, const std::vector<const SaveChange*>& changes, bool direct,
                 ControllerSave& out);
  void noteHeld(size_t block, const std::vector<const SaveChange*>& changes,
                const std::vector<const ModbusVariable*>& written,
                const std::vector<uint16_t>& cells, ControllerSave& out);
  void writeChanges(size_t block, const std::vector<const ModbusVariable*>& changed,
                    const std::vector<uint16_t>& wanted, const std::vector<RefusedCells>& refused,
                    std::vector<uint16_t>& back);
  template <class Request>
  void request(Request&& r);
  void goOffline(const Failure& why);
  void publish(size_t block, BlockImage image);
  void publishState();
  void shareState();
  void wakeScreen();

  const ModbusMap& map_;
  const ModbusLayout& layout_;

  // The thread's own: the connection, the blocks as it last read them, and the pieces they
  // are read in on this link.
  ModbusLink link_;
  std::vector<BlockImage> read_;
  std::vector<BlockPieces> pieces_;
  LinkState state_ = LinkState::Untried;
  std::string offlineWhy_;
  std::chrono::milliseconds wait_{0};
  Clock::time_point retryAt_{};
  Clock::time_point nextScan_{};

  // Shared with the screen's side, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable work_;     // a save, a scan asked for, or the stop
  std::condition_variable settled_;  // a save or a scan done
  std::deque<std::pair<uint64_t, SaveJob>> queue_;
  uint64_t nextJob_ = 1;
  size_t inFlight_ = 0;
  std::vector<BlockImage> shared_;
  std::vector<bool> changed_;
  LinkState sharedState_ = LinkState::Untried;
  std::string sharedOffline_;
  std::vector<ControllerSave> done_;
  uint64_t scansAsked_ = 0;
  uint64_t scansDone_ = 0;  // the scans asked for that a finished scan covered
  bool retryAsked_ = false;
  bool stopping_ = false;
  long requests_ = 0;
  bool combinedInUse_ = true;
  bool maskWriteInUse_ = true;

  std::mutex wakeMutex_;
  std::function<void()> wake_;
  std::thread thread_;
};

}  // namespace orlenta::runtime
