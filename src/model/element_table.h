#pragma once
// The elements a host creates on the control's surface from the design layout, one per
// design element, found by name and index, and the table of them the control addresses.
// Every host makes them through this one table; it only says how to make each kind.

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "control/layout/design_layout.h"
#include "platform/hosted_elements.h"

namespace orlenta::runtime {

// "Kopf(1)", or "Header" for a single element.
std::string elementId(std::string_view name, int index);

// The hosted-element table from the elements by name and index (nullptr for none); each
// entry is the element's role interface.
HostedElements hostedElements(const std::function<Dispatch*(const char* name, int index)>& find);

// How a host makes each kind of element; a kind without a maker of its own is made by `plain`.
template <class Element>
struct ElementMakers {
  using Maker = std::function<std::unique_ptr<Element>(const design::Element&)>;
  Maker key, label, image, inputLine, footer, header, text, line, varInput, languageSelector;
  Maker plain;

  const Maker& of(design::Kind kind) const {
    const Maker* maker = &plain;
    switch (kind) {
      case design::Kind::RuntimeKey:
        maker = &key;
        break;
      case design::Kind::Label:
        maker = &label;
        break;
      case design::Kind::Image:
        maker = &image;
        break;
      case design::Kind::InputLine:
        maker = &inputLine;
        break;
      case design::Kind::Footer:
        maker = &footer;
        break;
      case design::Kind::Header:
        maker = &header;
        break;
      case design::Kind::RuntimeText:
        maker = &text;
        break;
      case design::Kind::Line:
        maker = &line;
        break;
      case design::Kind::VarInput:
        maker = &varInput;
        break;
      case design::Kind::LanguageSelector:
        maker = &languageSelector;
        break;
    }
    return *maker ? *maker : plain;
  }
};

template <class Element>
class ElementTable {
 public:
  // Every element of the design layout, in its order.
  explicit ElementTable(const ElementMakers<Element>& makers) {
    for (const design::Element& d : design::elements())
      elements_[elementId(d.name, d.index)] = makers.of(d.kind)(d);
  }

  // nullptr for an element the design does not have.
  Element* find(std::string_view name, int index = design::kNoIndex) const {
    auto it = elements_.find(elementId(name, index));
    return it == elements_.end() ? nullptr : it->second.get();
  }
  // Throws std::out_of_range for an element the design does not have.
  Element& at(std::string_view name, int index = design::kNoIndex) const {
    if (Element* e = find(name, index)) return *e;
    throw std::out_of_range("no element " + elementId(name, index));
  }

  HostedElements hosted() const {
    return hostedElements(
        [this](const char* name, int index) -> Dispatch* { return find(name, index); });
  }

  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }

 private:
  std::map<std::string, std::unique_ptr<Element>, std::less<>> elements_;
};

}  // namespace orlenta::runtime
