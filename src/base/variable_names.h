#pragma once
// The names of every process variable the control reads or writes.

#include <cstdint>
#include <string>
#include <vector>

namespace orlenta::vars {

inline const std::string kOcxName = "Ch-1.intern<.ocxname>";
inline const std::string kAktuelleMaschine = "Ch-1.intern<.aktuelle_maschine>";
inline const std::string kPasswortStufe = "Ch-1.intern<.passwort>";
inline const std::string kAufloesung = "parameter<.aufloesung>";
inline const std::string kArabisch = "Ch-1.param_client<.arabisch>";
inline const std::string kHintergrundgrafik = "Ch-1.param_client<.hintergrundgrafik>";

// The five variables of level i, in the order they are read and written.
inline std::string passwort(int16_t i) {
  return "parameter<.pass_" + std::to_string(i) + ">";
}
inline std::string tastatur(int16_t i) {
  return "parameter<.pass_" + std::to_string(i) + "_tast>";
}
inline std::string schluessel(int16_t i, int k) {
  return "parameter<.pass_" + std::to_string(i) + "_schl_" + std::to_string(k) + ">";
}

// The twenty settings of the five levels, level by level in the order above.
inline std::vector<std::string> settings() {
  std::vector<std::string> names;
  for (int16_t i = 1; i <= 5; ++i) {
    names.push_back(passwort(i));
    names.push_back(tastatur(i));
    for (int k = 1; k <= 3; ++k) names.push_back(schluessel(i, k));
  }
  return names;
}

}  // namespace orlenta::vars
