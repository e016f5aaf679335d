#include "runtime/controller/modbus_variables.h"

#include <algorithm>

#include "runtime/controller/modbus_codec.h"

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

}  // namespace

ModbusVariables::ModbusVariables(ModbusMap map, std::shared_ptr<VariableAccess> rest,
                                 Faults& faults, Clock clock)
    : map_(std::move(map)),
      rest_(std::move(rest)),
      faults_(faults),
      clock_(std::move(clock)),
      link_(map_.connection) {
  buildBlocks();
}

void ModbusVariables::buildBlocks() {
  std::vector<const ModbusVariable*> sorted;
  for (const ModbusVariable& v : map_.variables) sorted.push_back(&v);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
    return std::pair(a->table, a->address) < std::pair(b->table, b->address);
  });
  for (const ModbusVariable* v : sorted) {
    const int limit = bitTable(v->table) ? map_.connection.maxBits : map_.connection.maxRegisters;
    const int end = v->address + v->registers;
    if (blocks_.empty() || blocks_.back().table != v->table ||
        v->address > blocks_.back().address + blocks_.back().count ||
        end - blocks_.back().address > limit)
      blocks_.push_back({v->table, v->address, 0, {}, false, false, std::nullopt});
    Block& b = blocks_.back();
    b.count = std::max(b.count, end - b.address);
    placed_[v->name] = {v, blocks_.size() - 1, v->address - b.address};
  }
  for (Block& b : blocks_) b.known.assign(static_cast<size_t>(b.count), 0);
}

const ModbusVariables::Place* ModbusVariables::place(const std::string& name) const {
  auto it = placed_.find(name);
  return it == placed_.end() ? nullptr : &it->second;
}

// While offline every request fails at once. Within one handled event the controller's
// failure is reported once: the mapped variables after the first fail as repeats.
template <class Request>
void ModbusVariables::request(Request&& r) {
  if (state_ == State::Offline) {
    const Failure offline(err::kDeviceIo,
                          "The controller " + map_.connection.host + ":" +
                              std::to_string(map_.connection.port) + " is offline",
                          kSource);
    if (std::exchange(failedThisEvent_, true)) throw offline.repeated();
    throw offline;
  }
  try {
    if (!link_.connected()) link_.connect();
    state_ = State::Online;
    r();
  } catch (const ModbusRefusal&) {
    throw;  // an answer: the controller is there
  } catch (const Failure&) {
    goOffline();
    failedThisEvent_ = true;
    throw;
  }
}

// The scripts' reads and writes are no part of a handled event: the event's one report of a
// failure is still to be made.
template <class Request>
void ModbusVariables::requestOutsideEvent(Request&& r) {
  const bool failed = failedThisEvent_;
  try {
    request(r);
  } catch (...) {
    failedThisEvent_ = failed;
    throw;
  }
}

std::string ModbusVariables::blockName(const Block& b) const {
  const char* cells = b.table == ModbusTable::Holding ? "holding registers"
                      : b.table == ModbusTable::Input ? "input registers"
                      : b.table == ModbusTable::Coil  ? "coils"
                                                      : "discrete inputs";
  return std::string(cells) + " " + std::to_string(b.address) + " to " +
         std::to_string(b.address + b.count - 1);
}

// A refusal fails the block's variables for the rest of the event, reported with the first.
void ModbusVariables::readBlock(Block& b) {
  try {
    request([&] { link_.read(b.table, b.address, b.count, b.known.data()); });
  } catch (const ModbusRefusal& r) {
    b.refusedThisEvent =
        Failure(r.number(), "Reading " + blockName(b) + ": " + r.description(), kSource);
    throw *b.refusedThisEvent;
  }
  b.readThisEvent = b.everRead = true;
}

void ModbusVariables::goOffline() {
  link_.close();
  state_ = State::Offline;
  wait_ = wait_.count() == 0 ? kFirstWait : std::min(wait_ * 2, kLongestWait);
  retryAt_ = clock_() + wait_;
}

bool ModbusVariables::reconnectWhenDue() noexcept {
  if (state_ != State::Offline || clock_() < retryAt_) return false;
  try {
    link_.connect();
    state_ = State::Online;
    wait_ = std::chrono::milliseconds(0);
    return true;
  } catch (...) {
    goOffline();
    return false;
  }
}

