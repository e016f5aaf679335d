/*
 * Gives the settings entry points empty bodies; by-reference arguments stay unchanged and picture
 * names come back empty.
 */
#include "settings/settings.h"

namespace orlenta {
void WerteLesen(Instance&) {}
void WerteSchreiben(Instance&) {}
void FußzeileFreigabe(Instance&, int16_t&) {}
std::string tastaturBild(const Instance&, int16_t) { return {}; }
std::string schluesselBild(const Instance&, int16_t) { return {}; }
}  // namespace orlenta
