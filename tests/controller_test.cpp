// The panel against a real controller: the simulated one (python3-pymodbus) on loopback, started
// and stopped by each test. A whole session whose registers a separate client reads back, and
// the faults: unreachable at start, killed, frozen, restarted, a password too long for its
// registers, two panels at once, a value changed elsewhere between show and OK.

#include <gtest/gtest.h>
#include <modbus/modbus.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "memory/memory_platform.h"
#include "runtime/panel_runtime.h"
#include "runtime/tests/test_folders.h"
#include "shell/orlenta.h"
#include "support/variable_names.h"
#include "tests/controller_process.h"

namespace orlenta::proof {
namespace {

namespace fs = std::filesystem;
using disk_test::readFile;
using disk_test::TempFolder;
using disk_test::writeFile;
using Clock = std::chrono::steady_clock;

const std::string kSample = std::string(ORLENTA_SOURCE_DIR) + "/panel";
const std::string kExampleMap = kSample + "/Parameter/Modbus.ini.example";
const std::string kSampleValues = kSample + "/Parameter/Variables.txt";

// The example map aimed at the port, with a short timeout; `edit` may change it further.
std::string mapFor(int port, const std::string& edit = {}) {
  std::string map = readFile(kExampleMap);
  map = std::regex_replace(map, std::regex("Port=5020"), "Port=" + std::to_string(port));
  map = std::regex_replace(map, std::regex("TimeoutMs=500"), "TimeoutMs=300");
  return map + edit;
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
  explicit ControllerPanel(const std::string& root) : rt(root), ctx(platform()) {
    rt.objects.errorStream = nullptr;
    rt.operatorMessages = &mp.messages;
    rt.controller->setClock([this] { return now; });
    site = mp.createSite();
    control = std::make_unique<Orlenta>(ctx, site->container());
    event([&] { control->Initialize(); });
    event([&] { control->Show(); });
  }

  // One handled event, then the save the host makes at its end.
  template <class Handler>
  bool event(Handler&& handler) {
    handler();
    return rt.saveVariables();
  }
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
  // The host's timer, after the wait for the next attempt is over.
  bool reconnect() {
    now += std::chrono::minutes(1);
    return rt.tickController();
  }
  const InstanceState& state() const { return control->state(); }

  memory::MemoryPlatform mp;
  runtime::PanelRuntime rt;
  Context ctx;
  std::unique_ptr<memory::MemorySite> site;
  std::unique_ptr<Orlenta> control;
  Clock::time_point now = Clock::now();

 private:
  Platform platform() {
    Platform p = rt.platform();
    p.screen = &mp.screen;
    p.component = &mp.component;
    p.messages = &mp.messages;
    p.pictures = &mp.pictures;
    return p;
  }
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

std::string text(const runtime::PanelRuntime& rt, const char* key) {
  return rt.folder.resolve("Language/de.ini")
             ? runtime::LanguageTexts::read(const_cast<runtime::PanelRuntime&>(rt).disk,
                                            *rt.folder.resolve("Language/de.ini"))
                   .textOr(key)
             : key;
}

bool has(const std::vector<std::string>& shown, const std::string& message) {
  return std::find(shown.begin(), shown.end(), message) != shown.end();
}

class ControllerTest : public ::testing::Test {
 protected:
  ControllerProcess controller{kExampleMap, kSampleValues};
};

TEST_F(ControllerTest, WholeSessionReachesTheControllersRegisters) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  // The sample values, from the controller: the show read its block in one request.
  EXPECT_EQ(panel.state().Passwort(2), "2222");
  EXPECT_EQ(panel.state().Schluessel1Freigabe(2), kTrue);
  EXPECT_EQ(panel.rt.controller->link().requests, 1);

  panel.changePassword(2, "geheim");
  panel.toggle("Tastatur", 1);
  panel.toggle("SchlüsselSchalter1", 3);
  const long before = panel.rt.controller->link().requests;
  EXPECT_TRUE(panel.ok());
  // A read of what it holds, then one write for each run of changed registers (5 to 10, and
  // 17), the last of which reads the block back.
  EXPECT_EQ(panel.rt.controller->link().requests - before, 3);

  Client client(controller.port());
  EXPECT_EQ(client.password(2), "geheim");
  EXPECT_EQ(client.flags(1), 0b0000);  // keyboard off
  EXPECT_EQ(client.flags(2), 0b0011);
  EXPECT_EQ(client.flags(3), 0b0101);  // key switch 1 off
  EXPECT_EQ(client.password(1), "1111");
  EXPECT_TRUE(panel.mp.messages.shown.empty());
  // The file store keeps its own values; the audit has the three confirmed changes.
  EXPECT_NE(readFile(f.folder / "Parameter/Variables.txt").find("\"2222\""), std::string::npos);
  const std::string audit = f.audit();
  EXPECT_NE(audit.find("parameter<.pass_2>\tchanged"), std::string::npos);
  EXPECT_NE(audit.find("parameter<.pass_1_tast>\tBoolean True\tBoolean False"), std::string::npos);
  EXPECT_NE(audit.find("parameter<.pass_3_schl_1>\tBoolean True\tBoolean False"),
            std::string::npos);
  EXPECT_EQ(audit.find("geheim"), std::string::npos);

  // A fresh show reads what the controller holds.
  ControllerPanel second(f.folder.path());
  EXPECT_EQ(second.state().Passwort(2), "geheim");
}

TEST_F(ControllerTest, UnreachableAtStartReportsKeepsValuesAndNeverSaysSaved) {
  ControllerFolder f(mapFor(unusedPort()));
  ControllerPanel panel(f.folder.path());
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_EQ(panel.state().Passwort(1), "");  // never read: the start value stands
  EXPECT_NE(f.errorLog().find("controller"), std::string::npos);

  panel.toggle("Tastatur", 1);
  EXPECT_FALSE(panel.ok());
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, runtime::kControllerNotSavedText)));
  EXPECT_NE(f.errorLog().find("controller not saved"), std::string::npos);
  EXPECT_EQ(f.audit().find("pass_1_tast"), std::string::npos);
  // Nothing listens there: the timer's attempt fails too and it stays offline.
  EXPECT_FALSE(panel.reconnect());
  EXPECT_TRUE(panel.rt.controllerOffline());
}

