#pragma once
// The elements the container created on the control's surface from its design-time layout,
// by name and index as the control addresses them. Element i of a column array belongs to
// access level i.

#include "base/indexed.h"
#include "platform/elements.h"

namespace orlenta {

struct HostedElements {
  Indexed<PlainElement*, 0, 5> VeLinie;
  Indexed<PlainElement*, 0, 5> HoLinie;
  Indexed<Label*, 1, 5> Kopf;
  ImageElement* BeschImage = nullptr;
  Indexed<Label*, 1, 5> PasswortAusgabe;
  InputLine* EingabeZeile = nullptr;
  PlainElement* Header = nullptr;
  PlainElement* Pseudo = nullptr;
  Footer* Fußzeile = nullptr;
  Indexed<PlainElement*, 1, 5> Beschriftung;
  Indexed<RuntimeKey*, 1, 5> Tastatur;
  PlainElement* Überschrift = nullptr;
  Indexed<RuntimeKey*, 1, 5> SchlüsselSchalter1;
  Indexed<RuntimeKey*, 1, 5> SchlüsselSchalter2;
  Indexed<RuntimeKey*, 1, 5> SchlüsselSchalter3;
  Indexed<RuntimeKey*, 0, 1> Cursor;
  RuntimeKey* PseudoTaste = nullptr;
  LanguageSelector* VWLanguage = nullptr;
};

// What the container gives a control instance: its surface and the elements on it.
struct ContainerSite {
  Surface* surface = nullptr;
  HostedElements elements;
};

}  // namespace orlenta
