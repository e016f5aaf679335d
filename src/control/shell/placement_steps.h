#pragma once
// The parts of start-up that lay the screen out: the fixed elements and the grid of the five
// level columns. Each action is one step of the caller's procedure.

#include <cstdint>

#include "control/instance/instance.h"
#include "control/layout/design_layout.h"
#include "control/support/procedure.h"
#include "platform/dispatch.h"

namespace orlenta::startup {

// The screen is designed for 1280 x 1024 pixels at 15 twips per pixel.
inline constexpr int16_t kDesignResolution = 1280;
using design::kTwipsPerPixel;

// PosObjekt with the design constants; a font is scaled when `scaleFont` is True.
void pos(Context& ctx, Dispatch& object, float height, float left, float top, float width,
         int16_t scaleFont, int16_t minFontSize);

// Header, title, lock picture, input line and footer, and the input line's text size.
void placeFixedElements(Instance& in, Procedure& p);

// Headings, keys, password fields, row labels and lines, all following Kopf(1).
void placeGrid(Instance& in, Procedure& p, int16_t ZeilenAbstand, int16_t SpaltenAbstand);

}  // namespace orlenta::startup
