/*
 * Serves the screen's reads and writes from a local copy of the controller's cells, so that
 * GetValue and SetValue send no request themselves. Changes gather in pending_ until handOver
 * sorts them into a job for the controller's thread or into saves that fail at once. Outcomes and
 * fresh blocks come back through take, which update calls between events. Two sets of cells
 * matter: blocks_ follows the controller, while seen_ moves on only when this panel reads a value
 * or a write of it is confirmed.
 */
#include "runtime/controller/modbus_variables.h"

#include <algorithm>

#include "runtime/controller/modbus_codec.h"
#include "runtime/controller/modbus_context.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kSource = "ModbusVariables";

// Such a save never becomes a job: it goes straight into held_, so take has no entry in inFlight_
// to match it with.
ControllerSave refusedSave(uint64_t handOver, const std::vector<std::string>& names, Failure why) {
  ControllerSave s;
  s.handOver = handOver;
  s.unconfirmed = names;
  s.failure = std::move(why);
  return s;
}

// The variable goes with the failed save of its refusal: one save for each refusal.
void refuseFor(std::vector<ControllerSave>& refused, uint64_t handOver, const std::string& name,
               const Failure& why) {
  // Refusals are told apart by their description. Each entry of this list comes from refusedSave
  // with a failure set, so dereferencing s.failure holds.
  auto same = std::find_if(refused.begin(), refused.end(), [&](const ControllerSave& s) {
    return s.failure->description() == why.description();
  });
  // insert may move the vector's storage, so the iterator it returns replaces the old one before
  // the name is added.
  if (same == refused.end()) same = refused.insert(same, refusedSave(handOver, {}, why));
  same->unconfirmed.push_back(name);
}

}  // namespace

// map_ is declared before layout_ and image_, so both are built from the member and not from the
// moved-out parameter. Variables are later identified by their address in map_.variables, so that
// vector must not change after this.
ModbusVariables::ModbusVariables(ModbusMap map, std::shared_ptr<VariableAccess> rest,
                                 Faults& faults)
    : map_(std::move(map)),
      layout_(map_),
      rest_(std::move(rest)),
      faults_(faults),
      image_(map_, layout_),
      seenVariable_(map_.variables.size(), false),
      refusalMet_(map_.variables.size()) {
  for (const ModbusBlock& b : layout_.blocks()) {
    // The zeros are placeholders, and the Unread status keeps them from being given out as values.
    // seen_ gets the same shape, so one block and offset address both.
    blocks_.push_back({BlockImage::Status::Unread, std::vector<uint16_t>(b.count, 0), {}});
    seen_.emplace_back(static_cast<size_t>(b.count), 0);
  }
}

ModbusVariables::~ModbusVariables() = default;

void ModbusVariables::start(std::function<void()> wake) {
  image_.start(std::move(wake));
}

// Why the variable cannot be read now.
std::optional<Failure> ModbusVariables::whyUnreadable(const ModbusPlace& place) const {
  // Asked first, because blocks_ still holds the last values after the link is lost, and a read
  // must fail then instead of returning them.
  if (state_ == LinkState::Offline)
    return Failure(
        err::kDeviceIo,
        "The controller " + controllerName(map_.connection) + " is offline: " + offlineWhy_,
        kSource);
  const BlockImage& b = blocks_[place.block];
  if (b.status == BlockImage::Status::Unread)
    return Failure(err::kDeviceIo, "The controller's values are being read", kSource).repeated();
  if (const RefusedCells* r = b.refusal(place.offset, place.variable->registers)) return r->why;
  return std::nullopt;
}

// The same for a read of the handled event: the offline controller and each refusal are
// reported with the first variable that meets them, the rest as repeats.
std::optional<Failure> ModbusVariables::unreadableInEvent(const ModbusPlace& place) {
  std::optional<Failure> why = whyUnreadable(place);
  // A block still unread comes back as a repeat already, so it neither uses up a report of this
  // event nor counts as a refusal met.
  if (!why || why->isRepeated()) return why;
  bool told = false;
  if (state_ == LinkState::Offline) {
    told = std::exchange(offlineTold_, true);
  } else {
    // Noted even if another variable has reported the same refusal already: moved compares it for
    // each variable and would otherwise keep answering true for this one. Unlike refusalsTold_, it
    // outlasts the event.
    refusalMet_[indexOf(*place.variable)] = why->description();
    told = std::find(refusalsTold_.begin(), refusalsTold_.end(), why->description()) !=
           refusalsTold_.end();
    if (!told) refusalsTold_.push_back(why->description());
  }
  if (told) return why->repeated();
  return why;
}

