#include "shell/screen.h"

namespace orlenta {
void UserControl_Show(Instance&) {}
}  // namespace orlenta