void ModbusVariables::SetValue(const std::string& name, const Variant& value) {
  const Place* p = place(name);
  if (!p) return rest_->SetValue(name, value);
  faults_.check("SetValue", name);
  if (!writable(p->variable->table))
    throw Failure(
        err::kPermissionDenied,
        name + " is in the controller's read-only " + tableName(p->variable->table) + " table",
        kSource);
  std::vector<uint16_t> trial(static_cast<size_t>(p->variable->registers), 0);
  try {
    encodeValue(*p->variable, value, trial.data());
  } catch (const Failure&) {
    refused_ = true;
    throw;
  }
  auto it = std::find_if(pending_.begin(), pending_.end(),
                         [&](const auto& kept) { return kept.first == name; });
  if (it != pending_.end())
    it->second = value;
  else
    pending_.emplace_back(name, value);
}

Variant ModbusVariables::GetValue(const std::string& name) {
  const Place* p = place(name);
  if (!p) return rest_->GetValue(name);
  faults_.check("GetValue", name);
  for (const auto& [kept, value] : pending_)
    if (kept == name) return value;
  Block& b = blocks_[p->block];
  if (b.refusedThisEvent) throw b.refusedThisEvent->repeated();
  if (!b.readThisEvent) readBlock(b);
  return decodeValue(*p->variable, &b.known[static_cast<size_t>(p->offset)]);
}

Variant ModbusVariables::readNow(const std::string& name) {
  const Place* p = place(name);
  if (!p) throw Failure(err::kInvalidCall, name + " is not in the controller", kSource);
  const Block& b = blocks_[p->block];
  std::vector<uint16_t> cells(static_cast<size_t>(b.count));
  requestOutsideEvent([&] { link_.read(b.table, b.address, b.count, cells.data()); });
  return decodeValue(*p->variable, &cells[static_cast<size_t>(p->offset)]);
}

std::vector<ModbusVariables::Reading> ModbusVariables::readAllNow() {
  std::vector<Reading> out;
  for (size_t i = 0; i < blocks_.size(); ++i) {
    const Block& b = blocks_[i];
    std::vector<uint16_t> cells(static_cast<size_t>(b.count));
    std::string unread;
    try {
      requestOutsideEvent([&] { link_.read(b.table, b.address, b.count, cells.data()); });
    } catch (const Failure& f) {
      unread = f.description();
    }
    for (const auto& [name, p] : placed_) {
      if (p.block != i) continue;
      if (!unread.empty())
        out.push_back({name, std::nullopt, unread});
      else
        out.push_back({name, decodeValue(*p.variable, &cells[static_cast<size_t>(p.offset)]), {}});
    }
  }
  return out;
}

void ModbusVariables::writeNow(const std::string& name, const Variant& value) {
  const Place* p = place(name);
  if (!p) throw Failure(err::kInvalidCall, name + " is not in the controller", kSource);
  const ModbusVariable& v = *p->variable;
  if (!writable(v.table))
    throw Failure(err::kPermissionDenied,
                  name + " is in the controller's read-only " + tableName(v.table) + " table",
                  kSource);
  std::vector<uint16_t> cells(static_cast<size_t>(v.registers), 0);
  encodeValue(v, value, cells.data());  // before any request: a value that does not fit
  requestOutsideEvent([&] {
    if (v.bit >= 0) {
      if (link_.writeBits(v.address, static_cast<uint16_t>(1u << v.bit), cells[0])) return;
      link_.read(v.table, v.address, 1, cells.data());
      encodeValue(v, value, cells.data());
    }
    link_.write(v.table, v.address, v.registers, cells.data());
  });
}

std::optional<Variant> ModbusVariables::known(const std::string& name) const {
  const Place* p = place(name);
  if (!p) return std::nullopt;
  for (const auto& [kept, value] : pending_)
    if (kept == name) return value;
  const Block& b = blocks_[p->block];
  if (!b.everRead) return std::nullopt;
  return decodeValue(*p->variable, &b.known[static_cast<size_t>(p->offset)]);
}

