// A panel on the simulated controller, saving in a loop and killed with SIGKILL at random
// moments; after each restart the controller, Program.ini and the audit agree: every change
// the controller holds has exactly one record, no record lacks its change, and Program.ini
// holds what the controller holds. ORLENTA_SOAK=1 makes the loop long (300 kills).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>

#include "tests/controller_panel.h"

namespace orlenta::proof {
namespace {

constexpr const char* kKeyboard1 = "parameter<.pass_1_tast>";
constexpr const char* kKeySwitch2 = "parameter<.pass_2_schl_1>";

int kills() {
  const char* soak = std::getenv("ORLENTA_SOAK");
  return soak != nullptr && *soak != '\0' && *soak != '0' ? 300 : 12;
}

// The two flags the loop turns, as the controller holds them.
std::pair<bool, bool> heldFlags(int port) {
  Client client(port);
  return {(client.flags(1) & 1) != 0, (client.flags(2) & 2) != 0};
}

bool iniFlag(const std::string& ini, const std::string& section, const std::string& key) {
  const size_t at = ini.find("[" + section + "]\r\n");
  const size_t next = ini.find("\r\n[", at + 1);
  const size_t line = ini.find("\r\n" + key + "=", at);
  return line < next && ini.compare(line + key.size() + 3, 4, "true") == 0;
}

// What the audit says of one variable: its last value, and whether each record starts from the
// value the one before it left (a record missing or written twice breaks that).
struct Chain {
  bool value;
  bool continuous = true;
};
Chain chainOf(const std::string& audit, const std::string& variable, bool start) {
  Chain c{start};
  const std::string key = "\t" + variable + "\t";
  for (size_t at = audit.find(key); at != std::string::npos; at = audit.find(key, at + 1)) {
    const size_t from = at + key.size();
    const bool old = audit.compare(from, 12, "Boolean True") == 0;
    const size_t tab = audit.find('\t', from);
    const bool now = audit.compare(tab + 1, 12, "Boolean True") == 0;
    if (old != c.value) c.continuous = false;
    c.value = now;
  }
  return c;
}

// Saves one flag at a time, so that the two flags step through a Gray code, until killed.
[[noreturn]] void saveForever(const std::string& root) {
  ControllerPanel panel(root);
  for (int n = 0;; ++n) {
    panel.toggle(n % 2 == 0 ? "Tastatur" : "SchlüsselSchalter1", n % 2 == 0 ? 1 : 2);
    panel.ok();
  }
}

TEST(ControllerKill, EveryRestartAgreesWithTheController) {
  ControllerProcess controller(kExampleMap, kSampleValues);
  ControllerFolder f(mapFor(controller.port()));
  std::mt19937 random(20270104);
  int undecided = 0;
  for (int k = 0; k < kills(); ++k) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) saveForever(f.folder.path());
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + random() % 400));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended on its own, status " << status;
    const std::string journal = readFile(f.folder / "Parameter/Variables.journal");
    undecided += journal.rfind("=intent ") > journal.rfind("=outcome ") ||
                 (journal.find("=intent ") != std::string::npos &&
                  journal.find("=outcome ") == std::string::npos);
    { ControllerPanel restart(f.folder.path()); }

    const auto [keyboard, keySwitch] = heldFlags(controller.port());
    const std::string ini = readFile(f.folder / "Parameter/Program.ini");
    EXPECT_EQ(iniFlag(ini, "Password1", "Keyboard"), keyboard) << "kill " << k;
    EXPECT_EQ(iniFlag(ini, "Password2", "Key1"), keySwitch) << "kill " << k;
    const std::string audit = f.audit();
    const Chain a = chainOf(audit, kKeyboard1, true), b = chainOf(audit, kKeySwitch2, true);
    ASSERT_TRUE(a.continuous && b.continuous) << "kill " << k << ": a record missing or twice";
    ASSERT_EQ(a.value, keyboard) << "kill " << k << ": the audit and the controller differ";
    ASSERT_EQ(b.value, keySwitch) << "kill " << k << ": the audit and the controller differ";
  }
  std::printf("\nController kill loop: %d kills, %d of them left an intent without its outcome\n",
              kills(), undecided);
}

}  // namespace
}  // namespace orlenta::proof
