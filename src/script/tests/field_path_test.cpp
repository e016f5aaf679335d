// Dotted paths into dumps.

#include <gtest/gtest.h>

#include "base/tests/row_name.h"
#include "script/field_path.h"

namespace orlenta::script {
namespace {

// Holds the awkward cases on purpose: a variable name with a dot inside, and "a" with a member "b"
// beside a key "a.b", so that one path can be read in two ways.
const nlohmann::json kDump = nlohmann::json::parse(R"({
  "footer": [{"key": 1, "enabled": true}, {"key": 2, "enabled": false}],
  "vars": {"parameter<.pass_1>": {"type": 8, "value": "x"}, "a": {"b": 1}, "a.b": 2},
  "n": 5
})");

struct PathCase {
  const char* name;
  const char* path;
  const char* found;  // JSON, or nullptr for none
};

class DumpFieldPaths : public testing::TestWithParam<PathCase> {};

TEST_P(DumpFieldPaths, FindTheField) {
  // The result points into the dump itself; nullptr means that the path leads nowhere.
  const nlohmann::json* f = findField(kDump, GetParam().path);
  if (GetParam().found == nullptr) {
    EXPECT_EQ(f, nullptr) << GetParam().path;
  } else {
    // Must stop the test here, since the next line reads through the pointer.
    ASSERT_NE(f, nullptr) << GetParam().path;
    EXPECT_EQ(*f, nlohmann::json::parse(GetParam().found)) << GetParam().path;
  }
}

// "parameter<" alone is no key, so the search has to join it with the next part to reach
// "parameter<.pass_1>". Array positions must be plain numbers in full: "01x" may not pass as 1,
// and "-1" does not count from the end.
INSTANTIATE_TEST_SUITE_P(
    Dumps, DumpFieldPaths,
    testing::Values(PathCase{"FooterKeyMember", "footer.1.enabled", "false"},
                    PathCase{"FooterKeyWhole", "footer.0", R"({"key": 1,
                    "enabled": true})"},
                    PathCase{"VariableValue", "vars.parameter<.pass_1>.value", "\"x\""},
                    PathCase{"ShorterKeyFirst", "vars.a.b", "1"},  // the shorter key first
                    PathCase{"TopLevelNumber", "n", "5"},
                    PathCase{"FooterKeyBeyondTheLast", "footer.2", nullptr},
                    PathCase{"FooterKeyNotANumber", "footer.x", nullptr},
                    PathCase{"FooterKeyNegative", "footer.-1", nullptr},
                    PathCase{"FooterKeyWithTrailingLetter", "footer.01x", nullptr},
                    PathCase{"IntoANumber", "n.0", nullptr},
                    PathCase{"MissingField", "missing", nullptr},
                    PathCase{"EmptyLastPart", "footer.", nullptr},
                    PathCase{"UnclosedVariableName", "vars.parameter<", nullptr}),
    table_test::rowName);

}  // namespace
}  // namespace orlenta::script
