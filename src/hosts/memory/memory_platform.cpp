/*
 * Builds the in-memory platform around one Faults object, which the services and each site made by
 * createSite share, so a fault set there reaches them all. A site creates its elements through the
 * makers and then looks up four of them by name for direct use.
 */
#include "hosts/memory/memory_platform.h"

namespace orlenta::memory {

namespace {

// Keys count how often the focus went to one of them, and which one has it.
runtime::ElementMakers<MemoryElement> makers(Faults& faults, int& focusCount,
                                             std::string& focused) {
  auto make = [&faults]<class E>() {
    return [&faults](const design::Element& d) { return std::make_unique<E>(faults, d); };
  };
  runtime::ElementMakers<MemoryElement> m;
  // Keys need the site's two focus members besides the faults, so they get a maker of their own.
  // They keep references to them, which is why elements_ is declared after both and destroyed
  // before them.
  m.key = [&faults, &focusCount, &focused](const design::Element& d) {
    return std::make_unique<MemoryKey>(faults, d, focusCount, focused);
  };
  m.label = make.template operator()<MemoryLabel>();
  m.image = make.template operator()<MemoryImage>();
  m.inputLine = make.template operator()<MemoryInputLine>();
  m.footer = make.template operator()<MemoryFooter>();
  m.languageSelector = make.template operator()<MemoryLanguage>();
  m.plain = make.template operator()<MemoryElement>();
  return m;
}

}  // namespace

MemorySite::MemorySite(Faults& faults)
    : surface(faults), elements_(makers(faults, focusCount, focused)) {
  input = dynamic_cast<MemoryInputLine*>(&element("EingabeZeile"));
  footer = dynamic_cast<MemoryFooter*>(&element("Fußzeile"));
  language = dynamic_cast<MemoryLanguage*>(&element("VWLanguage"));
  image = dynamic_cast<MemoryImage*>(&element("BeschImage"));
}

MemoryElement& MemorySite::element(const std::string& name, int index) {
  return elements_.at(name, index);
}

MemoryKey& MemorySite::key(const std::string& name, int index) {
  // A name that belongs to another class of element throws std::bad_cast here, while the pointer
  // casts in the constructor give null.
  return dynamic_cast<MemoryKey&>(element(name, index));
}

MemoryLabel& MemorySite::label(const std::string& name, int index) {
  return dynamic_cast<MemoryLabel&>(element(name, index));
}

void MemorySite::reset() {
  // Elements are reset in place, so pointers such as input and footer stay valid.
  for (const auto& [id, e] : elements_) e->reset();
  surface.resetSurface();
  surface.figures.clear();
  focused.clear();
  focusCount = 0;
}

ContainerSite MemorySite::container() {
  return {&surface, elements_.hosted()};
}

MemoryPlatform::MemoryPlatform()
    : variables(std::make_shared<MemoryVariables>(faults)),
      panel(std::make_shared<MemoryPanelServices>(faults)),
      objects(faults, variables, panel),
      screen(faults),
      component(faults),
      messages(faults),
      pictures(faults),
      files(faults) {
  faults.recording = true;
}

Platform MemoryPlatform::platform() {
  return Platform{&objects, &screen, &component, &messages, &pictures, &files};
}

}  // namespace orlenta::memory
