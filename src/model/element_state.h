#pragma once
// The properties a hosted element answers to by name, created from its design: "Left", "Top",
// "Width", "Height" (lines "X1", "Y1", "X2", "Y2"), "Enabled", "Visible", and where the design
// gives them "Caption", "Text", "Alignment", "FontClass" and "Font" with "Size", "Name" and
// "Bold". A host's element keeps them here and shows what changed.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "control/layout/design_layout.h"
#include "model/faults.h"
#include "platform/dispatch.h"

namespace orlenta::runtime {

class ElementState;

class FontState : public Dispatch {
 public:
  explicit FontState(ElementState& owner) : owner_(owner) {}
  std::string className() const override { return "StdFont"; }
  Variant get(std::string_view member) override;
  void put(std::string_view member, const Variant& value) override;
  std::map<std::string, Variant, std::less<>> properties;

 private:
  ElementState& owner_;
};

class ElementState : public virtual Dispatch {
 public:
  ElementState(Faults& faults, const design::Element& design);
  std::string className() const override { return className_; }
  // Fault operations "get" and "put", argument "Name(i).Member". A member the element does
  // not have fails with 438.
  Variant get(std::string_view member) override;
  void put(std::string_view member, const Variant& value) override;

  const design::Element& design() const { return design_; }
  // "Kopf(1)", or "Header" for a single element.
  const std::string& id() const { return id_; }
  // A property as it stands now (Empty when the element has none), without faults.
  Variant property(std::string_view member) const;
  float number(std::string_view member) const;
  bool flag(std::string_view member) const;
  // Sets a property without faults, as the host's own members do; tells `changed`.
  void store(std::string_view member, const Variant& value);
  FontState* font() const { return font_.get(); }
  // The picture the element shows (its full path), "" for none; nullopt if it has none.
  virtual std::optional<std::string> pictureShown() const { return std::nullopt; }
  // Back to the properties of the design, as an element the container has just created;
  // tells `changed` of every one. A host's element resets what it keeps besides.
  virtual void reset();

  // Told the member that changed ("Font" for any font property).
  std::function<void(std::string_view member)> changed;

  // Checks the faults of a member of the element: "put", "Picture" checks "Kopf(1).Picture".
  void check(const std::string& operation, std::string_view member) const;
  // How an event of the element reaches the control: at once here; a host may add the step
  // that follows every event.
  virtual void deliver(const std::function<void()>& event) { event(); }

 protected:
  Faults& faults_;

 private:
  friend class FontState;
  void notify(std::string_view member);
  void fromDesign();

  const design::Element& design_;
  std::string id_;
  std::string className_;
  std::map<std::string, Variant, std::less<>> properties_;
  std::shared_ptr<FontState> font_;
};

}  // namespace orlenta::runtime
