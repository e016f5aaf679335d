/*
 * Reads the three configuration values into a PasswordPolicy, judges a candidate password by it
 * and words the outcome. refusal applies only the length and distinctness rules and answers with a
 * reason; the confirm flag is merely carried, and the password entry acts on it by asking twice.
 * policyMessage turns a reason into text, using the instance and the caller's Procedure, while the
 * other functions work from their arguments alone.
 */
#include "control/editing/password_policy.h"

#include <charconv>

#include "base/text.h"
#include "base/text_keys.h"
#include "control/layout/design_layout.h"
#include "control/support/language_text.h"

namespace orlenta {

namespace {

bool isTrue(const std::optional<std::string>& value) {
  return value && upperCase(trimBlanks(*value)) == "TRUE";
}

}  // namespace

std::optional<int> minLengthOf(std::string_view value) {
  value = trimBlanks(value);
  int n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  // from_chars has to consume the whole trimmed value: "8" gives 8, while "8x", an empty value and
  // a number too large for int give nullopt.
  if (value.empty() || ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
  if (n < 0 || n > design::kInputLine.laenge) return std::nullopt;
  return n;
}

PasswordPolicy passwordPolicyOf(const std::optional<std::string>& minLength,
                                const std::optional<std::string>& distinct,
                                const std::optional<std::string>& confirm) {
  PasswordPolicy policy;
  if (minLength) policy.minLength = minLengthOf(*minLength).value_or(0);
  policy.distinct = isTrue(distinct);
  policy.confirm = isTrue(confirm);
  return policy;
}

const char* policyTextKey(PolicyText text) {
  switch (text) {
    case PolicyText::TooShort:
      return texts::kPolicyTooShort;
    case PolicyText::NotDistinct:
      return texts::kPolicyNotDistinct;
    case PolicyText::Repeat:
      return texts::kPolicyRepeat;
    case PolicyText::Mismatch:
      return texts::kPolicyMismatch;
  }
  return texts::kPolicyTooShort;
}

std::optional<PolicyText> refusal(const PasswordPolicy& policy,
                                  const Indexed<std::string, kFirstLevel, kLastLevel>& passwords,
                                  int16_t level, const std::string& text) {
  // Length comes first, so a text that breaks both rules is reported as too short. The level's own
  // current password is left out of the comparison.
  if (static_cast<int>(text.size()) < policy.minLength) return PolicyText::TooShort;
  if (policy.distinct)
    for (int16_t i = kFirstLevel; i <= kLastLevel; ++i)
      if (i != level && passwords(i) == text) return PolicyText::NotDistinct;
  return std::nullopt;
}

// The language's text, else the built-in one, with the least length for "%1".
std::string policyText(PolicyText which, const std::optional<std::string>& languageText,
                       int minLength) {
  std::string text = languageText && !languageText->empty()
                         ? *languageText
                         : texts::builtInText(policyTextKey(which));
  // Only the first "%1" is replaced, and a text without one stays as it is.
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(minLength));
  return text;
}

std::string policyMessage(Instance& in, Procedure& p, PolicyText which) {
  return policyText(which, fetchText(in.el.VWLanguage, p, policyTextKey(which)),
                    in.s.policy.minLength);
}

}  // namespace orlenta