TEST_F(ControllerTest, KilledMidSessionThenRestartedReconnectsAndReadsWhatItHolds) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  panel.changePassword(2, "neu");
  controller.kill();
  EXPECT_FALSE(panel.ok());
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, runtime::kControllerNotSavedText)));
  EXPECT_EQ(f.audit().find("pass_2"), std::string::npos);

  // While offline a show fails at once and keeps the table as it was.
  panel.show();
  EXPECT_EQ(panel.state().Passwort(2), "neu");

  controller.restart();
  EXPECT_TRUE(panel.reconnect());
  EXPECT_FALSE(panel.rt.controllerOffline());
  panel.show();
  EXPECT_EQ(panel.state().Passwort(2), "2222");  // nothing was retried behind the operator
  panel.changePassword(2, "neu");
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(Client(controller.port()).password(2), "neu");
}

TEST_F(ControllerTest, FrozenControllerTimesOutAndTheSaveIsNotConfirmed) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  panel.toggle("SchlüsselSchalter3", 1);
  controller.freeze();
  const bool saved = panel.ok();
  controller.thaw();
  EXPECT_FALSE(saved);
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_NE(f.errorLog().find("timed out"), std::string::npos);
  EXPECT_EQ(f.audit().find("pass_1_schl_3"), std::string::npos);

  EXPECT_TRUE(panel.reconnect());
  panel.show();
  EXPECT_EQ(panel.state().Schluessel3Freigabe(1), kFalse);
}

TEST_F(ControllerTest, PasswordTooLongForItsRegistersIsRefusedAndNothingIsWritten) {
  // Level 2's password gets two registers only: four characters.
  std::string map = mapFor(controller.port());
  map = std::regex_replace(map, std::regex("(\\[parameter<\\.pass_2>\\][^\\[]*)Registers=5"),
                           "$1Registers=2");
  ControllerFolder f(map);
  ControllerPanel panel(f.folder.path());
  panel.changePassword(2, "geheim");
  panel.toggle("Tastatur", 2);
  EXPECT_FALSE(panel.ok());
  EXPECT_NE(f.errorLog().find("longer than its 2 registers"), std::string::npos);
  Client client(controller.port());
  EXPECT_EQ(client.password(2), "2222");  // never cut to "gehe"
  EXPECT_EQ(client.flags(2), 0b0011);     // and nothing else of that save either
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, runtime::kControllerNotSavedText)));
}

TEST_F(ControllerTest, TwoPanelsSavingDifferentLevelsAtOnceKeepBothChanges) {
  ControllerFolder fa(mapFor(controller.port())), fb(mapFor(controller.port()));
  ControllerPanel a(fa.folder.path()), b(fb.folder.path());
  a.changePassword(1, "panelA");
  a.toggle("SchlüsselSchalter2", 1);
  b.changePassword(2, "panelB");
  b.toggle("SchlüsselSchalter2", 2);
  bool savedA = false, savedB = false;
  std::thread ta([&] { savedA = a.ok(); });
  std::thread tb([&] { savedB = b.ok(); });
  ta.join();
  tb.join();
  EXPECT_TRUE(savedA);
  EXPECT_TRUE(savedB);
  Client client(controller.port());
  EXPECT_EQ(client.password(1), "panelA");
  EXPECT_EQ(client.password(2), "panelB");
  EXPECT_EQ(client.flags(1), 0b0101);
  EXPECT_EQ(client.flags(2), 0b0111);
  // Neither was a change made elsewhere for the other.
  EXPECT_TRUE(a.mp.messages.shown.empty());
  EXPECT_TRUE(b.mp.messages.shown.empty());
}

TEST_F(ControllerTest, ValueChangedElsewhereBetweenShowAndOkIsOverwrittenAndTold) {
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  Client client(controller.port());
  client.setPassword(2, "fremd");
  client.setFlags(3, 0b0000);  // a level the operator does not touch
  panel.changePassword(2, "geheim");
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(client.password(2), "geheim");
  EXPECT_EQ(client.flags(3), 0b0000);  // the other change stands
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, runtime::kControllerOverwroteText)));
  EXPECT_NE(f.audit().find("parameter<.pass_2>\tchanged\toverwrote a change made elsewhere"),
            std::string::npos);
  EXPECT_EQ(f.audit().find("fremd"), std::string::npos);
}

}  // namespace
}  // namespace orlenta::proof
