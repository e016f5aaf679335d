#include "shell/screen.h"

namespace orlenta {
void UserControl_Initialize(Instance&) {}
}  // namespace orlenta
