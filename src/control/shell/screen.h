#pragma once
// The control's own surface events: start-up, show, resize and the frame.

#include <cstdint>

#include "base/variant.h"
#include "control/instance/instance.h"

namespace orlenta {

// The sections of the display configuration the show reads: [Machine1], [Machine2], ... with
// the footer keys in use, and [Footer] with their pictures; keys F1 to F10 in both.
inline constexpr const char* kMachineSectionPrefix = "Machine";
inline constexpr const char* kFooterSection = "Footer";

void UserControl_Initialize(Instance& in);
void UserControl_Show(Instance& in);
void UserControl_Resize(Instance& in);
// The raised frame of doubled lines from (x1, y1) to (x2, y2), in twips.
void Rahmen(Instance& in, Variant& x1, Variant& y1, Variant& x2, int16_t& y2);

}  // namespace orlenta
