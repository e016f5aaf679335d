/*
 * Both functions do nothing and leave their arguments as given.
 */
#include "shell/screen.h"

namespace orlenta {
void UserControl_Resize(Instance&) {}
void Rahmen(Instance&, Variant&, Variant&, Variant&, int16_t&) {}
}  // namespace orlenta
