#pragma once
// Resolution, scale factors and placement of screen elements, computed in single precision.
// The values live in the process-wide context; each routine reports its own failures under
// its own name and goes on with its next step.

#include <cstdint>
#include <string>

#include "control/support/context.h"
#include "platform/dispatch.h"

namespace orlenta {

// The component's file name without path and extension ("Orlenta"); empty when unknown.
std::string HoleOCXNamen(Context& ctx);

// Sets the resolution values from "parameter<.aufloesung>", the screen and
// "Ch-1.param_client<.arabisch>".
void HoleAufloesung(Context& ctx, int16_t BasisAufloesung);

// Places one element; a value of 0 keeps the current value, scaled to the resolution.
void PosObjekt(Context& ctx, Dispatch& Objekt, float Hoehe, float Links, float Oben, float Breite,
               int16_t SchriftAnpassen, int16_t MinSchrift, int16_t BasisAufloesung,
               int16_t BasisTwipsX, int16_t BasisTwipsY, int16_t OhneSpiegelung);

// A distance in twips brought down onto whole pixels; 0 when it cannot be computed.
int16_t KorrekturTwipPix(Context& ctx, float Distanz, int16_t Waagerecht, int16_t BasisTwipsX,
                         int16_t BasisTwipsY);

}  // namespace orlenta
