/*
 * Stores what the control sets for each footer key and then calls keyChanged, so a derived footer
 * reads the new value when told. Setters and keyColour pass through checked first, and a failure
 * there leaves the key as it was.
 */
#include "model/footer_model.h"

#include "base/failure.h"

namespace orlenta::runtime {

FooterKey& FooterModel::checked(const char* operation, int key) {
  // The fault comes before the range check, so an armed one wins even for key 12.
  faults_.check(std::string("footer.") + operation, std::to_string(key));
  if (!isKey(key)) throw Failure(err::kSubscript, standardDescription(err::kSubscript), "Fußzeile");
  return keys[static_cast<size_t>(key)];
}

void FooterModel::setKeyEnabled(uint8_t key, bool enabled) {
  checked("enabled", key).enabled = enabled;
  keyChanged(key, "enabled");
}

void FooterModel::setKeyCode(uint8_t key, int16_t code) {
  checked("code", key).code = code;
  keyChanged(key, "code");
}

void FooterModel::setKeyColour(uint8_t key, int32_t colour) {
  checked("colour", key).colour = colour;
  keyChanged(key, "colour");
}

void FooterModel::setKeyPicture(uint8_t key, const std::string& fileName) {
  checked("picture", key).picture = fileName;
  keyChanged(key, "picture");
}

Variant FooterModel::keyColour(int16_t key) {
  return Variant(checked("readcolour", key).colour);
}

void FooterModel::resetKeys() {
  keys.fill(FooterKey{});
  // Slot 0 is reset but not announced; the eleven keys give 44 calls.
  for (int k = 1; k <= kKeys; ++k)
    for (const char* what : {"enabled", "code", "colour", "picture"}) keyChanged(k, what);
}

}  // namespace orlenta::runtime
