#pragma once
// The control's language texts, fetched from the runtime's language selector.

#include <optional>
#include <string>
#include <string_view>

#include "control/support/procedure.h"
#include "platform/elements.h"

namespace orlenta {

// The text of `key` (base/text_keys.h), fetched as one step of p. A runtime gives the key back
// for a key it has no text for: then, as for an empty text, the key's built-in text. nullopt
// when the fetch failed; the step reported it.
std::optional<std::string> fetchText(LanguageSelector* language, Procedure& p,
                                     std::string_view key);

}  // namespace orlenta
