#pragma once
// The panel against the simulated controller, for the tests and benchmarks: a copy of the
// sample panel folder with a controller map, one panel on it in the hosts' session with the
// in-memory screen, and a separate client of the controller.

#include <modbus/modbus.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/tests/test_folders.h"
#include "base/text_keys.h"
#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"
#include "session/panel_runtime.h"
#include "tests/controller_process.h"
#include "tests/disk_panel.h"

namespace orlenta::proof {

namespace controller_files {
namespace fs = std::filesystem;
using disk_test::readFile;
using disk_test::TempFolder;
using disk_test::writeFile;
}  // namespace controller_files
using namespace controller_files;
using SteadyClock = std::chrono::steady_clock;

inline const std::string kSample = std::string(ORLENTA_SOURCE_DIR) + "/panel";
inline const std::string kExampleMap = kSample + "/Parameter/Modbus.ini.example";
inline const std::string kSampleValues = kSample + "/Parameter/Variables.txt";

// The example map aimed at the port, with a timeout that the simulator meets even on a loaded
// machine and that the frozen controller's test still waits out quickly.
inline std::string mapFor(int port) {
  std::string map = readFile(kExampleMap);
  map = std::regex_replace(map, std::regex("Port=5020"), "Port=" + std::to_string(port));
  // Only the scans the tests ask for: their requests can be counted.
  map = std::regex_replace(map, std::regex("TimeoutMs=500"), "TimeoutMs=1500\nScanMs=600000");
  return map;
}

// The same with more lines in [Connection].
inline std::string mapWith(int port, const std::string& lines) {
  std::string map = mapFor(port);
  const std::string after = "TimeoutMs=1500\n";
  return map.insert(map.find(after) + after.size(), lines);
}

// A copy of the sample panel folder with a controller map.
struct ControllerFolder {
  explicit ControllerFolder(const std::string& map) {
    fs::copy(kSample, folder.path(), fs::copy_options::recursive);
    writeFile(folder / "Parameter/Modbus.ini", map);
  }
  std::string errorLog() const { return readFile(folder / "Log/ErrMessages.log"); }
  std::string audit() const { return readFile(folder / "Log/Audit.log"); }
  TempFolder folder;
};

// One panel on the folder: the in-memory screen, the folder's runtime, and the host's part:
// the save after every event and a clock for the reconnect waits that the test turns.
struct ControllerPanel {
  // Started and shown unless `start` is false; then start() and show() do it.
  explicit ControllerPanel(const std::string& root, bool started = true)
      : rt(root), session(rt, memoryParts(mp)) {
    rt.objects.errorStream = nullptr;
    site = mp.createSite();
    if (!started) return;
    start();
    event([&] { control->Show(); });
  }
  bool start() {
    settle();
    const bool saved = session.start(site->container());
    control = session.control();
    return saved;
  }

  // One handled event, then the session's step after it; then what the controller's thread
  // made of it, as the host gets it when the thread wakes it.
  template <class Handler>
  bool event(Handler&& handler) {
    const bool saved = session.event(std::forward<Handler>(handler));
    settle();
    return saved && rt.lastSaveSucceeded();
  }
  // Waits for the controller's thread to carry out what was handed to it and to read every
  // block once more, then takes its news.
  bool settle() { return session.settleController(std::chrono::seconds(20)); }
  bool show() {
    return event([&] { control->WerteLesen(); });
  }
  void changePassword(int level, const std::string& password) {
    event([&] { site->label("PasswortAusgabe", level).touch(); });
    event([&] {
      for (int i = 0; i < 10; ++i) site->key("PseudoTaste").keyPress(8);
      for (char c : password) site->key("PseudoTaste").keyPress(static_cast<int16_t>(c));
      site->key("PseudoTaste").keyPress(13);
    });
  }
  void toggle(const char* key, int level) {
    event([&] { site->key(key, level).touch(); });
  }
  bool ok() {
    return event([&] { site->footer->touch(10); });
  }
  // A connection attempt at once, as when the wait after the last failure is over; true when
  // the controller is online then.
  bool reconnect() {
    rt.controller->scanSoon();
    settle();
    return !rt.controllerOffline();
  }
  const InstanceState& state() const { return control->state(); }

  memory::MemoryPlatform mp;
  runtime::PanelRuntime rt;
  // The elements outlive the control, which the session holds.
  std::unique_ptr<memory::MemorySite> site;
  session::PanelSession session;
  Orlenta* control = nullptr;
};

// A separate client of the controller, as another panel or the controller's program would be.
class Client {
 public:
  explicit Client(int port) : ctx_(modbus_new_tcp("127.0.0.1", port)) {
    modbus_set_response_timeout(ctx_, 10, 0);
    if (modbus_connect(ctx_) != 0) throw std::runtime_error("client cannot connect");
  }
  ~Client() {
    modbus_close(ctx_);
    modbus_free(ctx_);
  }
  std::vector<uint16_t> registers(int address, int count) {
    std::vector<uint16_t> r(static_cast<size_t>(count));
    if (modbus_read_registers(ctx_, address, count, r.data()) != count)
      throw std::runtime_error("client cannot read");
    return r;
  }
  // A level's password as its five registers hold it.
  std::string password(int level) {
    std::string text;
    for (uint16_t r : registers((level - 1) * 6, 5))
      for (int shift : {8, 0})
        if (char c = static_cast<char>((r >> shift) & 0xFF)) text += c;
    return text;
  }
  // A level's flags register: bit 0 keyboard, bits 1 to 3 the key switches.
  uint16_t flags(int level) { return registers((level - 1) * 6 + 5, 1)[0]; }
  void setPassword(int level, const std::string& text) {
    std::vector<uint16_t> r(5, 0);
    for (size_t i = 0; i < text.size(); ++i)
      r[i / 2] |= static_cast<uint16_t>(static_cast<unsigned char>(text[i]) << (i % 2 ? 0 : 8));
    if (modbus_write_registers(ctx_, (level - 1) * 6, 5, r.data()) != 5)
      throw std::runtime_error("client cannot write");
  }
  void setFlags(int level, uint16_t flags) {
    if (modbus_write_register(ctx_, (level - 1) * 6 + 5, flags) != 1)
      throw std::runtime_error("client cannot write");
  }

 private:
  modbus_t* ctx_;
};

inline std::string text(const runtime::PanelRuntime& rt, const char* key) {
  return rt.folder.resolve("Language/de.ini")
             ? runtime::LanguageTexts::read(const_cast<runtime::PanelRuntime&>(rt).disk,
                                            *rt.folder.resolve("Language/de.ini"))
                   .shown(key)
             : texts::builtInText(key);
}

inline bool has(const std::vector<std::string>& shown, const std::string& message) {
  return std::find(shown.begin(), shown.end(), message) != shown.end();
}

}  // namespace orlenta::proof
