#include "runtime/controller/controller_image.h"

#include <algorithm>
#include <map>

#include "runtime/controller/modbus_codec.h"
#include "runtime/controller/modbus_context.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kSource = "ModbusVariables";

// Changed cells next to each other in one block, from `first` to before `end`: one write for
// each run.
struct Run {
  int first, end;
};

std::vector<Run> joined(std::vector<Run> cells) {
  std::sort(cells.begin(), cells.end(), [](Run a, Run b) { return a.first < b.first; });
  std::vector<Run> runs;
  for (const Run& c : cells) {
    if (!runs.empty() && c.first <= runs.back().end)
      runs.back().end = std::max(runs.back().end, c.end);
    else
      runs.push_back(c);
  }
  return runs;
}

bool sameImage(const BlockImage& a, const BlockImage& b) {
  return a.status == b.status && a.cells == b.cells &&
         std::equal(a.refused.begin(), a.refused.end(), b.refused.begin(), b.refused.end(),
                    [](const RefusedCells& x, const RefusedCells& y) {
                      return x.first == y.first && x.count == y.count &&
                             x.why.description() == y.why.description();
                    });
}

// Runs cut at the bounds of a piece, and what of them lies inside it.
std::vector<Run> inside(const std::vector<Run>& runs, const BlockPieces::Piece& p) {
  std::vector<Run> in;
  for (const Run& r : runs) {
    const Run cut{std::max(r.first, p.first), std::min(r.end, p.first + p.count)};
    if (cut.first < cut.end) in.push_back(cut);
  }
  return in;
}

void notSaved(ControllerSave& out, const SaveChange& c) {
  const std::string& name = c.variable->name;
  if (std::find(out.confirmed.begin(), out.confirmed.end(), name) == out.confirmed.end() &&
      std::find(out.unconfirmed.begin(), out.unconfirmed.end(), name) == out.unconfirmed.end())
    out.unconfirmed.push_back(name);
}

}  // namespace

const RefusedCells* BlockImage::refusal(int first, int count) const {
  for (const RefusedCells& r : refused)
    if (r.first < first + count && first < r.first + r.count) return &r;
  return nullptr;
}

ControllerImage::ControllerImage(const ModbusMap& map, const ModbusLayout& layout)
    : map_(map),
      layout_(layout),
      link_(map.connection),
      read_(layout.blocks().size()),
      shared_(layout.blocks().size()),
      changed_(layout.blocks().size(), false),
      combinedInUse_(map.connection.function23),
      maskWriteInUse_(map.connection.maskWrite) {
  for (size_t i = 0; i < read_.size(); ++i) {
    read_[i].cells.assign(static_cast<size_t>(layout.blocks()[i].count), 0);
    pieces_.emplace_back(layout.blocks()[i]);
  }
  shared_ = read_;
}

ControllerImage::~ControllerImage() {
  stop(Clock::now());
}

