#include "memory/memory_elements.h"

#include "base/failure.h"

namespace orlenta::memory {

namespace {

std::string pictureName(const PicturePtr& picture) {
  return picture ? picture->path() : "";
}

}  // namespace

void MemoryKey::setEnabled(bool enabled) {
  putEnabled(enabled);
}

void MemoryKey::setPicture(PicturePtr p) {
  check("put", "Picture");
  picture = pictureName(p);
}

void MemoryKey::setFocus() {
  check("call", "SetFocus");
  ++focusCount_;
  focused_ = id();
}

void MemoryKey::touch() {
  if (enabled() && visible()) raiseClick();
}

void MemoryKey::raiseClick() {
  if (click_) click_();
}

void MemoryKey::keyDown(int16_t keyCode, int16_t shift) {
  if (keyDown_) keyDown_(keyCode, shift);
}

void MemoryKey::keyPress(int16_t keyAscii) {
  if (keyPress_) keyPress_(keyAscii);
}

void MemoryKey::loseFocus() {
  if (focused_ == id()) focused_.clear();
  if (lostFocus_) lostFocus_();
}

void MemoryLabel::setEnabled(bool enabled) {
  putEnabled(enabled);
}

void MemoryLabel::setCaption(const std::string& caption) {
  check("put", "Caption");
  store("Caption", caption);
}

std::string MemoryLabel::caption() const {
  return toText(property("Caption"));
}

void MemoryLabel::touch() {
  if (enabled() && visible()) raiseClick();
}

void MemoryLabel::raiseClick() {
  if (click_) click_();
}

void MemoryImage::setPicture(PicturePtr p) {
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
  if (isKey(key) && this->key(key).enabled) raiseTasteClick(key);
}

void MemoryFooter::raiseTasteClick(int16_t key) {
  if (tasteClick_) tasteClick_(key);
}

Variant MemoryLanguage::text(const std::string& key) {
  faults_.check("text", key);
  auto it = texts.find(key);
  return Variant(it == texts.end() ? key : it->second);
}

void MemorySurface::repaint() {
  std::erase_if(figures, [](const Figure& f) { return !f.persistent; });
}

}  // namespace orlenta::memory
