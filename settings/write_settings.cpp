/*
 * Writes the passwords and release flags of all levels to two places, first the process variables
 * and then the program's INI file. WerteSchreiben() clears the change mark, resets the footer
 * keys, and runs one loop per target, with the INI loop between opening and closing the file. Each
 * single value is a step of its own in the shared procedure.
 */
#include "base/variable_names.h"
#include "ini/ini_service.h"
#include "settings/settings.h"

namespace orlenta {

namespace {

const std::string kProgramIni = "Parameter\\Program.ini";

// Level 2 gives the section "Password2".
std::string passwortSektion(int16_t level) {
  return "Password" + std::to_string(level);
}

// Any nonzero flag counts as set, so both targets receive a plain boolean.
Variant flagWert(int16_t flag) {
  return Variant::boolean(flag != 0);
}

// The password goes out exactly as held, blanks included.
void variablenSchreiben(Instance& in, Procedure& p, int16_t i) {
  InstanceState& s = in.s;
  auto set = [&](const std::string& name, const Variant& value) {
    in.ctx.variables().SetValue(name, value);
  };
  p.step([&] { set(vars::passwort(i), Variant(s.Passwort(i))); });
  p.step([&] { set(vars::tastatur(i), flagWert(s.TastaturFreigabe(i))); });
  p.step([&] { set(vars::schluessel(i, 1), flagWert(s.Schluessel1Freigabe(i))); });
  p.step([&] { set(vars::schluessel(i, 2), flagWert(s.Schluessel2Freigabe(i))); });
  p.step([&] { set(vars::schluessel(i, 3), flagWert(s.Schluessel3Freigabe(i))); });
}

// The INI service takes the outer blanks off the password and writes flags as "true"/"false".
void sektionSchreiben(Instance& in, Procedure& p, int16_t i) {
  InstanceState& s = in.s;
  const std::string sektion = passwortSektion(i);
  auto out = [&](const Variant& value, const char* key) {
    // OutputIni() relies on the file that WerteSchreiben() opened before this loop.
    ini::OutputIni(in.ctx, value, sektion, key);
  };
  p.step([&] { out(Variant(s.Passwort(i)), "Word"); });
  p.step([&] { out(flagWert(s.TastaturFreigabe(i)), "Keyboard"); });
  p.step([&] { out(flagWert(s.Schluessel1Freigabe(i)), "Key1"); });
  p.step([&] { out(flagWert(s.Schluessel2Freigabe(i)), "Key2"); });
  p.step([&] { out(flagWert(s.Schluessel3Freigabe(i)), "Key3"); });
}

}  // namespace

void WerteSchreiben(Instance& in) {
  Procedure p(in.ctx, "WerteSchreiben");
  // The mark is cleared before anything is written, not after.
  p.step([&] { in.s.Geaendert = kFalse; });
  normaleFussTasten(in, p);
  p.loop(
      kErsteStufe, [] { return kLetzteStufe; }, 1,
      [&](int16_t i) { variablenSchreiben(in, p, i); });
  // A missing file is no failure: closing creates it.
  p.step([&] { ini::OpenIni(in.ctx, kProgramIni, true, false); });
  p.loop(
      kErsteStufe, [] { return kLetzteStufe; }, 1, [&](int16_t i) { sektionSchreiben(in, p, i); });
  p.step([&] { ini::CloseIni(in.ctx); });
  p.step([&] {
    // The callee takes its argument by reference, so it needs a variable and cannot be given kTrue
    // itself.
    int16_t freigabe = kTrue;
    FußzeileFreigabe(in, freigabe);
  });
}

}  // namespace orlenta
