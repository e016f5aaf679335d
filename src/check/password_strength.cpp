/*
 * Reads the five level passwords first, then judges each one and compares it with those of the
 * lower levels, so a shared password is named at the higher level. One level can get two warnings,
 * one for sharing and one for weakness.
 */
#include "check/password_strength.h"

#include <optional>

#include "base/failure.h"
#include "base/variable_names.h"

namespace orlenta::check {

namespace {

constexpr size_t kShortest = 4;

std::optional<std::string> passwordOf(const runtime::VariableMap& values, int16_t level) {
  const auto it = values.find(vars::passwort(level));
  if (it == values.end()) return std::nullopt;
  try {
    return toText(it->second);
  } catch (const Failure&) {
    return std::nullopt;  // named by the check of the variables already
  }
}

bool oneRepeatedCharacter(const std::string& word) {
  // A single character is left to the length test.
  return word.size() > 1 && word.find_first_not_of(word.front()) == std::string::npos;
}

}  // namespace

void warnWeakPasswords(const runtime::VariableMap& values,
                       const std::function<Finding(const std::string& variable)>& at,
                       Findings& out) {
  // Slot 0 stays empty so that the index is the level.
  std::optional<std::string> words[6];
  for (int16_t i = 1; i <= 5; ++i) words[i] = passwordOf(values, i);
  for (int16_t i = 1; i <= 5; ++i) {
    if (!words[i]) continue;
    const std::string& word = *words[i];
    const std::string level = "level " + std::to_string(i);
    auto warn = [&](const std::string& message) {
      Finding f = at(vars::passwort(i));
      f.message = message;
      f.severity = Severity::Warning;
      out.push_back(std::move(f));
    };
    if (word.empty()) {
      warn(level + " has no password: anyone can take that level");
      continue;
    }
    // Stops at the lowest match: with levels 1, 2 and 3 alike, both 2 and 3 name level 1.
    for (int16_t j = 1; j < i; ++j)
      if (words[j] == words[i]) {
        warn(level + " has the same password as level " + std::to_string(j));
        break;
      }
    // "aaa" gets the repetition warning and not the length one as well.
    if (oneRepeatedCharacter(word))
      warn(level + "'s password is one character repeated");
    else if (word.size() < kShortest)
      warn(level + "'s password is shorter than four characters");
  }
}

}  // namespace orlenta::check
