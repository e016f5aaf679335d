/*
 * Finds a language text's row by scanning the table, with both keys normalised before they are
 * compared.
 */
#include "base/text_keys.h"

#include "base/text.h"

namespace orlenta::texts {

namespace {

std::string_view withoutAt(std::string_view key) {
  key = trimBlanks(key);
  // Blanks go first, so " @Orlenta.0" still loses its "@"; only one is removed.
  if (!key.empty() && key.front() == '@') key.remove_prefix(1);
  return key;
}

}  // namespace

const TextKey* findTextKey(std::string_view key) {
  for (const TextKey& row : kTextKeys)
    if (equalsIgnoringCase(withoutAt(row.key), withoutAt(key))) return &row;
  return nullptr;
}

std::string builtInText(std::string_view key) {
  const TextKey* row = findTextKey(key);
  return row != nullptr ? row->builtIn : std::string(key);
}

}  // namespace orlenta::texts
