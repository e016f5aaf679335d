#include "check/language_check.h"

#include <algorithm>
#include <filesystem>

#include "base/failure.h"
#include "base/text.h"
#include "base/text_keys.h"
#include "check/folder_files.h"
#include "control/editing/password_policy.h"
#include "model/keypad_model.h"
#include "runtime/controller/modbus_map.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/language_texts.h"

namespace orlenta::check {

namespace fs = std::filesystem;

namespace {

std::vector<std::string> languageFiles(const std::string& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > 4 && upperCase(name.substr(name.size() - 4)) == ".INI" &&
        it->is_regular_file(ec))
      out.push_back(it->path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

void startLanguage(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
                   Findings& out) {
  const auto it = variables.find(runtime::hostvars::kSprache);
  const std::string code = runtime::languageCode(it == variables.end() ? nullptr : &it->second);
  auto path = folder.resolve(runtime::languageFile(code));
  if (!path || !isFile(folder, *path))
    out.push_back({path ? shown(folder, *path) : runtime::languageFile(code), 0,
                   "language '" + code + "', which the panel starts in, has no language file"});
}

// Which texts the folder's features show; the keypad where its variable turns it on or the
// display configuration lays it out (`--keypad` at start is no part of the folder).
class TextUses {
 public:
  TextUses(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
           const DisplayConfig& config) {
    const auto map = folder.resolve(runtime::kModbusMapFile);
    controller_ = map && isFile(folder, *map);
    const auto keypad = variables.find(runtime::kKeypadVariable);
    try {
      keypad_ = keypad != variables.end() && toBoolean(keypad->second) != 0;
    } catch (const Failure&) {
      // A setting that names no Boolean leaves the keypad off; the variable check names it.
    }
    keypad_ = keypad_ || config.section("Keypad") != nullptr;
    auto entry = [&](const char* key) -> std::optional<std::string> {
      const ConfigEntry* e = config.find(kPasswordsSection, key);
      return e ? std::optional(e->value) : std::nullopt;
    };
    policy_ = passwordPolicyOf(entry("MinLength"), entry("Distinct"), entry("Confirm"));
  }

  bool shows(texts::Use use) const {
    switch (use) {
      case texts::Use::Screen:
        return true;
      case texts::Use::Controller:
        return controller_;
      case texts::Use::Keypad:
        return keypad_;
      case texts::Use::MinLength:
        return policy_.minLength > 0;
      case texts::Use::Distinct:
        return policy_.distinct;
      case texts::Use::Confirm:
        return policy_.confirm;
    }
    return true;
  }

 private:
  bool controller_ = false;
  bool keypad_ = false;
  PasswordPolicy policy_;
};

void checkTexts(const runtime::LanguageTexts& language, const TextUses& uses,
                const std::string& file, Findings& out) {
  for (const texts::TextKey& row : texts::kTextKeys) {
    const auto text = language.text(row.key);
    // An empty text shows the built-in one, as a missing one does.
    if (!uses.shows(row.use) || (text && !text->empty())) continue;
    if (row.required)
      out.push_back({file, 0, std::string("no text for ") + row.key});
    else
      out.push_back({file, 0,
                     std::string("no text for ") + row.key + ": " + row.where +
                         " shows the built-in text \"" + row.builtIn + "\"",
                     true});
  }
}

}  // namespace

void checkLanguages(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
                    const DisplayConfig& config, Findings& out) {
  const std::string dir = *folder.resolve(runtime::kLanguageFolder);
  const std::vector<std::string> files = languageFiles(dir);
  if (files.empty()) {
    out.push_back({shown(folder, dir), 0,
                   "no language files: the screen shows its text keys instead of texts"});
    return;
  }
  runtime::DiskFiles disk(folder.root());
  const TextUses uses(folder, variables, config);
  for (const std::string& path : files) {
    runtime::LanguageTexts texts;
    try {
      texts = runtime::LanguageTexts::read(disk, path);
    } catch (const Failure& f) {
      out.push_back({shown(folder, path), 0, "language file cannot be read: " + f.description()});
      continue;
    }
    checkTexts(texts, uses, shown(folder, path), out);
  }
  startLanguage(folder, variables, out);
}

}  // namespace orlenta::check