size_t ModbusVariables::indexOf(const ModbusVariable& v) const {
  // Holds only for a reference into map_.variables itself, not for a copy: the third variable
  // gives 2.
  return static_cast<size_t>(&v - map_.variables.data());
}

void ModbusVariables::SetValue(const std::string& name, const Variant& value) {
  const ModbusPlace* p = layout_.place(name);
  if (!p) return rest_->SetValue(name, value);
  faults_.check("SetValue", name);
  if (!writable(p->variable->table))
    throw Failure(
        err::kPermissionDenied,
        name + " is in the controller's read-only " + tableName(p->variable->table) + " table",
        kSource);
  // The encoded cells are thrown away. The trial finds a value that does not fit while the caller
  // can still be told; pending_ keeps the value itself.
  std::vector<uint16_t> trial(static_cast<size_t>(p->variable->registers), 0);
  try {
    encodeValue(*p->variable, value, trial.data());
  } catch (const Failure&) {
    // Stays set until the event ends, so values accepted before or after this one in the same
    // event are not written either.
    refused_ = true;
    throw;
  }
  keepChange(pending_, name, value);
}

// What this panel reads of a variable becomes what its later changes are told from.
Variant ModbusVariables::GetValue(const std::string& name) {
  const ModbusPlace* p = layout_.place(name);
  if (!p) return rest_->GetValue(name);
  faults_.check("GetValue", name);
  // A value set in this event is returned even when the controller is offline, and seen_ stays as
  // it was, so the change is still measured against what was read.
  if (const Variant* set = changeOf(pending_, name)) return *set;
  if (auto why = unreadableInEvent(*p)) throw *why;
  const ModbusVariable& v = *p->variable;
  const auto at = static_cast<size_t>(p->offset);
  const std::vector<uint16_t>& cells = blocks_[p->block].cells;
  std::vector<uint16_t>& seen = seen_[p->block];
  if (v.bit >= 0) {
    // Only this bit counts as seen, since other Booleans may share the register. With bit 3 the
    // mask is 0x0008: seen 0x0001 and cells 0x000A give 0x0009, and the change in bit 1 remains to
    // be noticed.
    const auto mask = static_cast<uint16_t>(1u << v.bit);
    seen[at] = static_cast<uint16_t>((seen[at] & ~mask) | (cells[at] & mask));
  } else {
    std::copy_n(cells.begin() + static_cast<long>(at), v.registers,
                seen.begin() + static_cast<long>(at));
  }
  seenVariable_[indexOf(v)] = true;
  return decodeValue(v, &cells[at]);
}

bool ModbusVariables::handOver() noexcept {
  // Done even for an event without changes, so that the next event reports its causes afresh.
  refusalsTold_.clear();
  offlineTold_ = false;
  if (pending_.empty()) {
    refused_ = false;
    return false;
  }
  const uint64_t number = ++handOvers_;
  try {
    std::vector<std::string> names;
    for (const auto& [name, value] : pending_) names.push_back(name);
    if (refused_) {
      held_.saves.push_back(
          refusedSave(number, names,
                      Failure(err::kOverflow,
                              "A value does not fit its registers in the controller: nothing of "
                              "this save was written",
                              kSource)));
    } else {
      SaveJob job;
      std::vector<std::string> neverRead;
      std::vector<ControllerSave> refused;  // one for each refusal its values meet
      for (const auto& [name, value] : pending_) {
        const ModbusPlace* p = layout_.place(name);
        const ModbusVariable& v = *p->variable;
        const auto at = static_cast<long>(p->offset);
        // Without a read there is nothing to tell the operator's changes from values the screen
        // never got (a show while the controller was away): writing them would wipe it. Nor is
        // anything written into cells the controller refused.
        const BlockImage& image = blocks_[p->block];
        if (const RefusedCells* r = image.refusal(p->offset, v.registers)) {
          refuseFor(refused, number, name, r->why);
          continue;
        }
        // Cells this panel has read come first, even if the image has moved on since. A variable
        // set without being read is measured against the image, provided its block was read.
        const std::vector<uint16_t>* base = seenVariable_[indexOf(v)] ? &seen_[p->block]
                                            : image.status == BlockImage::Status::Read
                                                ? &image.cells
                                                : nullptr;
        if (!base) {
          neverRead.push_back(name);
          continue;
        }
        // The base is copied, as seen_ may change while the job is under way. Offset 4 with two
        // registers copies cells 4 and 5.
        job.changes.push_back({&v, value, {base->begin() + at, base->begin() + at + v.registers}});
      }
      for (ControllerSave& r : refused) held_.saves.push_back(std::move(r));
      if (!neverRead.empty())
        held_.saves.push_back(
            refusedSave(number, neverRead,
                        Failure(err::kDeviceIo,
                                "The controller's values were never read on this panel: nothing "
                                "is written to it before a show has read them",
                                kSource)));
      if (!job.changes.empty()) {
        // Collected before the job is moved away, because take needs the values again once they
        // are confirmed.
        std::vector<std::pair<const ModbusVariable*, Variant>> values;
        for (const SaveChange& c : job.changes) values.emplace_back(c.variable, c.value);
        // The job waits for release, which either lets it be written or gives it up.
        job.held = true;
        // Recording the job after submitting it loses nothing: its outcome is matched only in
        // take, which runs later on this same thread.
        const uint64_t id = image_.submit(std::move(job));
        inFlight_.emplace(id, InFlight{number, std::move(values)});
      }
    }
  } catch (...) {
    held_.saves.push_back(refusedSave(number, {}, failure(err::kOutOfMemory)));
  }
  // Cleared whatever became of the changes; from here on they live in inFlight_ or as failed saves
  // in held_.
  pending_.clear();
  refused_ = false;
  return true;
}

