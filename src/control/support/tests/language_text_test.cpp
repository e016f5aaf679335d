#include "control/support/language_text.h"

#include <gtest/gtest.h>

#include "base/text_keys.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta {
namespace {

// A runtime gives the key back (with its "@" or without), or an empty text, for a key it has
// no text for: the control shows the built-in text. A fetch that fails is reported and gives
// none; the runtime's own text stands as it is.
TEST(FetchText, TheBuiltInTextWhereTheRuntimeHasNone) {
  memory::MemoryPlatform mp;
  Context ctx(mp.platform());
  auto site = mp.createSite();
  site->language->texts = runtime::LanguageTexts::parse(
      "[Passwords]\n1=Passwords.1\n2=@passwords.2\n4=Stimmt nicht\n[Standard]\n15002=\n");
  Procedure p(ctx, "EingabeZeile_Ende");
  const struct {
    const char* key;
    std::string shown;
  } cases[] = {
      {texts::kPolicyTooShort, texts::builtInText(texts::kPolicyTooShort)},
      {texts::kPolicyNotDistinct, texts::builtInText(texts::kPolicyNotDistinct)},
      {texts::kNotRead, texts::builtInText(texts::kNotRead)},
      {texts::kPolicyMismatch, "Stimmt nicht"},
  };
  for (const auto& c : cases) EXPECT_EQ(fetchText(site->language, p, c.key), c.shown) << c.key;
  EXPECT_TRUE(mp.reports().empty());
  mp.faults.failNext("text", texts::kPolicyRepeat);
  EXPECT_EQ(fetchText(site->language, p, texts::kPolicyRepeat), std::nullopt);
  EXPECT_EQ(mp.reports().size(), 1u);
}

}  // namespace
}  // namespace orlenta
