#pragma once
// Scripts are UTF-8; what the panel holds may be single-byte text.

#include <optional>
#include <string>
#include <string_view>

namespace orlenta::script {

// The code points of well-formed UTF-8 (no overlong forms, no surrogates), else nullopt.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// Bytes as UTF-8 text for a dump: well-formed UTF-8 stays as it is, anything else is read as
// single-byte (Latin-1) text, so that no byte is lost or replaced.
std::string displayText(std::string_view bytes);

}  // namespace orlenta::script