void ModbusVariables::take(ImageNews news) {
  // News is added to held_ and never reset here, so what writeNow takes along the way still
  // reaches the next update.
  if (news.state != state_) {
    held_.link = true;
    state_ = news.state;
  }
  offlineWhy_ = news.offline;
  for (auto& [i, block] : news.blocks) {
    blocks_[i] = std::move(block);
    held_.values = true;
  }
  for (ControllerSave& s : news.saves) {
    // A confirmed value is what this panel knows the controller holds.
    if (auto it = inFlight_.find(s.job); it != inFlight_.end()) {
      s.handOver = it->second.handOver;
      for (const auto& [v, value] : it->second.values) {
        // An unconfirmed value leaves seen_ alone, so setting it again still differs from the
        // base.
        if (std::find(s.confirmed.begin(), s.confirmed.end(), v->name) == s.confirmed.end())
          continue;
        const ModbusPlace* p = layout_.place(v->name);
        encodeValue(*v, value, &seen_[p->block][static_cast<size_t>(p->offset)]);
        seenVariable_[indexOf(*v)] = true;
      }
      inFlight_.erase(it);
    }
    held_.saves.push_back(std::move(s));
  }
}

std::vector<std::pair<std::string, Variant>> ModbusVariables::handedOver(uint64_t handOver) const {
  std::vector<std::pair<std::string, Variant>> out;
  for (const auto& [job, f] : inFlight_)
    if (f.handOver == handOver)
      for (const auto& [v, value] : f.values) out.emplace_back(v->name, value);
  return out;
}

void ModbusVariables::release(uint64_t handOver, bool write) {
  // The entry stays in inFlight_ even when the job is given up; take removes it when the outcome
  // arrives.
  for (const auto& [job, f] : inFlight_)
    if (f.handOver == handOver) image_.release(job, write);
}

bool ModbusVariables::awaiting(uint64_t handOver) const {
  for (const auto& [job, f] : inFlight_)
    if (f.handOver == handOver) return true;
  // A save can also have been taken already but not yet given out, and that still counts as
  // awaited.
  return std::any_of(held_.saves.begin(), held_.saves.end(),
                     [&](const ControllerSave& s) { return s.handOver == handOver; });
}

ModbusVariables::News ModbusVariables::update() noexcept {
  try {
    take(image_.takeNews());
  } catch (...) {
  }
  // Whatever was gathered goes out once, even if taking the latest news failed, and held_ starts
  // empty again.
  return std::exchange(held_, {});
}

bool ModbusVariables::settle(std::chrono::milliseconds within) {
  // Only waits: blocks_ and seen_ stay as they are until the news is taken.
  return image_.settle(ControllerImage::Clock::now() + within);
}

ModbusVariables::News ModbusVariables::stop() noexcept {
  try {
    image_.stop(ControllerImage::Clock::now() +
                std::chrono::milliseconds(map_.connection.timeoutMs));
  } catch (...) {
  }
  return update();
}

