#pragma once
// The panel's language texts: one file per language in the panel folder
// (Language\de.ini, Language\en.ini, Language\ar.ini), UTF-8 (a byte order mark before the
// first line is skipped), in sections by text group:
//
//   [Brevane]
//   1=Tastatur
//
// gives the text of the key "Brevane.1"; the screen's elements name it "@Brevane.1". Where a
// file has no text for a key, the panel shows the key's built-in text (base/text_keys.h).

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/variant.h"
#include "platform/system.h"

namespace orlenta::runtime {

class LanguageTexts {
 public:
  // Reads one language file; a file that cannot be opened gives no texts.
  static LanguageTexts read(FileStore& files, const std::string& path);
  static LanguageTexts parse(std::string_view text);

  // The text of "Group.N" or "@Group.N" (the group without regard to case); nullopt if none.
  std::optional<std::string> text(std::string_view key) const;
  // The text of the key as the panel shows it: the file's, or the built-in text where the
  // file has none or an empty one; a text that is no key stays as it is.
  std::string shown(std::string_view key) const;
  bool empty() const { return texts_.empty(); }

 private:
  std::map<std::string, std::string> texts_;  // "GROUP.N" upper-cased
};

// The language code the panel's language variable holds: "de" when it is missing, empty or
// holds no text.
std::string languageCode(const Variant* value);

// The language file of a language code ("de"): Language\de.ini.
std::string languageFile(const std::string& code);

}  // namespace orlenta::runtime
