/*
 * Moves the levels' passwords and flags between a LevelTable and the runtime's process variables,
 * and queues the matching Program.ini keys. Reading turns the panel's cp1252 bytes into UTF-8, and
 * saving turns them back. A save needs a fixed order: refusedPassword must return nullopt for the
 * same table before handOverLevels runs, since the latter dereferences the conversion to cp1252
 * unchecked. The caller then starts the save with saveVariables.
 */
#include "embedding/level_settings.h"

#include <vector>

#include "base/cp1252.h"
#include "base/failure.h"
#include "base/text.h"
#include "base/variable_names.h"
#include "control/editing/password_policy.h"
#include "control/ini/ini_value.h"
#include "model/display_config_entry.h"

namespace orlenta::embedding {

namespace {

constexpr const char* kProgramIni = "Parameter\\Program.ini";

// The four flags of a level, in the order the screen writes them, with their Program.ini keys.
struct Flag {
  std::optional<bool> LevelSettings::*member;
  const char* key;
};
// The index counts as well as the order: flagVariable takes 0 for the keyboard and passes 1 to 3
// on as the key switch number, so a moved row would pair a member with another flag's variable.
constexpr Flag kFlags[] = {{&LevelSettings::keyboard, "Keyboard"},
                           {&LevelSettings::keySwitch1, "Key1"},
                           {&LevelSettings::keySwitch2, "Key2"},
                           {&LevelSettings::keySwitch3, "Key3"}};

std::string flagVariable(int16_t level, int flag) {
  return flag == 0 ? vars::tastatur(level) : vars::schluessel(level, flag);
}

// Levels count from kFirstLevel, the table from 0: level 2 is element 1. The level must lie within
// kFirstLevel to kLastLevel.
const LevelSettings& of(const LevelTable& levels, int16_t level) {
  return levels[static_cast<size_t>(level - kFirstLevel)];
}

// Only a Failure becomes an empty value; other exceptions pass through to the caller.
template <class Read>
auto readOrEmpty(Read read) -> std::optional<decltype(read())> {
  try {
    return read();
  } catch (const Failure&) {
    return std::nullopt;
  }
}

// A password as the process variable holds it now, without the control's own reads (which a
// controller would take for this panel's reading): the table the policy compares with.
std::string currentPassword(runtime::PanelRuntime& rt, int16_t level) {
  const std::string name = vars::passwort(level);
  const std::optional<Variant> value = rt.controller && rt.controller->maps(name)
                                           ? rt.controller->known(name)
                                           : rt.variables->find(name);
  // A missing or unconvertible value counts as "", so a non-empty password then differs from it
  // and is judged as new.
  return value ? readOrEmpty([&] { return toText(*value); }).value_or("") : "";
}

// The display configuration's [Passwords], read on every save as the screen reads it on show.
PasswordPolicy policyOf(runtime::PanelRuntime& rt) {
  const auto path = rt.resolve(runtime::kDisplayConfigFile);
  const auto text = path ? rt.disk.readAll(*path, 1024 * 1024) : std::nullopt;
  auto entry = [&](const char* key) -> std::optional<std::string> {
    auto value = text ? runtime::displayConfigEntry(*text, kPasswordsSection, key) : std::nullopt;
    // A key present without a value counts as absent, as does each key when the file cannot be
    // resolved or read.
    if (value && value->empty()) return std::nullopt;
    return value;
  };
  return passwordPolicyOf(entry("MinLength"), entry("Distinct"), entry("Confirm"));
}

// Returns the end of a sentence that refusedPassword begins with the level. The cast keeps bytes
// from 0x80 up from turning negative where char is signed.
std::optional<std::string> unprintable(const std::string& bytes) {
  for (char c : bytes)
    if (!runtime::cp1252Printable(static_cast<unsigned char>(c)))
      return "holds a character the panel cannot type (a control character)";
  return std::nullopt;
}

}  // namespace

LevelTable readLevels(runtime::PanelRuntime& rt) {
  LevelTable table;
  VariableAccess& v = *rt.audited;
  for (int16_t i = kFirstLevel; i <= kLastLevel; ++i) {
    LevelSettings& level = table[static_cast<size_t>(i - kFirstLevel)];
    level.password =
        readOrEmpty([&] { return runtime::cp1252ToUtf8(toText(v.GetValue(vars::passwort(i)))); });
    for (int f = 0; f < 4; ++f)
      level.*kFlags[f].member =
          readOrEmpty([&] { return toBoolean(v.GetValue(flagVariable(i, f))) != kFalse; });
  }
  return table;
}

std::optional<std::string> refusedPassword(runtime::PanelRuntime& rt, const LevelTable& levels) {
  // Both sets hold cp1252 bytes, so they compare directly. A level without a wanted password keeps
  // its current one in `after`.
  Indexed<std::string, kFirstLevel, kLastLevel> now, after;
  for (int16_t i = kFirstLevel; i <= kLastLevel; ++i) {
    now(i) = currentPassword(rt, i);
    const std::optional<std::string>& wanted = of(levels, i).password;
    const std::optional<std::string> bytes = wanted ? runtime::utf8ToCp1252(*wanted) : now(i);
    const std::string level = "The password of level " + std::to_string(i);
    if (!bytes) return level + " holds a character the panel's code page does not have";
    if (auto why = unprintable(*bytes)) return level + " " + *why;
    after(i) = *bytes;
  }
  // Judging waits until `after` is complete, because refusal() gets the whole set as it would
  // stand after the save, later levels included.
  const PasswordPolicy policy = policyOf(rt);
  for (int16_t i = kFirstLevel; i <= kLastLevel; ++i) {
    // Only a new password is judged, as on the screen.
    if (after(i) == now(i)) continue;
    if (const std::optional<PolicyText> why = refusal(policy, after, i, after(i)))
      return "Level " + std::to_string(i) + ": " +
             policyText(*why, rt.languageTexts().text(policyTextKey(*why)), policy.minLength);
  }
  return std::nullopt;
}

std::optional<std::string> handOverLevels(runtime::PanelRuntime& rt, const LevelTable& levels) {
  std::optional<std::string> first;
  std::vector<IniSetting> keys;
  // A failed SetValue doesn't stop the key from being queued, and only the first failure is kept
  // for the caller.
  auto set = [&](int16_t i, const char* key, const std::string& name, const Variant& value) {
    try {
      rt.audited->SetValue(name, value);
    } catch (const Failure& f) {
      if (!first) first = f.description();
    }
    // OutputIni's form: a Boolean as "true"/"false", a text without its outer blanks.
    keys.push_back(
        {"Password" + std::to_string(i), key, std::string(trimBlanks(ini::valueText(value)))});
  };
  // With only keySwitch2 set to true for level 2, this sets flagVariable(2, 2) and queues
  // Key2=true under [Password2].
  for (int16_t i = kFirstLevel; i <= kLastLevel; ++i) {
    const LevelSettings& level = of(levels, i);
    if (level.password)
      set(i, "Word", vars::passwort(i), Variant(*runtime::utf8ToCp1252(*level.password)));
    for (int f = 0; f < 4; ++f)
      if (const std::optional<bool>& flag = level.*kFlags[f].member)
        set(i, kFlags[f].key, flagVariable(i, f), Variant::boolean(*flag));
  }
  // A table with no values set leaves Program.ini out of the save.
  if (keys.empty()) return first;
  try {
    rt.controlFiles.replaceIniFile(*rt.resolve(kProgramIni), {}, keys);
  } catch (const Failure& f) {
    if (!first) first = f.description();
  }
  return first;
}

}  // namespace orlenta::embedding
