#include "base/text_keys.h"
#include "base/variable_names.h"
#include "control/ini/ini_service.h"
#include "control/settings/settings.h"
#include "control/support/language_text.h"

namespace orlenta {

namespace {

const std::string kProgramIni = "Parameter\\Program.ini";

std::string passwordSection(int16_t level) {
  return "Password" + std::to_string(level);
}

Variant flagValue(int16_t flag) {
  return Variant::boolean(flag != 0);
}

// Only the values the table knows (read or entered) go out: a value it could not read stays
// as the process variables and Program.ini hold it. The password goes out exactly as held,
// blanks included.
void writeVariables(Instance& in, Procedure& p, int16_t i) {
  InstanceState& s = in.s;
  auto set = [&](uint8_t value, const std::string& name, const Variant& v) {
    if ((s.known(i) & value) != 0) in.ctx.variables().SetValue(name, v);
  };
  p.step([&] { set(kPasswordValue, vars::passwort(i), Variant(s.Passwort(i))); });
  p.step([&] { set(kKeyboardValue, vars::tastatur(i), flagValue(s.TastaturFreigabe(i))); });
  p.step(
      [&] { set(keySwitchValue(1), vars::schluessel(i, 1), flagValue(s.Schluessel1Freigabe(i))); });
  p.step(
      [&] { set(keySwitchValue(2), vars::schluessel(i, 2), flagValue(s.Schluessel2Freigabe(i))); });
  p.step(
      [&] { set(keySwitchValue(3), vars::schluessel(i, 3), flagValue(s.Schluessel3Freigabe(i))); });
}

// The INI service takes the outer blanks off the password and writes flags as "true"/"false";
// it keeps every key it is not asked to write.
void writeSection(Instance& in, Procedure& p, int16_t i) {
  InstanceState& s = in.s;
  const std::string section = passwordSection(i);
  auto out = [&](uint8_t value, const Variant& v, const char* key) {
    if ((s.known(i) & value) != 0) ini::OutputIni(in.ctx, v, section, key);
  };
  p.step([&] { out(kPasswordValue, Variant(s.Passwort(i)), "Word"); });
  p.step([&] { out(kKeyboardValue, flagValue(s.TastaturFreigabe(i)), "Keyboard"); });
  p.step([&] { out(keySwitchValue(1), flagValue(s.Schluessel1Freigabe(i)), "Key1"); });
  p.step([&] { out(keySwitchValue(2), flagValue(s.Schluessel2Freigabe(i)), "Key2"); });
  p.step([&] { out(keySwitchValue(3), flagValue(s.Schluessel3Freigabe(i)), "Key3"); });
}

// "1, 3": the levels with a value the table does not know.
std::string unknownLevels(const InstanceState& s) {
  std::string levels;
  for (int16_t i = kFirstLevel; i <= kLastLevel; ++i)
    if (s.known(i) != kAllLevelValues) levels += (levels.empty() ? "" : ", ") + std::to_string(i);
  return levels;
}

// One box for all of them; it names levels, never a value. A text that cannot be fetched is
// reported, and the built-in text stands in.
void tellUnknownLevels(Instance& in, Procedure& p) {
  const std::string levels = unknownLevels(in.s);
  if (levels.empty()) return;
  std::string text =
      fetchText(in.el.VWLanguage, p, texts::kNotRead).value_or(texts::builtInText(texts::kNotRead));
  const size_t at = text.find("%1");
  if (at != std::string::npos)
    text.replace(at, 2, levels);
  else
    text += " " + levels;
  p.step([&] { in.ctx.messages().showMessage(text); });
}

}  // namespace

void WerteSchreiben(Instance& in) {
  Procedure p(in.ctx, __func__);
  p.step([&] { in.s.Geaendert = kFalse; });
  normalFooterKeys(in, p);
  p.loop(
      kFirstLevel, [] { return kLastLevel; }, 1, [&](int16_t i) { writeVariables(in, p, i); });
  // A missing file is no failure: closing creates it.
  p.step([&] { ini::OpenIni(in.ctx, kProgramIni, true, false); });
  p.loop(
      kFirstLevel, [] { return kLastLevel; }, 1, [&](int16_t i) { writeSection(in, p, i); });
  p.step([&] { ini::CloseIni(in.ctx); });
  tellUnknownLevels(in, p);
  p.step([&] {
    int16_t freigabe = kTrue;
    FußzeileFreigabe(in, freigabe);
  });
}

}  // namespace orlenta
