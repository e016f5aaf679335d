/*
 * Turns simulated touches into events and records what the control sets. A touch is dropped unless
 * the element's state permits it. Keys share one focus record, which the latest key to take focus
 * overwrites.
 */
#include "hosts/memory/memory_elements.h"

#include "base/failure.h"

namespace orlenta::memory {

namespace {

std::string pictureName(const PicturePtr& picture) {
  return picture ? picture->path() : "";
}

}  // namespace

void MemoryKey::takeFocus() {
  ++focusCount_;
  focused_ = id();
}

void MemoryKey::touch() {
  if (enabled() && visible()) raiseClick();
}

void MemoryKey::loseFocus() {
  // Another key may already have overwritten the shared id, which must then survive this key's
  // late loss.
  if (focused_ == id()) focused_.clear();
  raiseLostFocus();
}

std::string MemoryLabel::caption() const {
  return toText(property("Caption"));
}

void MemoryLabel::touch() {
  if (enabled() && visible()) raiseClick();
}

void MemoryImage::setPicture(PicturePtr p) {
  // Checked before the assignment, so a failure thrown here leaves the old picture recorded.
  check("put", "Picture");
  picture = pictureName(p);
}

void MemoryInputLine::keyInput(int16_t code) {
  InputLineControl::keyInput(code);
  keys.push_back(code);
}

void MemoryInputLine::reset() {
  MemoryElement::reset();
  resetLine();
  keys.clear();
}

void MemoryFooter::reset() {
  MemoryElement::reset();
  resetKeys();
}

void MemoryFooter::touch(int16_t key) {
  // The number is tested before the lookup; this-> is needed because the parameter hides the
  // method.
  if (isKey(key) && this->key(key).enabled) raiseTasteClick(key);
}

void MemoryFooter::raiseTasteClick(int16_t key) {
  if (tasteClick_) tasteClick_(key);
}

Variant MemoryLanguage::text(const std::string& key) {
  faults_.check("text", key);
  return Variant(texts.shown(key));
}

void MemorySurface::repaint() {
  // Persistent figures stay in drawing order.
  std::erase_if(figures, [](const Figure& f) { return !f.persistent; });
}

}  // namespace orlenta::memory
