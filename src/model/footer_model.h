#pragma once
// The maker's footer without any toolkit: what it keeps for each of its eleven keys until the
// control sets it again, with the checks every host's footer makes. A host's footer element
// derives from it, shows the keys it is told changed and raises TasteClick.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "model/faults.h"
#include "platform/elements.h"

namespace orlenta::runtime {

struct FooterKey {
  bool enabled = false;
  int16_t code = 0;
  int32_t colour = 0xC0C0C0;
  std::string picture;  // the file name as the control gave it
};

class FooterModel : public Footer {
 public:
  // The footer's keys are numbered 1 to kKeys.
  static constexpr int kKeys = 11;
  static bool isKey(int key) { return key >= 1 && key <= kKeys; }

  explicit FooterModel(Faults& faults) : faults_(faults) {}

  // Fault operations "footer.enabled", "footer.code", "footer.colour", "footer.picture",
  // "footer.readcolour", argument the key number. A key outside 1 to 11 fails with 9.
  void setKeyEnabled(uint8_t key, bool enabled) override;
  void setKeyCode(uint8_t key, int16_t code) override;
  void setKeyColour(uint8_t key, int32_t colour) override;
  void setKeyPicture(uint8_t key, const std::string& fileName) override;
  Variant keyColour(int16_t key) override;
  void onTasteClick(std::function<void(int16_t&)> h) override { tasteClick_ = std::move(h); }

  // Key 1 to 11, without faults.
  const FooterKey& key(int key) const { return keys.at(static_cast<size_t>(key)); }
  // Every key as on a footer just created: disabled, grey, no code, no picture.
  void resetKeys();

  // 1 to 11; 0 unused. Tests may set a key's state directly, as the footer keeps it.
  std::array<FooterKey, kKeys + 1> keys{};

 protected:
  // A key changed: "enabled", "code", "colour" or "picture".
  virtual void keyChanged(int /*key*/, std::string_view /*what*/) {}
  std::function<void(int16_t&)> tasteClick_;

 private:
  FooterKey& checked(const char* operation, int key);
  Faults& faults_;
};

}  // namespace orlenta::runtime
