#include "check/language_check.h"

#include <algorithm>
#include <filesystem>

#include "base/failure.h"
#include "base/text.h"
#include "check/folder_files.h"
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

}  // namespace

void checkLanguages(const runtime::PanelFolder& folder, const runtime::VariableMap& variables,
                    Findings& out) {
  const std::string dir = *folder.resolve(runtime::kLanguageFolder);
  const std::vector<std::string> files = languageFiles(dir);
  if (files.empty()) {
    out.push_back({shown(folder, dir), 0,
                   "no language files: the screen shows its text keys instead of texts"});
    return;
  }
  runtime::DiskFiles disk(folder.root());
  for (const std::string& path : files) {
    runtime::LanguageTexts texts;
    try {
      texts = runtime::LanguageTexts::read(disk, path);
    } catch (const Failure& f) {
      out.push_back({shown(folder, path), 0, "language file cannot be read: " + f.description()});
      continue;
    }
    for (const char* key : kScreenTexts)
      if (!texts.text(key))
        out.push_back({shown(folder, path), 0, std::string("no text for ") + key});
    // Folders made before the failed-save box had a text of their own still work: the box
    // then shows the panel's built-in text.
    if (!texts.text(runtime::kNotSavedText))
      out.push_back({shown(folder, path), 0,
                     std::string("no text for ") + runtime::kNotSavedText +
                         ": the failed-save box shows the built-in text \"" +
                         runtime::kNotSavedFallback + "\"",
                     Severity::Warning});
  }
  startLanguage(folder, variables, out);
}

}  // namespace orlenta::check
