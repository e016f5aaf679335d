#pragma once
// The panel's single-byte code page, Windows-1252, against UTF-8: the control's texts and the
// characters typed on the panel are bytes of that code page, the host's files and its toolkit
// speak Unicode. The five bytes the code page leaves undefined map onto the C1 controls of the
// same number, so that every byte survives a round trip.

#include <optional>
#include <string>
#include <string_view>

namespace orlenta::runtime {

// The code of a Unicode character in Windows-1252; nullopt for one it does not hold.
std::optional<unsigned char> cp1252Code(char32_t character);
char32_t cp1252Character(unsigned char code);
// A character the code page prints: no control code (a line break would reach a password and
// be refused by Program.ini), none of the five bytes the code page leaves undefined.
bool cp1252Printable(unsigned char code);

std::string cp1252ToUtf8(std::string_view bytes);
// nullopt when the text holds invalid UTF-8 or a character outside the code page.
std::optional<std::string> utf8ToCp1252(std::string_view utf8);

bool isValidUtf8(std::string_view bytes);
// Text that passed through the control, for showing: UTF-8 as it is when it is valid UTF-8
// (paths, language texts), otherwise read as Windows-1252 (values from the panel's files).
std::string displayText(std::string_view bytes);

}  // namespace orlenta::runtime
