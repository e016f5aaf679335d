#include "control/editing/password_policy.h"

#include <charconv>

#include "base/text.h"
#include "control/layout/design_layout.h"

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

std::string policyTextKey(PolicyText text) {
  return "Passwords." + std::to_string(static_cast<int>(text));
}

std::string policyFallback(PolicyText text) {
  switch (text) {
    case PolicyText::TooShort:
      return "The password is too short: it needs at least %1 characters. The old password stays.";
    case PolicyText::NotDistinct:
      return "Another level already has this password. The old password stays.";
    case PolicyText::Repeat:
      return "Repeat the password";
    case PolicyText::Mismatch:
      return "The passwords do not match. The old password stays.";
  }
  return {};
}

std::optional<PolicyText> refusal(const PasswordPolicy& policy,
                                  const Indexed<std::string, kFirstLevel, kLastLevel>& passwords,
                                  int16_t level, const std::string& text) {
  if (static_cast<int>(text.size()) < policy.minLength) return PolicyText::TooShort;
  if (policy.distinct)
    for (int16_t i = kFirstLevel; i <= kLastLevel; ++i)
      if (i != level && passwords(i) == text) return PolicyText::NotDistinct;
  return std::nullopt;
}

// The language returns the key itself for a text it does not have.
std::string policyText(PolicyText which, const std::optional<std::string>& languageText,
                       int minLength) {
  const std::string key = policyTextKey(which);
  std::string text = languageText.value_or("");
  if (text.empty() || text == key || text == "@" + key) text = policyFallback(which);
  const size_t at = text.find("%1");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(minLength));
  return text;
}

std::string policyMessage(Instance& in, Procedure& p, PolicyText which) {
  std::optional<std::string> text;
  p.step([&] { text = toText(element(in.el.VWLanguage).text(policyTextKey(which))); });
  return policyText(which, text, in.s.policy.minLength);
}

}  // namespace orlenta
