/*
 * Builds the screen's elements in memory from the design table, hands them out as the pointers a
 * container site holds, and bundles the in-memory services into one Platform. MemorySite creates
 * one element per design entry and files it under its id; the typed lookups and container() all go
 * through that map. The site owns its elements and MemoryPlatform its services, so both must
 * outlive whatever uses the pointers they give out.
 */
#include "memory/memory_platform.h"

namespace orlenta::memory {

namespace {
// Name "Kopf" with index 3 gives "Kopf(3)"; without an index the bare name stays. The form must
// equal what id() returns, because the map is filled by id() and searched by this string.
std::string elementId(const std::string& name, int index) {
  return index == design::kNoIndex ? name : name + "(" + std::to_string(index) + ")";
}
}  // namespace

MemorySite::MemorySite(Faults& faults) : surface(faults) {
  for (const design::Element& d : design::elements()) {
    std::unique_ptr<MemoryElement> e;
    switch (d.kind) {
      case design::Kind::RuntimeKey:
        e = std::make_unique<MemoryKey>(faults, d, focusCount, focused);
        break;
      case design::Kind::Label:
        e = std::make_unique<MemoryLabel>(faults, d);
        break;
      case design::Kind::Image:
        e = std::make_unique<MemoryImage>(faults, d);
        break;
      case design::Kind::InputLine:
        e = std::make_unique<MemoryInputLine>(faults, d);
        break;
      case design::Kind::Footer:
        e = std::make_unique<MemoryFooter>(faults, d);
        break;
      case design::Kind::LanguageSelector:
        e = std::make_unique<MemoryLanguage>(faults, d);
        break;
      default:
        e = std::make_unique<MemoryElement>(faults, d);
        break;
    }
    // std::move is only a cast here: e is emptied by the assignment itself, after e->id() has been
    // read.
    elements_[e->id()] = std::move(e);
  }
  // These lookups need the loop above to be finished. A name the design lacks throws, while an
  // element of another kind leaves the pointer null.
  input = dynamic_cast<MemoryInputLine*>(&element("EingabeZeile"));
  footer = dynamic_cast<MemoryFooter*>(&element("Fußzeile"));
  language = dynamic_cast<MemoryLanguage*>(&element("VWLanguage"));
  image = dynamic_cast<MemoryImage*>(&element("BeschImage"));
}

MemoryElement& MemorySite::element(const std::string& name, int index) {
  // at() throws std::out_of_range for an unknown id instead of adding an empty entry.
  return *elements_.at(elementId(name, index));
}

MemoryKey& MemorySite::key(const std::string& name, int index) {
  // A cast to a reference cannot yield null, so an element of another kind throws std::bad_cast.
  return dynamic_cast<MemoryKey&>(element(name, index));
}

MemoryLabel& MemorySite::label(const std::string& name, int index) {
  return dynamic_cast<MemoryLabel&>(element(name, index));
}

ContainerSite MemorySite::container() {
  ContainerSite site;
  site.surface = &surface;
  HostedElements& el = site.elements;
  for (int i = 0; i <= 5; ++i) {
    el.VeLinie(i) = &element("VeLinie", i);
    el.HoLinie(i) = &element("HoLinie", i);
  }
  for (int i = 1; i <= 5; ++i) {
    el.Kopf(i) = &label("Kopf", i);
    el.PasswortAusgabe(i) = &label("PasswortAusgabe", i);
    el.Beschriftung(i) = &element("Beschriftung", i);
    el.Tastatur(i) = &key("Tastatur", i);
    el.SchlüsselSchalter1(i) = &key("SchlüsselSchalter1", i);
    el.SchlüsselSchalter2(i) = &key("SchlüsselSchalter2", i);
    el.SchlüsselSchalter3(i) = &key("SchlüsselSchalter3", i);
  }
  el.Cursor(0) = &key("Cursor", 0);
  el.Cursor(1) = &key("Cursor", 1);
  el.BeschImage = image;
  el.EingabeZeile = input;
  el.Header = &element("Header");
  el.Pseudo = &element("Pseudo");
  el.Fußzeile = footer;
  el.Überschrift = &element("Überschrift");
  el.PseudoTaste = &key("PseudoTaste");
  el.VWLanguage = language;
  return site;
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
  // Set once the members above exist, so whatever their constructors do comes before this switch.
  faults.recording = true;
}

Platform MemoryPlatform::platform() {
  return Platform{&objects, &screen, &component, &messages, &pictures, &files};
}

}  // namespace orlenta::memory
