/*
 * Turns what a driver tells about the panel into JSON and the JSON into one line of text. A query
 * enters at inspect, which asks the driver for one inspection struct and hands it straight to the
 * toJson overload for that type. The overloads share a few small helpers that settle how bytes,
 * single-precision values, flags and variants look. Members keep the order in which they are
 * inserted, so moving a line in an overload changes the printed dump. Nothing is kept between
 * calls.
 */
#include "script/dump_json.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/cp1252.h"

namespace orlenta::script {

namespace {

// For bytes that still need displayText before they can stand in JSON. Strings that are UTF-8
// already, such as the input prompt, are put into their objects without it.
Json text(std::string_view bytes) {
  return runtime::displayText(bytes);
}

// A single-precision value as the decimal it was written as (0.8, not 0.800000011920929).
Json single(float v) {
  // JSON has no NaN or infinity, so null stands for them.
  if (!std::isfinite(v)) return nullptr;
  // Widening the float itself would carry its binary error into the double, so its decimal digits
  // are read back as a double instead.
  const std::string digits = invariantNumber(v);
  double d = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), d);
  return d;
}

// A double needs no detour over its digits; just the values JSON cannot hold are turned into null.
Json real(double v) {
  if (!std::isfinite(v)) return nullptr;
  return v;
}

// Any value but 0 is true, so -1 and 1 read alike.
Json boolean(int16_t v) {
  return v != 0;
}

// Indexed is asked with its own bounds, both included, while the JSON array counts from 0: with
// First = 1, item 1 stands at position 0 of the dump.
template <class T, int First, int Last, class F>
Json array(const Indexed<T, First, Last>& items, F&& item) {
  Json out = Json::array();
  for (int i = First; i <= Last; ++i) out.push_back(item(items(i)));
  return out;
}

// A level's flags as the screen knows them: "unknown" where its reading failed or has not
// come, whatever the table holds then.
Json flags(const InstanceState& s, const Indexed<int16_t, kFirstLevel, kLastLevel>& values,
           uint8_t value) {
  // Each level is judged by itself: the bits of known(i) are tested against the one passed in, so
  // one array may mix true, false and "unknown". The first level stands at position 0.
  Json out = Json::array();
  for (int16_t i = kFirstLevel; i <= kLastLevel; ++i)
    out.push_back((s.known(i) & value) != 0 ? boolean(values(i)) : Json("unknown"));
  return out;
}

Json figureJson(const FigureInspection& f) {
  return Json{{"kind", f.rectangle ? "rectangle" : "line"},
              {"x1", single(f.x1)},
              {"y1", single(f.y1)},
              {"x2", single(f.x2)},
              {"y2", single(f.y2)},
              {"colour", f.colour}};
}

// A missing text gives null, while an empty one stays a string, so a script can tell the two
// apart.
Json optionalText(const std::optional<std::string>& s) {
  return s ? text(*s) : Json(nullptr);
}

}  // namespace

// Each case must ask get for exactly the type that type() named, because the result is
// dereferenced without a check.
Json valueJson(const Variant& v) {
  switch (v.type()) {
    case VarType::Integer:
      return *v.get<int16_t>();
    case VarType::Long:
      return *v.get<int32_t>();
    case VarType::Single:
      return single(*v.get<float>());
    case VarType::Double:
      return real(*v.get<double>());
    // The amount is kept as an integer of ten-thousandths: scaled 12345 gives 1.2345. Beyond 2^53
    // the double can no longer hold every last digit.
    case VarType::Currency:
      return static_cast<double>(v.get<Variant::Currency>()->scaled) / 10000.0;
    // A date goes out as its serial number, not as a formatted date; in the variable dumps the
    // type beside it tells it from a plain double.
    case VarType::Date:
      return real(v.get<Variant::Date>()->serial);
    case VarType::String:
      return text(*v.get<std::string>());
    case VarType::Error:
      return v.get<Variant::ErrorCode>()->code;
    case VarType::Boolean:
      return boolean(v.get<Variant::Boolean>()->value);
    case VarType::Byte:
      return *v.get<uint8_t>();
    default:
      return nullptr;
  }
}

// "controller": true, and why there is no value when the controller did not give one.
void markController(Json& entry, const InController& c) {
  entry["controller"] = true;
  if (c.unread) entry["unread"] = text(*c.unread);
}