void ControllerImage::start(std::function<void()> wake) {
  setWake(std::move(wake));
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void ControllerImage::setWake(std::function<void()> wake) {
  std::lock_guard lock(wakeMutex_);
  wake_ = std::move(wake);
}

void ControllerImage::wakeScreen() {
  std::lock_guard lock(wakeMutex_);
  if (wake_) wake_();
}

uint64_t ControllerImage::submit(SaveJob job) {
  std::lock_guard lock(mutex_);
  const uint64_t id = nextJob_++;
  queue_.emplace_back(id, std::move(job));
  ++inFlight_;
  if (stopping_) giveUpQueued();
  work_.notify_all();
  return id;
}

// Under mutex_, once the thread has gone.
void ControllerImage::giveUpQueued() {
  for (auto& [id, job] : queue_) {
    ControllerSave s;
    s.job = id;
    for (const SaveChange& c : job.changes) notSaved(s, c);
    s.failure = Failure(err::kDeviceIo,
                        "The panel stopped before the controller " +
                            controllerName(map_.connection) + " confirmed the save",
                        kSource);
    done_.push_back(std::move(s));
  }
  queue_.clear();
  inFlight_ = 0;
  settled_.notify_all();
}

void ControllerImage::scanSoon() {
  std::lock_guard lock(mutex_);
  ++scansAsked_;
  retryAsked_ = true;
  work_.notify_all();
}

ImageNews ControllerImage::takeNews() {
  std::lock_guard lock(mutex_);
  ImageNews news;
  news.state = sharedState_;
  news.offline = sharedOffline_;
  for (size_t i = 0; i < shared_.size(); ++i)
    if (changed_[i]) {
      news.blocks.emplace_back(i, shared_[i]);
      changed_[i] = false;
    }
  news.saves = std::move(done_);
  done_.clear();
  news.inFlight = inFlight_;
  return news;
}

bool ControllerImage::settle(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (!thread_.joinable() || stopping_) return inFlight_ == 0;
  const uint64_t ticket = ++scansAsked_;
  work_.notify_all();
  return settled_.wait_until(lock, deadline,
                             [&] { return stopping_ || (inFlight_ == 0 && scansDone_ >= ticket); });
}

void ControllerImage::stop(Clock::time_point deadline) {
  {
    std::unique_lock lock(mutex_);
    settled_.wait_until(lock, deadline, [&] { return inFlight_ == 0 || !thread_.joinable(); });
    stopping_ = true;
    work_.notify_all();
  }
  link_.abort();  // a request still waiting gives up now
  if (thread_.joinable()) thread_.join();
  std::lock_guard lock(mutex_);
  giveUpQueued();
}

long ControllerImage::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool ControllerImage::combinedInUse() const {
  std::lock_guard lock(mutex_);
  return combinedInUse_;
}

bool ControllerImage::maskWriteInUse() const {
  std::lock_guard lock(mutex_);
  return maskWriteInUse_;
}

// Under mutex_, on the thread: what the tests and benchmarks read of the link.
void ControllerImage::noteLink() {
  requests_ = link_.requests;
  combinedInUse_ = link_.combinedInUse();
  maskWriteInUse_ = link_.maskWriteInUse();
}

void ControllerImage::release(uint64_t job, bool write) {
  {
    std::lock_guard lock(mutex_);
    const auto it = std::find_if(queue_.begin(), queue_.end(),
                                 [&](const auto& queued) { return queued.first == job; });
    if (it == queue_.end()) return;
    if (write) {
      it->second.held = false;
      work_.notify_all();
      return;
    }
    ControllerSave s;
    s.job = job;
    for (const SaveChange& c : it->second.changes) notSaved(s, c);
    s.failure = Failure(err::kDeviceIo,
                        "Not written to the controller: the save's intent could not be made "
                        "durable first",
                        kSource);
    done_.push_back(std::move(s));
    queue_.erase(it);
    --inFlight_;
    settled_.notify_all();
  }
  wakeScreen();
}

void ControllerImage::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // A held save waits for its release; the scans go on meanwhile.
    if (!queue_.empty() && !queue_.front().second.held) {
      auto [id, job] = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      ControllerSave s = save(job, id);
      publishState();
      lock.lock();
      noteLink();
      done_.push_back(std::move(s));
      --inFlight_;
      settled_.notify_all();
      lock.unlock();
      wakeScreen();
      lock.lock();
      continue;
    }
    // While offline the next attempt to connect may come before the next scan.
    const Clock::time_point due =
        state_ == LinkState::Offline ? std::min(nextScan_, retryAt_) : nextScan_;
    if (scansAsked_ > scansDone_ || Clock::now() >= due) {
      const uint64_t covers = scansAsked_;
      const bool retry = std::exchange(retryAsked_, false);
      // The rate counts from each scan's start, so that its own round trip does not stretch it.
      const Clock::time_point started = Clock::now();
      lock.unlock();
      if (retry && state_ == LinkState::Offline) retryAt_ = Clock::now();
      scan();
      lock.lock();
      noteLink();
      nextScan_ =
          std::max(started + std::chrono::milliseconds(map_.connection.scanMs), Clock::now());
      const bool news = std::find(changed_.begin(), changed_.end(), true) != changed_.end() ||
                        sharedState_ != state_;
      // The state goes with the scan: a settle that ends on it sees both.
      shareState();
      scansDone_ = std::max(scansDone_, covers);
      settled_.notify_all();
      lock.unlock();
      if (news) wakeScreen();
      lock.lock();
      continue;
    }
    work_.wait_until(lock, due);
  }
}

// While offline a scan only tries to connect once the wait is over; a new link finds the
// pieces of the blocks anew.
void ControllerImage::scan() {
  if (state_ == LinkState::Offline) {
    if (Clock::now() < retryAt_) return;
    try {
      link_.connect();
      state_ = LinkState::Online;
      wait_ = std::chrono::milliseconds(0);
      for (BlockPieces& p : pieces_) p.forget();
    } catch (const Failure& f) {
      goOffline(f);
      return;
    }
  }
  for (size_t i = 0; i < read_.size(); ++i) {
    BlockImage image;
    image.cells = read_[i].cells;
    try {
      image.refused = readBlock(i, image.cells.data());
      image.status = BlockImage::Status::Read;
    } catch (const Failure&) {
      return;  // offline: the blocks keep what they held
    }
    publish(i, std::move(image));
  }
}

