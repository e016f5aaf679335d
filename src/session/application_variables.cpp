/*
 * Routes reads and writes by name: variables the application holds are handled here, the others go
 * to the folder's store. A change waits in pending_ until handOver() moves the batch to handed_
 * under a new number; release() then has the application write it, or gives it up. Either way the
 * outcome lies in held_ until update() collects it. News from the application takes another path:
 * valuesChanged() sets a shared flag, which update() also collects, and calls the wake that brings
 * the screen's thread to poll.
 */
#include "session/application_variables.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <exception>
#include <mutex>

#include "base/cp1252.h"
#include "base/failure.h"

namespace orlenta {

// Shared by the application's object and the panel that uses it: the wake is set and called
// under the mutex, so that a valuesChanged() racing a panel's end calls no wake that is gone.
struct ProcessVariables::Notice {
  std::mutex mutex;
  std::function<void()> wake;
  // Set without the mutex, hence atomic. Several changes before one update() count as one.
  std::atomic<bool> changed{false};
};

class ProcessVariablesLink {
 public:
  // Waits for a wake in progress, since wake() calls it under the same mutex. For that reason the
  // wake itself must not set or call a wake: it would lock the mutex twice on one thread.
  static void setWake(ProcessVariables& v, std::function<void()> wake) {
    std::lock_guard lock(v.notice_->mutex);
    v.notice_->wake = std::move(wake);
  }
  // Reads and clears in one step, so that a change arriving in between is not lost.
  static bool takeChanged(ProcessVariables& v) { return v.notice_->changed.exchange(false); }
  static void wake(ProcessVariables& v) noexcept {
    std::lock_guard lock(v.notice_->mutex);
    // An exception leaving this noexcept function would end the process. It is dropped, and what
    // the wake announced still waits for the next update().
    try {
      if (v.notice_->wake) v.notice_->wake();
    } catch (...) {
    }
  }
};

ProcessVariables::ProcessVariables() : notice_(std::make_shared<Notice>()) {}
ProcessVariables::~ProcessVariables() = default;

void ProcessVariables::valuesChanged() {
  // The flag goes first, so that an update() brought about by the wake finds it set.
  notice_->changed = true;
  ProcessVariablesLink::wake(*this);
}

namespace runtime {

namespace {

constexpr const char* kSource = "Application";

Failure applicationFailure(const std::string& what) {
  return Failure(err::kDeviceIo, what, kSource);
}

// A whole number as the control's 16-bit integer where it fits, else a long.
Variant variantOf(const ProcessValue& value) {
  if (const bool* b = std::get_if<bool>(&value)) return Variant::boolean(*b);
  if (const int* i = std::get_if<int>(&value)) {
    // 32767 goes out as 16-bit, 32768 as a long.
    if (*i >= INT16_MIN && *i <= INT16_MAX) return Variant(static_cast<int16_t>(*i));
    return Variant(static_cast<int32_t>(*i));
  }
  if (const double* d = std::get_if<double>(&value)) return Variant(*d);
  const std::string& text = std::get<std::string>(value);
  std::optional<std::string> bytes = utf8ToCp1252(text);
  if (!bytes)
    throw Failure(err::kTypeMismatch, "A text of the application is outside the code page",
                  kSource);
  return Variant(std::move(*bytes));
}

// The way back, for a write: integers of each width become int and float becomes double. A type
// not listed goes out as its text, in UTF-8.
ProcessValue processValueOf(const Variant& value) {
  if (const auto* b = value.get<Variant::Boolean>()) return b->value != 0;
  if (const auto* i = value.get<int16_t>()) return int{*i};
  if (const auto* l = value.get<int32_t>()) return int{*l};
  if (const auto* u = value.get<uint8_t>()) return int{*u};
  if (const auto* f = value.get<float>()) return double{*f};
  if (const auto* d = value.get<double>()) return *d;
  return cp1252ToUtf8(toText(value));
}

}  // namespace

ApplicationVariables::ApplicationVariables(std::shared_ptr<ProcessVariables> application,
                                           std::shared_ptr<VariableAccess> rest, Faults& faults)
    : application_(std::move(application)), rest_(std::move(rest)), faults_(faults) {}

ApplicationVariables::~ApplicationVariables() {
  ProcessVariablesLink::setWake(*application_, nullptr);
}

void ApplicationVariables::setWake(std::function<void()> wake) {
  ProcessVariablesLink::setWake(*application_, std::move(wake));
}

void ApplicationVariables::wake() noexcept {
  ProcessVariablesLink::wake(*application_);
}

// When holds() throws, the name counts as not held, and its reads and writes go to the folder's
// store.
bool ApplicationVariables::maps(const std::string& name) const {
  try {
    return application_->holds(name);
  } catch (...) {
    return false;
  }
}

std::optional<Variant> ApplicationVariables::given(const std::string& name) const {
  std::optional<ProcessValue> value;
  try {
    value = application_->value(name);
  } catch (const std::exception& e) {
    throw applicationFailure(e.what());
  }
  // No value yet is not an error here; GetValue makes it one. The conversion stays outside the
  // try, so that its type mismatch is not turned into a device failure.
  if (!value) return std::nullopt;
  return variantOf(*value);
}

void ApplicationVariables::SetValue(const std::string& name, const Variant& value) {
  if (!maps(name)) return rest_->SetValue(name, value);
  faults_.check("SetValue", name);
  keepChange(pending_, name, value);
}

Variant ApplicationVariables::GetValue(const std::string& name) {
  if (!maps(name)) return rest_->GetValue(name);
  faults_.check("GetValue", name);
  // The control reads back its own waiting change first. After handOver() the change is no longer
  // in pending_, and reads give the application's value again.
  if (const Variant* set = changeOf(pending_, name)) return *set;
  std::optional<Variant> value = given(name);
  if (!value) throw applicationFailure("The application has not given " + name + " yet").repeated();
  return *value;
}

bool ApplicationVariables::handOver() noexcept {
  // An empty batch uses up no number, so lastHandOver() stays as it was. The first real batch gets
  // 1.
  if (pending_.empty()) return false;
  handed_[++handOvers_] = std::exchange(pending_, {});
  return true;
}

bool ApplicationVariables::awaiting(uint64_t handOver) const {
  // A hand-over is awaited while it lies in handed_, before its release, and then while its
  // outcome lies in held_, before update() takes it.
  return handed_.count(handOver) != 0 ||
         std::any_of(held_.saves.begin(), held_.saves.end(),
                     [&](const ControllerSave& s) { return s.handOver == handOver; });
}

std::vector<std::pair<std::string, Variant>> ApplicationVariables::handedOver(
    uint64_t handOver) const {
  const auto it = handed_.find(handOver);
  return it == handed_.end() ? std::vector<std::pair<std::string, Variant>>{} : it->second;
}

// The outcome comes with the next update, as a controller's does.
void ApplicationVariables::release(uint64_t handOver, bool write) {
  const auto it = handed_.find(handOver);
  // A number already released is gone from the map, so a batch is written at most once.
  if (it == handed_.end()) return;
  ControllerSave save;
  save.handOver = handOver;
  std::vector<std::pair<std::string, ProcessValue>> values;
  for (const auto& [name, value] : it->second) {
    // Every name starts as unconfirmed. write() answers for the whole batch, so success moves the
    // complete list to confirmed and failure leaves it here.
    save.unconfirmed.push_back(name);
    values.emplace_back(name, processValueOf(value));
  }
  handed_.erase(it);
  std::string why;
  bool taken = false;
  if (!write) {
    why = "not written: the save's intent could not be journaled";
  } else {
    try {
      taken = application_->write(values, why);
    } catch (const std::exception& e) {
      why = e.what();
    } catch (...) {
      why = "Unknown failure";
    }
  }
  if (taken) {
    save.confirmed = std::exchange(save.unconfirmed, {});
  } else {
    save.failure = applicationFailure(why.empty() ? "The application did not take the save" : why);
  }
  held_.saves.push_back(std::move(save));
  // Comes after the outcome is stored, so that the poll it causes finds it.
  wake();
}

Master::News ApplicationVariables::update() noexcept {
  News news = std::exchange(held_, {});
  // takeChanged() stands first because it also clears the flag: behind a true news.values the ||
  // would skip it, and the next update() would report the same change again.
  news.values = ProcessVariablesLink::takeChanged(*application_) || news.values;
  return news;
}

std::optional<Variant> ApplicationVariables::known(const std::string& name) const {
  if (const Variant* set = changeOf(pending_, name)) return *set;
  return held(name);
}

// Asks the application alone, leaving out a waiting change, which known() puts first. A failed
// reading counts as no value.
std::optional<Variant> ApplicationVariables::held(const std::string& name) const {
  try {
    return given(name);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace runtime
}  // namespace orlenta
