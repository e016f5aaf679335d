// An application without Qt on the core alone, built with pkg-config: sets the level the
// screen starts with on a panel folder and reads it back.
#include <orlenta/panel.h>
#include <orlenta/version.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  orlenta::Panel panel(argv[1]);
  if (!panel.isValid()) {
    std::fprintf(stderr, "core-probe: %s\n", panel.errorString().c_str());
    return 2;
  }
  if (!panel.setLevel(2)) return 1;
  std::printf("core-probe: %s, level %d\n", ORLENTA_VERSION_STRING, panel.level());
  return 0;
}
