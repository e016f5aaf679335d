#pragma once
// The check that TimeoutMs bounds a whole request, for each way to the controller: an answer
// that comes a byte at a time ends at the timeout, however long its bytes would take.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/controller_panel.h"

namespace orlenta::proof {

// A start and show against a controller that drips its answers a byte every 0.4 s, with
// TimeoutMs=500 in `map`: they end at the request's timeout (generous for a loaded machine,
// yet far below the answer's 20 s of bytes), offline, and the report names where it waited.
inline void expectADripEndsAtTheTimeout(const std::string& map, const std::string& controller) {
  ControllerFolder f(map);
  ControllerPanel panel(f.folder.path(), false);
  const auto begin = SteadyClock::now();
  panel.start();
  panel.show();
  const auto took = SteadyClock::now() - begin;
  EXPECT_LT(took, std::chrono::milliseconds(5 * 500))
      << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_TRUE(panel.rt.controllerOffline());
  EXPECT_NE(f.errorLog().find("no answer from unit 1 at " + controller + " within 500 ms"),
            std::string::npos)
      << f.errorLog();
}

}  // namespace orlenta::proof
