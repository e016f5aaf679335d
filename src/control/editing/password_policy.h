#pragma once
// The display configuration's password policy: the section [Passwords] of the display
// configuration with MinLength=N, Distinct=TRUE and Confirm=TRUE, off unless set. A new
// password the policy refuses is not taken; the operator is told why in a language text.

#include <optional>
#include <string>
#include <string_view>

#include "control/instance/instance.h"
#include "control/support/procedure.h"

namespace orlenta {

inline constexpr const char* kPasswordsSection = "Passwords";
inline constexpr const char* kMinLengthKey = "MinLength";
inline constexpr const char* kDistinctKey = "Distinct";
inline constexpr const char* kConfirmKey = "Confirm";

// The rules from the entries' values (nullopt: the entry is missing). A value that is not a
// whole number from 0 or TRUE/FALSE leaves its rule off; the panel check names it.
PasswordPolicy passwordPolicyOf(const std::optional<std::string>& minLength,
                                const std::optional<std::string>& distinct,
                                const std::optional<std::string>& confirm);
// A value of MinLength the policy takes: a whole number 0 to 10, the longest password.
std::optional<int> minLengthOf(std::string_view value);

// The policy's language texts (group Passwords, base/text_keys.h); "%1" in the first is the
// least length.
enum class PolicyText { TooShort = 1, NotDistinct = 2, Repeat = 3, Mismatch = 4 };
const char* policyTextKey(PolicyText text);

// Why `policy` refuses `text` as the new password of `level` beside the other levels'
// `passwords`; nullopt when it takes it. The screen's entry and a save without a screen both
// judge by it.
std::optional<PolicyText> refusal(const PasswordPolicy& policy,
                                  const Indexed<std::string, kFirstLevel, kLastLevel>& passwords,
                                  int16_t level, const std::string& text);

// The text of `which` as the panel's language has it (nullopt or empty: none), else the
// built-in one; "%1" becomes the least length.
std::string policyText(PolicyText which, const std::optional<std::string>& languageText,
                       int minLength);

// The language text with its fallback where the panel's language has none, as one step of p.
std::string policyMessage(Instance& in, Procedure& p, PolicyText text);

}  // namespace orlenta