std::optional<Variant> ModbusVariables::known(const std::string& name) const {
  const ModbusPlace* p = layout_.place(name);
  if (!p) return std::nullopt;
  if (const Variant* set = changeOf(pending_, name)) return *set;
  const BlockImage& b = blocks_[p->block];
  // Being offline is not asked here, unlike in GetValue, so the last value read stays known.
  // Nothing is marked as seen.
  if (b.status == BlockImage::Status::Unread) return std::nullopt;
  return decodeValue(*p->variable, &b.cells[static_cast<size_t>(p->offset)]);
}

bool ModbusVariables::moved(const std::string& name) const {
  const ModbusPlace* p = layout_.place(name);
  if (!p || state_ == LinkState::Offline) return false;
  const BlockImage& b = blocks_[p->block];
  if (b.status != BlockImage::Status::Read) return false;
  // A refusal with another description than the one last met counts as moved; the same one does
  // not, or the screen would read it again and again.
  if (const RefusedCells* r = b.refusal(p->offset, p->variable->registers))
    return refusalMet_[indexOf(*p->variable)] != r->why.description();
  if (!seenVariable_[indexOf(*p->variable)]) return true;
  const auto at = static_cast<size_t>(p->offset);
  return !sameValue(*p->variable, &b.cells[at], &seen_[p->block][at]);
}

bool ModbusVariables::unread(const std::string& name) const {
  const ModbusPlace* p = layout_.place(name);
  if (!p || state_ == LinkState::Offline) return false;
  const BlockImage& b = blocks_[p->block];
  return b.status != BlockImage::Status::Read || b.refusal(p->offset, p->variable->registers);
}

bool ModbusVariables::reading() const {
  if (state_ == LinkState::Offline) return false;
  // Untried counts by itself, so this is true before the first connection even for a map without
  // blocks.
  return state_ == LinkState::Untried ||
         std::any_of(blocks_.begin(), blocks_.end(),
                     [](const BlockImage& b) { return b.status == BlockImage::Status::Unread; });
}

ModbusVariables::Reading ModbusVariables::image(const std::string& name) const {
  const ModbusPlace* p = layout_.place(name);
  if (!p) return {name, std::nullopt, name + " is not in the controller"};
  // Uses whyUnreadable, so a script's look neither spends a report of the event nor marks a
  // refusal as met.
  if (auto why = whyUnreadable(*p)) return {name, std::nullopt, why->description()};
  return {name,
          decodeValue(*p->variable, &blocks_[p->block].cells[static_cast<size_t>(p->offset)]),
          {}};
}

std::vector<ModbusVariables::Reading> ModbusVariables::image() const {
  std::vector<Reading> out;
  for (const auto& [name, place] : layout_.places()) out.push_back(image(name));
  return out;
}

// As another client writes: at once, and waited for.
void ModbusVariables::writeNow(const std::string& name, const Variant& value) {
  const ModbusPlace* p = layout_.place(name);
  if (!p) throw Failure(err::kInvalidCall, name + " is not in the controller", kSource);
  const ModbusVariable& v = *p->variable;
  if (!writable(v.table))
    throw Failure(err::kPermissionDenied,
                  name + " is in the controller's read-only " + tableName(v.table) + " table",
                  kSource);
  std::vector<uint16_t> cells(static_cast<size_t>(v.registers), 0);
  encodeValue(v, value, cells.data());  // before any request: a value that does not fit
  SaveJob job;
  job.direct = true;
  // The base stays empty: a direct write is not measured against what the panel has seen.
  job.changes.push_back({&v, value, {}});
  const uint64_t id = image_.submit(std::move(job));
  // The result is not needed, as the search below shows whether the save came back. With the
  // default times the wait is at most 4 * 500 + 1000 = 3000 ms.
  image_.settle(ControllerImage::Clock::now() + longestSettle());
  take(image_.takeNews());
  auto it = std::find_if(held_.saves.begin(), held_.saves.end(),
                         [&](const ControllerSave& s) { return s.job == id; });
  if (it == held_.saves.end())
    throw Failure(err::kDeviceIo, "The controller did not answer the write of " + name, kSource);
  // Taken out of held_ so that the next update does not hand it to the screen as one of its own
  // saves.
  const ControllerSave save = std::move(*it);
  held_.saves.erase(it);
  if (save.failure) throw *save.failure;
}

}  // namespace orlenta::runtime
