/*
 * Fetches one text as a step of the caller's procedure, then tests a blank-trimmed view of it, so
 * that padding around an echoed key does not hide the echo.
 */
#include "control/support/language_text.h"

#include "base/indexed.h"
#include "base/text.h"
#include "base/text_keys.h"
#include "base/variant.h"

namespace orlenta {

std::optional<std::string> fetchText(LanguageSelector* language, Procedure& p,
                                     std::string_view key) {
  std::optional<std::string> text;
  p.step([&] { text = toText(element(language).text(std::string(key))); });
  if (!text) return std::nullopt;
  const std::string_view fetched = trimBlanks(*text);
  if (fetched.empty() || equalsIgnoringCase(fetched, key) ||
      (fetched.front() == '@' && equalsIgnoringCase(fetched.substr(1), key)))
    return texts::builtInText(key);
  // Trimming serves the comparison only; the text goes back with its blanks.
  return text;
}

}  // namespace orlenta
