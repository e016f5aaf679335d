#pragma once
// The control on a panel folder's runtime, saving to disk as the Qt host does, with the screen,
// message boxes and pictures of the in-memory platform: for the tests and benchmarks of what
// reaches the disk.

#include <memory>
#include <string>

#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"
#include "session/panel_runtime.h"

namespace orlenta::proof {

// The folder's runtime services with the in-memory screen, component, messages and pictures.
inline Platform diskPlatform(runtime::PanelRuntime& rt, memory::MemoryPlatform& mp) {
  Platform p = rt.platform();
  p.screen = &mp.screen;
  p.component = &mp.component;
  p.messages = &mp.messages;
  p.pictures = &mp.pictures;
  return p;
}

struct DiskPanel {
  // Starts and shows the control on the folder, which must hold its variable file.
  explicit DiskPanel(const std::string& root) : rt(root), ctx(diskPlatform(rt, mp)) {
    rt.objects.errorStream = nullptr;
    rt.attach(&ctx);
    site = mp.createSite();
    control = std::make_unique<Orlenta>(ctx, site->container());
    control->Initialize();
    control->Show();
  }

  memory::MemoryPlatform mp;
  runtime::PanelRuntime rt;
  Context ctx;
  std::unique_ptr<memory::MemorySite> site;
  std::unique_ptr<Orlenta> control;
};

}  // namespace orlenta::proof
