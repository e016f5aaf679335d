// Parses arbitrary bytes as a session script. A script that parses runs against the headless
// driver on the sample panel: every dump line must be one JSON object, the exit status one of
// the three, and a malformed script must name a line of the text and run nothing.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/tests/test_folders.h"
#include "runtime/files/folder_links.h"
#include "script/memory_driver.h"
#include "script/runner.h"
#include "script/script.h"

namespace {

using namespace orlenta::script;
namespace disk_test = orlenta::disk_test;
namespace runtime = orlenta::runtime;

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "script_fuzz: %s\n", why);
  std::abort();
}

// Long scripts only repeat what short ones do; running them would slow the search.
constexpr size_t kMaxStepsRun = 64;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParsedScript parsed = parseScript(text);
  if (parsed.error) {
    if (!parsed.steps.empty()) fail("a malformed script kept steps");
    const long lines = std::count(text.begin(), text.end(), '\n') + 1;
    if (parsed.error->line < 0 || parsed.error->line > lines) fail("error line outside the text");
    return 0;
  }
  if (parsed.steps.size() > kMaxStepsRun) return 0;

  // Every input on a fresh copy: the host writes the folder as the panel does.
  disk_test::TempFolder folder;
  if (runtime::copyPanelFolder(ORLENTA_SAMPLE_PANEL, folder.path())) fail("sample panel missing");
  MemoryDriver driver(folder.path());
  std::ostringstream out, err;
  const int status = runSteps(parsed, driver, out, err);
  if (status != kAllHeld && status != kExpectationFailed && status != kUnusable)
    fail("unknown exit status");
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    const auto json = nlohmann::json::parse(line, nullptr, false);
    if (json.is_discarded() || !json.is_object()) fail("a dump line is not one JSON object");
  }
  return 0;
}