Json toJson(const VarsInspection& in) {
  auto vars = in.vars;
  // The copy is sorted because the JSON object keeps insertion order and the driver may list the
  // variables in any order.
  std::sort(vars.begin(), vars.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  Json all = Json::object();
  for (const auto& [name, value] : vars) {
    // The reference is good for this pass of the loop only: adding the next member can move those
    // already stored.
    Json& entry = all[runtime::displayText(name)] =
        Json{{"type", static_cast<int>(value.type())}, {"value", valueJson(value)}};
    // Looked up by the name as the driver gave it, not by the displayed form used as the key.
    if (auto it = in.controller.find(name); it != in.controller.end())
      markController(entry, it->second);
  }
  return Json{{"vars", all}};
}

Json toJson(const VarInspection& in) {
  // A variable that is not in the store is dumped as a default-constructed Variant, so var, type
  // and value are present either way.
  const Variant value = in.value.value_or(Variant());
  Json out{{"var", text(in.name)},
           {"type", static_cast<int>(value.type())},
           {"value", valueJson(value)}};
  if (in.controller) markController(out, *in.controller);
  return out;
}

Json toJson(const FileInspection& in) {
  // An existing file may be empty too, so a script has to look at exists, not at the text, to
  // learn whether the file is there.
  return Json{{"file", text(in.name)}, {"exists", in.exists}, {"text", text(in.bytes)}};
}

Json toJson(const FooterInspection& in) {
  // An array, so paths count positions from 0: footer.9.enabled reads the tenth entry, whatever
  // number its key member holds.
  Json keys = Json::array();
  for (const auto& k : in.keys)
    keys.push_back(Json{{"key", k.key},
                        {"enabled", k.enabled},
                        {"code", k.code},
                        {"colour", k.colour},
                        {"picture", text(k.picture)}});
  return Json{{"footer", keys}};
}

Json toJson(const ElementInspection& in) {
  Json out{{"element", text(in.name)}, {"index", in.index ? Json(*in.index) : Json(nullptr)}};
  static constexpr std::array<const char*, 4> kExtents = {"left", "top", "width", "height"};
  static constexpr std::array<const char*, 4> kEnds = {"x1", "y1", "x2", "y2"};
  // The same four slots get other names for a line: slot 2 is width for an ordinary element but
  // x2, an end point and not an extent, for a line.
  for (size_t i = 0; i < 4; ++i) out[in.line ? kEnds[i] : kExtents[i]] = valueJson(in.geometry[i]);
  out["enabled"] = in.enabled;
  out["visible"] = in.visible;
  // What the element does not have is left out rather than set to null, so a path to it does not
  // resolve.
  if (in.caption) out["caption"] = text(*in.caption);
  if (in.text) out["text"] = text(*in.text);
  // Two levels of optional: the outer one empty leaves the member out, the inner one empty gives
  // null, for an element that can show a picture but has none.
  if (in.picture) out["picture"] = optionalText(*in.picture);
  if (in.fontSize) out["fontSize"] = valueJson(*in.fontSize);
  if (in.fontClass) out["fontClass"] = text(*in.fontClass);
  if (in.alignment) out["alignment"] = valueJson(*in.alignment);
  return out;
}

Json toJson(const InputInspection& in) {
  return Json{{"visible", in.visible}, {"length", in.length}, {"prompt", in.prompt}};
}

// Texts stand as UTF-8; the keys' texts are the characters they type.
Json toJson(const KeypadInspection& in) {
  Json keypad{{"present", in.present}, {"shown", in.shown}, {"level", in.level},
              {"layout", in.layout},   {"title", in.title}, {"page", in.page},
              {"shift", in.shift},     {"keys", in.keys}};
  return Json{{"keypad", keypad}};
}

Json toJson(const SurfaceInspection& in) {
  Json figures = Json::array();
  for (const auto& f : in.figures) figures.push_back(figureJson(f));
  return Json{{"width", single(in.width)},
              {"height", single(in.height)},
              {"picture", optionalText(in.picture)},
              {"figures", figures}};
}

Json toJson(const StateInspection& in) {
  const InstanceState& s = in.state;
  const ResolutionValues& r = in.resolution;
  // The members are listed by hand, so a field added to InstanceState stays out of the dump until
  // it is named here; Passwort is left out on purpose of the dump. The four Freigabe arrays go
  // through flags, each with its own bit, and may therefore hold "unknown".
  return Json{
      {"OCXName", text(s.OCXName)},
      {"AktuelleMaschine", s.AktuelleMaschine},
      {"AktuelleStufe", s.AktuelleStufe},
      {"BearbeitungErlaubt", boolean(s.BearbeitungErlaubt)},
      {"Geaendert", boolean(s.Geaendert)},
      {"OkEscAktiv", boolean(s.OkEscAktiv)},
      {"GewaehlteStufe", s.GewaehlteStufe},
      {"BildPfad", text(s.BildPfad)},
      {"TastenFarben", array(s.TastenFarben, [](int32_t c) { return Json(c); })},
      {"FussTasten", array(s.FussTasten,
                           [](const FussTaste& t) {
                             return Json{{"Bild", text(t.Bild)}, {"Belegt", boolean(t.Belegt)}};
                           })},
      {"TastaturFreigabe", flags(s, s.TastaturFreigabe, kKeyboardValue)},
      {"Schluessel1Freigabe", flags(s, s.Schluessel1Freigabe, keySwitchValue(1))},
      {"Schluessel2Freigabe", flags(s, s.Schluessel2Freigabe, keySwitchValue(2))},
      {"Schluessel3Freigabe", flags(s, s.Schluessel3Freigabe, keySwitchValue(3))},
      {"Aufloesung", r.Aufloesung},
      {"AufloesungText", text(r.AufloesungText)},
      {"FaktorX", single(r.FaktorX)},
      {"FaktorY", single(r.FaktorY)},
      {"TwipsProPixelX", single(r.TwipsProPixelX)},
      {"TwipsProPixelY", single(r.TwipsProPixelY)},
      {"Arabisch", boolean(r.Arabisch)},
  };
}

Json toJson(const ReportsInspection& in) {
  Json reports = Json::array();
  for (const auto& r : in.reports)
    reports.push_back(Json{{"number", real(r.number)},
                           {"description", text(r.description)},
                           {"source", text(r.source)},
                           {"text", text(r.text)},
                           {"created", r.created}});
  return Json{{"reports", reports}, {"closed", in.closed}};
}

// A password's record has "changed" and no values; "operator" only where the record names one.
Json toJson(const AuditInspection& in) {
  Json records = Json::array();
  for (const auto& r : in.records) {
    Json record{{"machine", r.machine}, {"level", r.level}, {"variable", r.variable}};
    // The comma keeps both assignments under the else. Split into two statements without braces,
    // the second would run for passwords too and print the new value.
    if (r.password)
      record["changed"] = true;
    else
      record["old"] = r.old, record["new"] = r.value;
    if (r.overwrote) record["overwrote"] = true;
    if (r.operatorName) record["operator"] = *r.operatorName;
    records.push_back(record);
  }
  return Json{{"audit", records}, {"unreadable", in.unreadable}};
}

Json toJson(const MessagesInspection& in) {
  Json messages = Json::array();
  for (const auto& m : in.messages) messages.push_back(text(m));
  return Json{{"messages", messages}};
}

// The levels by their number: `expect levels levels.2 = "moved"`.
Json toJson(const LevelsInspection& in) {
  Json levels = Json::object();
  // An object with the level numbers as keys, not an array, so that levels.2 means level 2, which
  // is marks[1].
  for (size_t i = 0; i < in.marks.size(); ++i) levels[std::to_string(i + 1)] = in.marks[i];
  return Json{{"levels", levels}, {"reading", in.reading}, {"offline", in.offline}};
}

Json toJson(const SaveInspection& in) {
  return Json{{"step", optionalText(in.step)}, {"saving", in.saving}};
}

// The name is passed on for Var, File and Element, the index for Element alone; the other kinds
// ignore both.
Json inspect(ScriptDriver& driver, const Query& q) {
  switch (q.what) {
    case Dump::Vars:
      return toJson(driver.vars());
    case Dump::Var:
      return toJson(driver.var(q.name));
    case Dump::File:
      return toJson(driver.file(q.name));
    case Dump::Footer:
      return toJson(driver.footer());
    case Dump::Element:
      return toJson(driver.element(q.name, q.index));
    case Dump::Input:
      return toJson(driver.input());
    case Dump::Surface:
      return toJson(driver.surface());
    case Dump::State:
      return toJson(driver.state());
    case Dump::Reports:
      return toJson(driver.reports());
    case Dump::Messages:
      return toJson(driver.messages());
    case Dump::Keypad:
      return toJson(driver.keypad());
    case Dump::Audit:
      return toJson(driver.audit());
    case Dump::Levels:
      return toJson(driver.levels());
    case Dump::Save:
      return toJson(driver.save());
  }
  // Reached only when q.what matches none of the cases above.
  return nullptr;
}

std::string printed(const Json& json) {
  // Indent -1 keeps the output on one line, and false leaves characters outside ASCII unescaped.
  // With replace, invalid UTF-8 becomes U+FFFD where the default handler would throw.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace orlenta::script