// Reads the block as the controller holds it now, writes the variables whose new value
// differs from what this panel last read, and reads them back.
void ModbusVariables::saveBlock(Block& b, const std::vector<const Place*>& places,
                                ControllerSave& out) {
  // Without a read there is nothing to tell the operator's changes from values the screen
  // never got (a show while the controller was away): writing them would wipe the controller.
  if (!b.everRead)
    throw Failure(err::kDeviceIo,
                  "The controller's values were never read on this panel: nothing is written "
                  "to it before a show has read them",
                  kSource);
  std::vector<uint16_t> now(b.known.size());
  request([&] { link_.read(b.table, b.address, b.count, now.data()); });  // a refusal: not saved
  const std::vector<uint16_t>& base = b.known;
  std::vector<uint16_t> wanted = now;
  std::vector<const ModbusVariable*> changed;
  for (const Place* p : places) {
    const ModbusVariable& v = *p->variable;
    const size_t at = static_cast<size_t>(p->offset);
    std::vector<uint16_t> mine(base.begin() + at, base.begin() + at + v.registers);
    encodeValue(v, known(v.name).value_or(Variant()), mine.data());
    if (sameValue(v, mine.data(), &base[at])) continue;
    encodeValue(v, known(v.name).value_or(Variant()), &wanted[at]);
    if (!sameValue(v, &now[at], &base[at]))
      out.overwritten.emplace_back(v.name, decodeValue(v, &now[at]));
    changed.push_back(&v);
  }
  if (changed.empty()) {
    b.known = now;
    return;
  }
  out.unconfirmed.reserve(out.unconfirmed.size() + changed.size());
  for (const ModbusVariable* v : changed) out.unconfirmed.push_back(v->name);
  std::vector<uint16_t> back(b.known.size());
  request([&] { writeChanges(b, changed, wanted, back); });
  b.known = back;
  for (const ModbusVariable* v : changed) {
    if (!sameValue(*v, &back[static_cast<size_t>(v->address - b.address)],
                   &wanted[static_cast<size_t>(v->address - b.address)]))
      continue;
    out.unconfirmed.erase(std::find(out.unconfirmed.begin(), out.unconfirmed.end(), v->name));
    out.confirmed.push_back(v->name);
  }
  if (!out.failure && !out.unconfirmed.empty())
    out.failure =
        Failure(err::kDeviceIo, "The controller does not hold what was written to it", kSource);
}

// Bits of holding registers go as mask writes where the controller takes them, so that a bit
// it changed since the read stays; everything else, and the bits of a register whose mask
// write it did not take, as runs of whole registers. The block is read back after the last.
void ModbusVariables::writeChanges(Block& b, const std::vector<const ModbusVariable*>& changed,
                                   const std::vector<uint16_t>& wanted,
                                   std::vector<uint16_t>& back) {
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
  if (runs.empty()) return link_.read(b.table, b.address, b.count, back.data());
  for (size_t i = 0; i + 1 < runs.size(); ++i)
    link_.write(b.table, b.address + runs[i].first, runs[i].end - runs[i].first,
                &wanted[static_cast<size_t>(runs[i].first)]);
  const Run& last = runs.back();
  link_.writeAndRead(b.table, b.address + last.first, last.end - last.first,
                     &wanted[static_cast<size_t>(last.first)], b.address, b.count, back.data());
}

ControllerSave ModbusVariables::endEvent() noexcept {
  ControllerSave out;
  for (Block& b : blocks_) {
    b.readThisEvent = false;
    b.refusedThisEvent.reset();
  }
  try {
    if (refused_) {
      for (const auto& [name, value] : pending_) out.unconfirmed.push_back(name);
      out.failure = Failure(err::kOverflow,
                            "A value does not fit its registers in the controller: nothing of "
                            "this save was written",
                            kSource);
    } else {
      for (size_t i = 0; i < blocks_.size(); ++i) {
        std::vector<const Place*> places;
        for (const auto& [name, value] : pending_)
          if (const Place* p = place(name); p->block == i) places.push_back(p);
        if (places.empty()) continue;
        try {
          try {
            saveBlock(blocks_[i], places, out);
          } catch (const ModbusRefusal& r) {
            throw Failure(r.number(), "Saving " + blockName(blocks_[i]) + ": " + r.description(),
                          kSource);
          }
        } catch (const Failure& f) {
          // What this block and the ones after it kept is not saved.
          if (!out.failure) out.failure = f;
          for (const Place* p : places)
            if (std::find(out.unconfirmed.begin(), out.unconfirmed.end(), p->variable->name) ==
                    out.unconfirmed.end() &&
                std::find(out.confirmed.begin(), out.confirmed.end(), p->variable->name) ==
                    out.confirmed.end())
              out.unconfirmed.push_back(p->variable->name);
        }
      }
    }
  } catch (...) {
    if (!out.failure) out.failure = failure(err::kOutOfMemory);
  }
  // Only a confirmed write overwrote anything.
  std::erase_if(out.overwritten, [&](const auto& o) {
    return std::find(out.confirmed.begin(), out.confirmed.end(), o.first) == out.confirmed.end();
  });
  pending_.clear();
  refused_ = false;
  failedThisEvent_ = false;
  return out;
}

}  // namespace orlenta::runtime
