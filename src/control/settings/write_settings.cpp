#include "base/variable_names.h"
#include "control/ini/ini_service.h"
#include "control/settings/settings.h"

namespace orlenta {

namespace {

const std::string kProgramIni = "Parameter\\Program.ini";

std::string passwordSection(int16_t level) {
  return "Password" + std::to_string(level);
}

Variant flagValue(int16_t flag) {
  return Variant::boolean(flag != 0);
}

// The password goes out exactly as held, blanks included.
void writeVariables(Instance& in, Procedure& p, int16_t i) {
  InstanceState& s = in.s;
  auto set = [&](const std::string& name, const Variant& value) {
    in.ctx.variables().SetValue(name, value);
  };
  p.step([&] { set(vars::passwort(i), Variant(s.Passwort(i))); });
  p.step([&] { set(vars::tastatur(i), flagValue(s.TastaturFreigabe(i))); });
  p.step([&] { set(vars::schluessel(i, 1), flagValue(s.Schluessel1Freigabe(i))); });
  p.step([&] { set(vars::schluessel(i, 2), flagValue(s.Schluessel2Freigabe(i))); });
  p.step([&] { set(vars::schluessel(i, 3), flagValue(s.Schluessel3Freigabe(i))); });
}

// The INI service takes the outer blanks off the password and writes flags as "true"/"false".
void writeSection(Instance& in, Procedure& p, int16_t i) {
  InstanceState& s = in.s;
  const std::string section = passwordSection(i);
  auto out = [&](const Variant& value, const char* key) {
    ini::OutputIni(in.ctx, value, section, key);
  };
  p.step([&] { out(Variant(s.Passwort(i)), "Word"); });
  p.step([&] { out(flagValue(s.TastaturFreigabe(i)), "Keyboard"); });
  p.step([&] { out(flagValue(s.Schluessel1Freigabe(i)), "Key1"); });
  p.step([&] { out(flagValue(s.Schluessel2Freigabe(i)), "Key2"); });
  p.step([&] { out(flagValue(s.Schluessel3Freigabe(i)), "Key3"); });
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
  p.step([&] {
    int16_t freigabe = kTrue;
    FußzeileFreigabe(in, freigabe);
  });
}

}  // namespace orlenta
