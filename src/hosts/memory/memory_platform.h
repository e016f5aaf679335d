#pragma once
// The in-memory platform: every platform interface, recording what the control did and able
// to make any one operation fail. A headless host in its own right; all logic tests use it.
//
//   memory::MemoryPlatform mp;
//   Context ctx(mp.platform());
//   auto site = mp.createSite();
//   Instance in(ctx, site->container());

#include <map>
#include <memory>
#include <string>

#include "control/support/context.h"
#include "hosts/memory/memory_elements.h"
#include "hosts/memory/memory_services.h"
#include "model/element_table.h"
#include "model/faults.h"
#include "platform/hosted_elements.h"

namespace orlenta::memory {

using runtime::Call;
using runtime::Faults;
using runtime::kInjectedNumber;

// The elements and the surface of one control instance, created from the design layout.
class MemorySite {
 public:
  explicit MemorySite(Faults& faults);
  MemorySite(const MemorySite&) = delete;
  MemorySite& operator=(const MemorySite&) = delete;

  ContainerSite container();
  // Every element and the surface as the container created them, as for a control started
  // again on the same site.
  void reset();

  MemoryElement& element(const std::string& name, int index = design::kNoIndex);
  MemoryKey& key(const std::string& name, int index = design::kNoIndex);
  MemoryLabel& label(const std::string& name, int index);

  MemorySurface surface;
  MemoryInputLine* input = nullptr;
  MemoryFooter* footer = nullptr;
  MemoryLanguage* language = nullptr;
  MemoryImage* image = nullptr;

  // Which key last took the keyboard focus (its id, "" after it lost it), and how often.
  std::string focused;
  int focusCount = 0;

 private:
  runtime::ElementTable<MemoryElement> elements_;
};

class MemoryPlatform {
 public:
  MemoryPlatform();
  MemoryPlatform(const MemoryPlatform&) = delete;
  MemoryPlatform& operator=(const MemoryPlatform&) = delete;

  Platform platform();
  std::unique_ptr<MemorySite> createSite() { return std::make_unique<MemorySite>(faults); }

  Faults faults;
  std::shared_ptr<MemoryVariables> variables;
  std::shared_ptr<MemoryPanelServices> panel;
  MemoryObjects objects;
  MemoryScreen screen;
  MemoryComponent component;
  MemoryMessages messages;
  MemoryPictures pictures;
  MemoryFiles files;

  // Shorthands for tests.
  std::vector<Report>& reports() { return objects.reports; }
  // The report texts, in order.
  std::vector<std::string> reportTexts() const {
    std::vector<std::string> texts;
    for (const Report& r : objects.reports) texts.push_back(r.text);
    return texts;
  }
  void set(const std::string& variable, Variant value) {
    variables->values[variable] = std::move(value);
  }
};

}  // namespace orlenta::memory
