/*
 * Keeps an element's properties in a map filled from its design, and tells the host through
 * `changed` after a value is written. The control's get and put run through the fault check first;
 * property, number, flag and store bypass it for the host's own use. A font is an object of its
 * own that reports back to its element, so a change of its size arrives as a change of "Font".
 */
#include "model/element_state.h"

#include "base/failure.h"
#include "model/element_table.h"

namespace orlenta::runtime {

Variant FontState::get(std::string_view member) {
  auto it = properties.find(member);
  if (it == properties.end()) throw failure(err::kNoSuchMember);
  return it->second;
}

void FontState::put(std::string_view member, const Variant& value) {
  auto it = properties.find(member);
  if (it == properties.end()) throw failure(err::kNoSuchMember);
  it->second = value;
  owner_.notify("Font");
}

// The design is held by reference and must outlive the element. Nothing is notified here, as
// `changed` is not yet set.
ElementState::ElementState(Faults& faults, const design::Element& d)
    : faults_(faults),
      design_(d),
      id_(elementId(d.name, d.index)),
      className_(design::className(d.kind)) {
  fromDesign();
}

void ElementState::reset() {
  fromDesign();
  // Notified only once the whole map is back to the design, so a handler never sees a mix of old
  // and new values. A handler must not call reset itself, which would replace the map being
  // walked.
  for (const auto& [member, value] : properties_) notify(member);
}

void ElementState::fromDesign() {
  const design::Element& d = design_;
  font_.reset();
  if (d.kind == design::Kind::Line) {
    // X2 and Y2 take the design's width and height unchanged, with left and top not added. A line
    // has no "Enabled", so get and put of it fail.
    properties_ = {{"X1", d.left},
                   {"Y1", d.top},
                   {"X2", d.width},
                   {"Y2", d.height},
                   {"Visible", Variant::boolean(d.visible)}};
    return;
  }
  properties_ = {{"Left", d.left},
                 {"Top", d.top},
                 {"Width", d.width},
                 {"Height", d.height},
                 {"Enabled", Variant::boolean(true)},
                 {"Visible", Variant::boolean(d.visible)}};
  if (d.kind == design::Kind::Label) properties_["Caption"] = std::string(d.text);
  if (d.kind == design::Kind::Label || d.kind == design::Kind::RuntimeText)
    properties_["Alignment"] = static_cast<int16_t>(d.alignment);
  if (d.kind == design::Kind::RuntimeText) {
    properties_["Text"] = std::string(d.text);
    properties_["FontClass"] = std::string();
  }
  if (d.font.size > 0) {
    // A reset makes a new font object, so a pointer from font() must be fetched again afterwards.
    font_ = std::make_shared<FontState>(*this);
    font_->properties = {{"Name", std::string(d.font.name)},
                         {"Size", d.font.size},
                         {"Bold", Variant::boolean(d.font.bold)}};
    // The property and font_ share one object: a size put through "Font" is what font() shows.
    properties_["Font"] = Variant(std::static_pointer_cast<Dispatch>(font_));
  }
}

void ElementState::check(const std::string& operation, std::string_view member) const {
  faults_.check(operation, id_ + "." + std::string(member));
}

Variant ElementState::get(std::string_view member) {
  check("get", member);
  auto it = properties_.find(member);
  if (it == properties_.end()) throw failure(err::kNoSuchMember);
  return it->second;
}

void ElementState::put(std::string_view member, const Variant& value) {
  check("put", member);
  auto it = properties_.find(member);
  // "Font" can be read but not replaced, or font_ and the property would point to different
  // objects.
  if (it == properties_.end() || member == "Font") throw failure(err::kNoSuchMember);
  it->second = value;
  notify(member);
}

Variant ElementState::property(std::string_view member) const {
  auto it = properties_.find(member);
  return it == properties_.end() ? Variant() : it->second;
}

float ElementState::number(std::string_view member) const {
  try {
    return toSingle(property(member));
  } catch (const Failure&) {
    return 0;
  }
}

bool ElementState::flag(std::string_view member) const {
  const Variant v = property(member);
  try {
    // A missing property counts as true: flag("Enabled") on a line gives true.
    return v.isEmpty() || toBoolean(v) != 0;
  } catch (const Failure&) {
    return true;
  }
}

void ElementState::store(std::string_view member, const Variant& value) {
  // Unlike put, this adds a member the element lacks, and get and put answer to it from then on.
  properties_[std::string(member)] = value;
  notify(member);
}

void ElementState::notify(std::string_view member) {
  if (changed) changed(member);
}

}  // namespace orlenta::runtime
