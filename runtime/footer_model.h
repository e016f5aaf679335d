#pragma once
// The maker's footer without any toolkit: what it keeps for each of its eleven keys until the
// control sets it again, with the checks every host's footer makes. Hosts show the keys and
// are told which one changed.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/faults.h"
#include "support/variant.h"

namespace orlenta::runtime {

struct FooterKey {
  bool enabled = false;
  int16_t code = 0;
  int32_t colour = 0xC0C0C0;
  std::string picture;  // the file name as the control gave it
};

class FooterModel {
 public:
  // The footer's keys are numbered 1 to kKeys.
  static constexpr int kKeys = 11;
  static bool isKey(int key) { return key >= 1 && key <= kKeys; }

  explicit FooterModel(Faults& faults) : faults_(faults) {}

  // Fault operations "footer.enabled", "footer.code", "footer.colour", "footer.picture",
  // "footer.readcolour", argument the key number. A key outside 1 to 11 fails with 9.
  void setEnabled(int key, bool enabled);
  void setCode(int key, int16_t code);
  void setColour(int key, int32_t colour);
  void setPicture(int key, const std::string& fileName);
  Variant colour(int key);

  // Key 1 to 11, without faults.
  const FooterKey& key(int key) const { return keys.at(static_cast<size_t>(key)); }
  // Every key as a footer that was just created: disabled, grey, no code, no picture.
  void reset();

  // Told the key that changed and what of it: "enabled", "code", "colour", "picture".
  std::function<void(int key, const char* what)> changed;

 private:
  FooterKey& checked(const char* operation, int key);
  void notify(int key, const char* what);

  Faults& faults_;

 public:
  // 1 to 11; 0 unused. Tests may set a key's state directly, as the footer keeps it.
  std::array<FooterKey, kKeys + 1> keys{};
};

}  // namespace orlenta::runtime
