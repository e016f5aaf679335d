#pragma once
// The control on a panel folder's runtime in the hosts' session, saving to disk as they do, with
// the screen, message boxes, pictures and elements of the in-memory platform: for the tests and
// benchmarks of what reaches the disk.

#include <memory>
#include <string>

#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"
#include "session/panel_runtime.h"
#include "session/panel_session.h"

namespace orlenta::proof {

// The in-memory screen, component, messages and pictures, as a host gives them.
inline session::HostParts memoryParts(memory::MemoryPlatform& mp) {
  return {&mp.screen, &mp.component, &mp.messages, &mp.pictures};
}

struct DiskPanel {
  // Starts and shows the control on the folder, which must hold its variable file; `own`: an
  // application's own process variables.
  explicit DiskPanel(const std::string& root, std::shared_ptr<ProcessVariables> own = nullptr)
      : rt(root, stderr, std::move(own)), session(rt, memoryParts(mp)) {
    rt.objects.errorStream = nullptr;
    site = mp.createSite();
    session.start(site->container());
    session.show();
    control = session.control();
  }

  memory::MemoryPlatform mp;
  runtime::PanelRuntime rt;
  // The elements outlive the control, which the session holds.
  std::unique_ptr<memory::MemorySite> site;
  session::PanelSession session;
  Orlenta* control = nullptr;
};

}  // namespace orlenta::proof
