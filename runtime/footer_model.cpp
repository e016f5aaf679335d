/*
 * Guards the state of the footer keys. A write or a colour read passes checked() first, and a
 * setter then stores its field and calls notify(), so a listener that reads the model back sees
 * the new value.
 */
#include "runtime/footer_model.h"

#include "support/failure.h"

namespace orlenta::runtime {

FooterKey& FooterModel::checked(const char* operation, int key) {
  // The fault check comes first, so an armed fault wins even for a key number out of range.
  faults_.check(std::string("footer.") + operation, std::to_string(key));
  if (!isKey(key)) throw Failure(err::kSubscript, standardDescription(err::kSubscript), "Fußzeile");
  return keys[static_cast<size_t>(key)];
}

void FooterModel::notify(int key, const char* what) {
  if (changed) changed(key, what);
}

void FooterModel::setEnabled(int key, bool enabled) {
  checked("enabled", key).enabled = enabled;
  notify(key, "enabled");
}

void FooterModel::setCode(int key, int16_t code) {
  checked("code", key).code = code;
  notify(key, "code");
}

void FooterModel::setColour(int key, int32_t colour) {
  checked("colour", key).colour = colour;
  notify(key, "colour");
}

void FooterModel::setPicture(int key, const std::string& fileName) {
  checked("picture", key).picture = fileName;
  notify(key, "picture");
}

Variant FooterModel::colour(int key) {
  return Variant(checked("readcolour", key).colour);
}

// Announces 44 changes, four for each of 11 keys, even where nothing differed.
void FooterModel::reset() {
  keys.fill(FooterKey{});
  for (int k = 1; k <= kKeys; ++k)
    for (const char* what : {"enabled", "code", "colour", "picture"}) notify(k, what);
}

}  // namespace orlenta::runtime
