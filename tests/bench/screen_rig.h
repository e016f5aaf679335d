#pragma once
// The panel against the controller as a host runs it, for the benchmarks of the controller's
// thread: the events are handled on this thread one after the other and never wait for the
// controller; the controller's thread only posts (Wakes), and the news is taken between
// events (pollController), as a host's event loop does once the post reaches it. Unlike the
// tests' ControllerPanel, nothing here settles the controller after an event.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <regex>
#include <string>

#include "tests/controller_panel.h"

namespace orlenta::proof {

// What the controller's thread posts to the screen's thread.
class Wakes {
 public:
  void post() {
    std::lock_guard lock(mutex_);
    ++posted_;
    lastPost_ = SteadyClock::now();
    posts_.notify_all();
  }
  // When the controller's thread posted last: the benchmarks tell its share of a latency from
  // the screen's.
  SteadyClock::time_point lastPost() {
    std::lock_guard lock(mutex_);
    return lastPost_;
  }
  // A post came since the last take; without waiting.
  bool take() {
    std::lock_guard lock(mutex_);
    return std::exchange(taken_, posted_) != posted_;
  }
  // Waits for a post since the last take; false at the deadline.
  bool wait(SteadyClock::time_point deadline) {
    std::unique_lock lock(mutex_);
    if (!posts_.wait_until(lock, deadline, [&] { return posted_ != taken_; })) return false;
    taken_ = posted_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posts_;
  uint64_t posted_ = 0;
  uint64_t taken_ = 0;
  SteadyClock::time_point lastPost_{};
};

// One panel on a folder, not started: start(), then events and polls.
struct ScreenRig {
  explicit ScreenRig(const std::string& root) : rt(root), session(rt, memoryParts(mp)) {
    rt.objects.errorStream = nullptr;
    rt.setControllerWake([this] { wakes.post(); });
    site = mp.createSite();
  }
  bool start() {
    const bool saved = session.start(site->container());
    control = session.control();
    return saved;
  }
  // The host's loop between two events: the news, if the controller's thread posted any.
  void pollIfWoken() {
    if (wakes.take()) session.pollController();
  }
  // Waits for posts, taking the news of each, until `done` holds; false at the deadline.
  template <class Done>
  bool pollUntil(Done&& done, std::chrono::milliseconds within = std::chrono::seconds(20)) {
    const auto deadline = SteadyClock::now() + within;
    while (!done()) {
      if (!wakes.wait(deadline)) return false;
      session.pollController();
    }
    return true;
  }
  void touchKey(const char* key, int level) {
    session.event([&] { site->key(key, level).touch(); });
  }
  bool ok() {
    return session.event([&] { site->footer->touch(10); });
  }

  // Declared first: the controller's thread, which posts to it, ends before it goes.
  Wakes wakes;
  memory::MemoryPlatform mp;
  runtime::PanelRuntime rt;
  // The elements outlive the control, which the session holds.
  std::unique_ptr<memory::MemorySite> site;
  session::PanelSession session;
  Orlenta* control = nullptr;
};

// The example map aimed at the port, scanned every `scanMs` as a panel does (the tests' map
// scans only when asked), with a timeout that an answer a second late meets.
inline std::string benchMap(int port, int scanMs = 1000) {
  std::string map = readFile(kExampleMap);
  map = std::regex_replace(map, std::regex("Port=5020"), "Port=" + std::to_string(port));
  return std::regex_replace(map, std::regex("TimeoutMs=500"),
                            "TimeoutMs=1500\nScanMs=" + std::to_string(scanMs));
}

}  // namespace orlenta::proof
