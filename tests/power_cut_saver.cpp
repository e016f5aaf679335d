// power_cut_saver MODE FOLDER: the panel's runtime and session on a panel folder, with the
// in-memory screen, for the power-cut loop (power_cut_loop_test.cpp), which runs it with the
// power-cut shim preloaded.
//
//   save     starts and shows the control, then saves step after step (save_agreement.h) until
//            it is killed: "started" on standard output once the screen is shown, then "saved"
//            for every save whose commit came back; every seventh save is followed by a fold
//            of the journal into the variable file
//   restart  the start of a panel after the power came back: the runtime made and ended
//
// A failure goes to standard error with exit status 1.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "tests/save_agreement.h"

namespace {

using namespace orlenta;

void say(const char* line) {
  std::fputs(line, stdout);
  std::fflush(stdout);
}

[[noreturn]] void saveForever(const std::string& folder) {
  proof::DiskPanel panel(folder);
  say("started\n");
  const auto settled = [&] { return panel.rt.settle(std::chrono::seconds(30)); };
  for (int n = 0;; ++n) {
    proof::agreement::stepAndSave(panel);
    if (settled() && panel.rt.lastSaveSucceeded()) say("saved\n");
    // Every seventh save the journal is folded into the variable file, so that the power goes
    // in folds too.
    if (n % 7 == 6 && panel.rt.foldNow()) settled();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "save") != 0 && std::strcmp(argv[1], "restart") != 0)) {
    std::fprintf(stderr, "usage: power_cut_saver save|restart FOLDER\n");
    return 2;
  }
  // A child the test forgot still ends.
  alarm(120);
  try {
    if (std::strcmp(argv[1], "save") == 0) saveForever(argv[2]);
    { runtime::PanelRuntime restart(argv[2]); }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "power_cut_saver %s: %s\n", argv[1], e.what());
    return 1;
  }
}
