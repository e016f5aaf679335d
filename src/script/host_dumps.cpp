/*
 * Copies the live state of elements and footer keys into plain dump structures, so what a dump
 * shows no longer depends on the model once it is taken.
 */
#include "script/host_dumps.h"

#include "script/script_driver.h"

namespace orlenta::script {

ElementInspection inspectElement(const runtime::ElementState& e, std::optional<int> index,
                                 const ShownPicture& shownPicture) {
  ElementInspection in;
  in.name = std::string(e.design().name);
  in.index = index;
  in.line = e.design().kind == design::Kind::Line;
  // A line has other geometry members than the rest; the values keep the order of this list, so
  // position m means the same member in both.
  const auto& members = geometryMembers(in.line);
  for (size_t m = 0; m < members.size(); ++m) in.geometry[m] = e.property(members[m]);
  in.enabled = e.flag("Enabled");
  in.visible = e.flag("Visible");
  // An Empty property leaves the field as it was, which keeps "has no caption" apart from a
  // caption with no text.
  if (const Variant v = e.property("Caption"); !v.isEmpty()) in.caption = dumpedText(v);
  if (const Variant v = e.property("Text"); !v.isEmpty()) in.text = dumpedText(v);
  if (const auto picture = e.pictureShown()) in.picture = shownPicture(*picture);
  if (const auto* font = e.font()) {
    auto it = font->properties.find("Size");
    if (it != font->properties.end()) in.fontSize = it->second;
  }
  if (e.design().kind == design::Kind::RuntimeText)
    in.fontClass = dumpedText(e.property("FontClass"));
  if (const Variant v = e.property("Alignment"); !v.isEmpty()) in.alignment = v;
  return in;
}

FooterInspection inspectFooter(const runtime::FooterModel& footer) {
  FooterInspection in;
  // Keys count from 1, so key 1 lands at position 0 of the list and carries its number along.
  for (int k = 1; k <= runtime::FooterModel::kKeys; ++k) {
    const runtime::FooterKey& key = footer.key(k);
    in.keys.push_back({k, key.enabled, key.code, key.colour, key.picture});
  }
  return in;
}

}  // namespace orlenta::script