// The block's cells that the controller has, in the pieces found on this link; the refused
// ones keep what `cells` held and come back with their reports.
std::vector<RefusedCells> ControllerImage::readBlock(size_t block, uint16_t* cells) {
  const ModbusBlock& b = layout_.blocks()[block];
  const auto one = [&](int first, int count, uint16_t* into) {
    request([&] { link_.read(b.table, b.address + first, count, into); });
  };
  std::vector<RefusedCells> refused;
  for (const RefusedPiece& r : pieces_[block].read(one, cells))
    refused.push_back(
        {r.first, r.count,
         Failure(err::kDeviceIo,
                 ModbusRefusal::describe("Reading from", map_.connection, r.code,
                                         cellsName(b.table, b.address + r.first, r.count)),
                 kSource)});
  return refused;
}

void ControllerImage::publish(size_t block, BlockImage image) {
  read_[block] = image;
  std::lock_guard lock(mutex_);
  if (sameImage(shared_[block], image)) return;
  shared_[block] = std::move(image);
  changed_[block] = true;
}

void ControllerImage::publishState() {
  std::lock_guard lock(mutex_);
  shareState();
}

// Under mutex_, on the thread.
void ControllerImage::shareState() {
  sharedState_ = state_;
  sharedOffline_ = state_ == LinkState::Offline ? offlineWhy_ : "";
}

// Every request of the thread: while offline it fails at once.
template <class Request>
void ControllerImage::request(Request&& r) {
  if (state_ == LinkState::Offline)
    throw Failure(err::kDeviceIo,
                  "The controller " + controllerName(map_.connection) + " is offline", kSource);
  try {
    if (!link_.connected()) link_.connect();
    state_ = LinkState::Online;
    r();
  } catch (const ModbusRefusal&) {
    throw;  // an answer: the controller is there
  } catch (const Failure& f) {
    goOffline(f);
    throw;
  }
}

// Offline is told at once, not at the next scan.
void ControllerImage::goOffline(const Failure& why) {
  link_.close();
  {
    // A request the stop cut short says nothing of the controller.
    std::lock_guard lock(mutex_);
    if (stopping_) return;
  }
  state_ = LinkState::Offline;
  offlineWhy_ = why.description();
  wait_ = wait_.count() == 0 ? kFirstWait : std::min(wait_ * 2, kLongestWait);
  retryAt_ = Clock::now() + wait_;
  publishState();
  wakeScreen();
}

ControllerSave ControllerImage::save(const SaveJob& job, uint64_t id) {
  ControllerSave out;
  out.job = id;
  std::map<size_t, std::vector<const SaveChange*>> byBlock;
  for (const SaveChange& c : job.changes)
    byBlock[layout_.place(c.variable->name)->block].push_back(&c);
  for (const auto& [block, changes] : byBlock) {
    try {
      try {
        saveBlock(block, changes, job.direct, out);
      } catch (const ModbusRefusal& r) {
        throw Failure(r.number(), "Saving " + layout_.blockName(block) + ": " + r.description(),
                      kSource);
      }
    } catch (const Failure& f) {
      if (!out.failure) out.failure = f;
      for (const SaveChange* c : changes) notSaved(out, *c);
    } catch (...) {
      if (!out.failure) out.failure = failure(err::kOutOfMemory);
      for (const SaveChange* c : changes) notSaved(out, *c);
    }
  }
  // Only a confirmed write overwrote anything.
  std::erase_if(out.overwritten, [&](const auto& o) {
    return std::find(out.confirmed.begin(), out.confirmed.end(), o.first) == out.confirmed.end();
  });
  return out;
}

// Reads the block as the controller holds it now, writes the variables whose new value differs
// from what this panel last read, and reads them back. Nothing is written into cells the
// controller refused: their variables are not saved.
void ControllerImage::saveBlock(size_t block, const std::vector<const SaveChange*>& changes,
                                bool direct, ControllerSave& out) {
  const ModbusBlock& b = layout_.blocks()[block];
  std::vector<uint16_t> now = read_[block].cells;
  const std::vector<RefusedCells> refused = readBlock(block, now.data());
  std::vector<uint16_t> wanted = now;
  std::vector<const ModbusVariable*> changed;
  BlockImage image;
  image.status = BlockImage::Status::Read;
  image.refused = refused;
  for (const SaveChange* c : changes) {
    const ModbusVariable& v = *c->variable;
    const size_t at = static_cast<size_t>(layout_.place(v.name)->offset);
    if (const RefusedCells* r = image.refusal(static_cast<int>(at), v.registers)) {
      if (!out.failure) out.failure = r->why;
      notSaved(out, *c);
      continue;
    }
    if (!direct) {
      std::vector<uint16_t> mine = c->seen;
      encodeValue(v, c->value, mine.data());
      if (sameValue(v, mine.data(), c->seen.data())) continue;
    }
    encodeValue(v, c->value, &wanted[at]);
    // A change made elsewhere to the value this save writes too is no conflict.
    if (!direct && !sameValue(v, &now[at], c->seen.data()) && !sameValue(v, &now[at], &wanted[at]))
      out.overwritten.emplace_back(v.name, decodeValue(v, &now[at]));
    changed.push_back(&v);
  }
  if (changed.empty()) {
    if (!direct) noteHeld(block, changes, {}, now, out);
    image.cells = std::move(now);
    return publish(block, std::move(image));
  }
  for (const ModbusVariable* v : changed) out.unconfirmed.push_back(v->name);
  std::vector<uint16_t> back = now;
  request([&] { writeChanges(block, changed, wanted, refused, back); });
  for (const ModbusVariable* v : changed) {
    const size_t at = static_cast<size_t>(v->address - b.address);
    // Read back as it was before: the controller did not take it. As neither: another client
    // wrote it at the same moment, which noteHeld tells.
    const bool taken = sameValue(*v, &back[at], &wanted[at]);
    if (!taken && sameValue(*v, &back[at], &now[at])) continue;
    out.unconfirmed.erase(std::find(out.unconfirmed.begin(), out.unconfirmed.end(), v->name));
    if (taken) out.confirmed.push_back(v->name);
    // Another client's value over the one this save wrote: a conflict the operator is told.
    if (!taken) out.changedWhileSaving = true;
  }
  if (!direct) noteHeld(block, changes, changed, back, out);
  image.cells = std::move(back);
  publish(block, std::move(image));
  if (!out.failure && !out.unconfirmed.empty())
    out.failure =
        Failure(err::kDeviceIo, "The controller does not hold what was written to it", kSource);
}

