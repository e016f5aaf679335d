#include "hosts/qt/widget/finishing_panels.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orlenta::qt::finishing {

namespace {

// A folder by what it is, whatever path names it.
struct FolderId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FolderId&) const = default;
};

std::optional<FolderId> folderId(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FolderId{st.st_dev, st.st_ino};
}

struct Finishing {
  std::optional<FolderId> folder;
  // Set by the thread as its last act: joining it then waits for nothing.
  std::shared_ptr<std::atomic<bool>> done;
  std::thread thread;
};

void joinAtExit();

class Registry {
 public:
  // The process's exit, for a panel that finishes after the application object went.
  ~Registry() { joinAll(); }

  // The entry stands before its thread starts, so that no thread is ever left unjoined.
  template <class Work>
  void start(std::optional<FolderId> folder, Work work) {
    std::vector<std::thread> ended;
    {
      std::lock_guard lock(mutex_);
      ended = take([](const Finishing& r) { return r.done->load(); });
      Finishing& f = running_.emplace_back();
      f.folder = folder;
      f.done = std::make_shared<std::atomic<bool>>(false);
      try {
        f.thread = std::thread([work = std::move(work), done = f.done]() noexcept {
          work();
          done->store(true);
        });
      } catch (...) {
        running_.pop_back();
        throw;
      }
      // Once for each application object: its destructor calls and forgets the routine.
      if (!hooked_ && QCoreApplication::instance() != nullptr) {
        qAddPostRoutine(joinAtExit);
        hooked_ = true;
      }
    }
    join(ended);
  }

  void joinFolder(const FolderId& id) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads = take([&](const Finishing& r) { return r.folder == id; });
    }
    join(threads);
  }

  void joinAll(bool unhook = false) {
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads = take([](const Finishing&) { return true; });
      if (unhook) hooked_ = false;
    }
    join(threads);
  }

 private:
  template <class Which>
  std::vector<std::thread> take(Which which) {
    std::vector<std::thread> taken;
    for (auto it = running_.begin(); it != running_.end();) {
      if (!which(*it)) {
        ++it;
        continue;
      }
      taken.push_back(std::move(it->thread));
      it = running_.erase(it);
    }
    return taken;
  }

  static void join(std::vector<std::thread>& threads) {
    for (std::thread& t : threads)
      if (t.joinable()) t.join();
  }

  std::mutex mutex_;
  std::list<Finishing> running_;
  bool hooked_ = false;
};

Registry& registry() {
  static Registry r;
  return r;
}

void joinAtExit() {
  registry().joinAll(true);
}

// The session first: it ends the controller's thread and the writer's, which the runtime
// holds.
void end(PanelHost::Remains& remains) noexcept {
  remains.session.reset();
  remains.runtime.reset();
}

}  // namespace

void finish(PanelHost::Remains remains) noexcept {
  auto owned = std::make_shared<PanelHost::Remains>(std::move(remains));
  try {
    const auto folder = owned->runtime ? folderId(owned->runtime->folder.root()) : std::nullopt;
    registry().start(folder, [owned]() noexcept { end(*owned); });
  } catch (...) {
    // No thread: the GUI thread waits, as it did before.
    end(*owned);
  }
}

void waitFor(const std::string& folder) noexcept {
  try {
    if (const auto id = folderId(folder)) registry().joinFolder(*id);
  } catch (...) {
  }
}

void waitForAll() noexcept {
  try {
    registry().joinAll();
  } catch (...) {
  }
}

}  // namespace orlenta::qt::finishing
