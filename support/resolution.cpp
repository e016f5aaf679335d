/*
 * Four functions that ignore their arguments and do nothing: the name comes back empty, the
 * correction is 0, no object is moved.
 */
#include "support/resolution.h"

namespace orlenta {
std::string HoleOCXNamen(Context&) { return {}; }
void HoleAufloesung(Context&, int16_t) {}
void PosObjekt(Context&, Dispatch&, float, float, float, float, int16_t, int16_t, int16_t, int16_t,
               int16_t, int16_t) {}
int16_t KorrekturTwipPix(Context&, float, int16_t, int16_t, int16_t) { return 0; }
}  // namespace orlenta
