/*
 * Builds the names elements are stored under and fills the control's table by looking up each
 * expected element through `find`. The table holds plain pointers and owns nothing, so whatever
 * `find` searches must outlive it.
 */
#include "model/element_table.h"

namespace orlenta::runtime {

std::string elementId(std::string_view name, int index) {
  std::string id(name);
  // ElementTable stores and looks up by this same text, so a changed format stays consistent
  // there.
  if (index != design::kNoIndex) id += "(" + std::to_string(index) + ")";
  return id;
}

HostedElements hostedElements(const std::function<Dispatch*(const char* name, int index)>& find) {
  auto plain = [&](const char* name, int i = design::kNoIndex) { return find(name, i); };
  auto key = [&](const char* name, int i = design::kNoIndex) {
    // An element that is missing or lacks the role gives nullptr, so the entry stays empty and
    // nothing is thrown.
    return dynamic_cast<RuntimeKey*>(find(name, i));
  };
  auto label = [&](const char* name, int i) { return dynamic_cast<Label*>(find(name, i)); };
  HostedElements el;
  // The lines are numbered from 0, the groups below from 1.
  for (int i = 0; i <= 5; ++i) {
    el.VeLinie(i) = plain("VeLinie", i);
    el.HoLinie(i) = plain("HoLinie", i);
  }
  for (int i = 1; i <= 5; ++i) {
    el.Kopf(i) = label("Kopf", i);
    el.PasswortAusgabe(i) = label("PasswortAusgabe", i);
    el.Beschriftung(i) = plain("Beschriftung", i);
    el.Tastatur(i) = key("Tastatur", i);
    el.SchlüsselSchalter1(i) = key("SchlüsselSchalter1", i);
    el.SchlüsselSchalter2(i) = key("SchlüsselSchalter2", i);
    el.SchlüsselSchalter3(i) = key("SchlüsselSchalter3", i);
  }
  el.Cursor(0) = key("Cursor", 0);
  el.Cursor(1) = key("Cursor", 1);
  el.BeschImage = dynamic_cast<ImageElement*>(plain("BeschImage"));
  el.EingabeZeile = dynamic_cast<InputLine*>(plain("EingabeZeile"));
  el.Header = plain("Header");
  el.Pseudo = plain("Pseudo");
  el.Fußzeile = dynamic_cast<Footer*>(plain("Fußzeile"));
  el.Überschrift = plain("Überschrift");
  el.PseudoTaste = key("PseudoTaste");
  el.VWLanguage = dynamic_cast<LanguageSelector*>(plain("VWLanguage"));
  return el;
}

}  // namespace orlenta::runtime
