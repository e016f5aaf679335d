#include "control/settings/settings.h"

namespace orlenta {

std::string keyboardPicture(const Instance& in, int16_t flag) {
  return in.s.BildPfad + (flag != 0 ? "Key_" : "SoftKey_") + in.ctx.resolution.AufloesungText +
         ".gif";
}

// The empty picture is one of the panel's standard files, not of the key-picture folder.
std::string keySwitchPicture(const Instance& in, int16_t flag) {
  const std::string& aufloesung = in.ctx.resolution.AufloesungText;
  if (flag != 0) return in.s.BildPfad + "Schloss_" + aufloesung + ".gif";
  return "standard\\empty_" + aufloesung + ".gif";
}

std::string exitPicture(const Instance& in) {
  return "Standard\\F_Exit_" + in.ctx.resolution.AufloesungText + ".gif";
}

}  // namespace orlenta