// The save's values that the controller's cells hold otherwise, with what they hold.
void ControllerImage::noteHeld(size_t block, const std::vector<const SaveChange*>& changes,
                               const std::vector<const ModbusVariable*>& written,
                               const std::vector<uint16_t>& cells, ControllerSave& out) {
  const ModbusBlock& b = layout_.blocks()[block];
  for (const SaveChange* c : changes) {
    const ModbusVariable& v = *c->variable;
    if (std::find(out.unconfirmed.begin(), out.unconfirmed.end(), v.name) != out.unconfirmed.end())
      continue;
    const size_t at = static_cast<size_t>(v.address - b.address);
    std::vector<uint16_t> mine(cells.begin() + static_cast<long>(at),
                               cells.begin() + static_cast<long>(at) + v.registers);
    encodeValue(v, c->value, mine.data());
    if (sameValue(v, &cells[at], mine.data())) continue;
    out.held.emplace_back(v.name, decodeValue(v, &cells[at]));
    // In a register this save wrote: another client's write at the same moment, a conflict.
    for (const ModbusVariable* w : written)
      if (w->address < v.address + v.registers && v.address < w->address + w->registers)
        out.changedWhileSaving = true;
  }
}

// Bits of holding registers go as mask writes where the controller takes them, so that a bit
// it changed since the read stays; everything else, and the bits of a register whose mask
// write it did not take, as runs of whole registers, cut where the block's pieces are. Each
// piece is read back after its last write; a refused piece is neither written nor read.
void ControllerImage::writeChanges(size_t block, const std::vector<const ModbusVariable*>& changed,
                                   const std::vector<uint16_t>& wanted,
                                   const std::vector<RefusedCells>& refused,
                                   std::vector<uint16_t>& back) {
  const ModbusBlock& b = layout_.blocks()[block];
  std::map<int, uint16_t> masks;  // by the register's offset in the block
  std::vector<Run> whole;
  for (const ModbusVariable* v : changed) {
    const int at = v->address - b.address;
    if (v->bit >= 0 && link_.maskWriteInUse())
      masks[at] = static_cast<uint16_t>(masks[at] | (1u << v->bit));
    else
      whole.push_back({at, at + v->registers});
  }
  for (const auto& [at, mask] : masks)
    if (!link_.writeBits(b.address + at, mask, wanted[static_cast<size_t>(at)]))
      whole.push_back({at, at + 1});
  const std::vector<Run> runs = joined(std::move(whole));
  for (const BlockPieces::Piece& p : pieces_[block].pieces()) {
    if (std::any_of(refused.begin(), refused.end(), [&](const RefusedCells& r) {
          return r.first < p.first + p.count && p.first < r.first + r.count;
        }))
      continue;
    uint16_t* into = &back[static_cast<size_t>(p.first)];
    const std::vector<Run> in = inside(runs, p);
    if (in.empty()) {
      link_.read(b.table, b.address + p.first, p.count, into);
      continue;
    }
    for (size_t i = 0; i + 1 < in.size(); ++i)
      link_.write(b.table, b.address + in[i].first, in[i].end - in[i].first,
                  &wanted[static_cast<size_t>(in[i].first)]);
    const Run& last = in.back();
    link_.writeAndRead(b.table, b.address + last.first, last.end - last.first,
                       &wanted[static_cast<size_t>(last.first)], b.address + p.first, p.count,
                       into);
  }
}

}  // namespace orlenta::runtime
