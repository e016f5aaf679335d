// The script parser: what each kind of line becomes, and why a malformed one is refused.

#include <gtest/gtest.h>

#include "base/tests/row_name.h"
#include "script/script.h"

namespace orlenta::script {
namespace {

// The last step of a script.
template <class T>
T last(std::string_view text) {
  const ParsedScript s = parseScript(text);
  // The reason is read only when the check fails, that is, when there is an error to read it from.
  EXPECT_FALSE(s.error) << s.error->reason;
  // A malformed script has no steps, so this test also covers the case after a failed check above.
  // The default step that is returned lets the calling test run on and report its own differences.
  if (s.steps.empty() || !std::holds_alternative<T>(s.steps.back().action)) {
    ADD_FAILURE() << "not the expected step: " << text;
    return T{};
  }
  // Returned by value, because the parsed script ends with this function.
  return std::get<T>(s.steps.back().action);
}

TEST(ScriptParser, SetTakesTheNameBetweenSetAndEquals) {
  const auto s = last<SetStep>("set Ch-1.intern<.aktuelle maschine> = 3");
  EXPECT_EQ(s.name, "Ch-1.intern<.aktuelle maschine>");
  EXPECT_EQ(s.value, Variant(int16_t{3}));
  const auto t = last<SetStep>(R"(set x = "say \"a = b\" \\ C:\dir")");
  EXPECT_EQ(t.value, Variant(R"(say "a = b" \ C:\dir)"));
}

// The quoted name holds " = " itself, so the parser may not split at the first equals sign it
// meets, and the one inside the JSON text must stay there too.
TEST(ScriptParser, ExpectTakesTheRestOfTheLineAsJson) {
  const auto e = last<ExpectStep>(R"(expect var "a = b" value = {"k": "x = y", "n": [1, 2]})");
  EXPECT_EQ(e.query.what, Dump::Var);
  EXPECT_EQ(e.query.name, "a = b");
  EXPECT_EQ(e.field, "value");
  EXPECT_EQ(e.expected, nlohmann::json::parse(R"({"k": "x = y", "n": [1, 2]})"));
  const auto f = last<ExpectStep>("start\nexpect element Tastatur 2 picture = null");
  EXPECT_EQ(f.query.index, 2);
  // A JSON null is a real expected value and not a missing one.
  EXPECT_TRUE(f.expected.is_null());
}

TEST(ScriptParser, CommentsBlankLinesAndLineEndsAreSkippedButCounted) {
  const ParsedScript s =
      parseScript("\xEF\xBB\xBF# a comment\r\n\r\n   # indented\r\n\tstart\r\nshow");
  ASSERT_FALSE(s.error);
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_EQ(s.steps[0].line, 4);
  EXPECT_EQ(s.steps[1].line, 5);
}

TEST(ScriptParser, StepsWithArguments) {
  const auto f = last<FailStep>("fail footer enabled 10");
  EXPECT_EQ(f.operation, "footer");
  // Arguments of `fail` stay text, also the key number.
  EXPECT_EQ(f.arguments, (std::vector<std::string>{"enabled", "10"}));
  const auto c = parseScript("start\ncall Rahmen 0 2235.5 \"19200\" 13695");
  ASSERT_FALSE(c.error);
  const auto& call = std::get<CallStep>(c.steps[1].action);
  EXPECT_EQ(call.member, identity::MemberId::Rahmen);
  // The spelling decides the type: 0 and 13695 become 16-bit integers, 2235.5 a double, and the
  // quoted 19200 stays text.
  EXPECT_EQ(call.arguments,
            (std::vector<Variant>{int16_t{0}, 2235.5, Variant("19200"), int16_t{13695}}));
  const auto t = parseScript("start\ntype \"ä b&€\"");
  ASSERT_FALSE(t.error);
  // The UTF-8 text is decoded to one element a character, so the three bytes of the euro sign
  // become one.
  EXPECT_EQ(std::get<TypeStep>(t.steps[1].action).text, U"ä b&€");
}

// `wait` needs no control: a script may wait for the controller before the start.
TEST(ScriptParser, WaitTakesMillisecondsAndLevelsIsADump) {
  EXPECT_EQ(last<WaitStep>("wait 1500").span, std::chrono::milliseconds(1500));
  // Zero is the lower end of the allowed range and still a valid step.
  EXPECT_EQ(last<WaitStep>("start\nwait 0").span, std::chrono::milliseconds(0));
  EXPECT_EQ(last<DumpStep>("dump levels").query.what, Dump::Levels);
}

struct BadLine {
  const char* name;
  const char* script;
  // Counted from 1, blank lines included.
  int line;
  const char* reason;  // a part of the reason
};

class MalformedScript : public testing::TestWithParam<BadLine> {};

TEST_P(MalformedScript, GivesLineAndReason) {
  const ParsedScript s = parseScript(GetParam().script);
  ASSERT_TRUE(s.error);
  // Steps read before the bad line are dropped as well, so a caller cannot run the first half of a
  // malformed script.
  EXPECT_TRUE(s.steps.empty());
  EXPECT_EQ(s.error->line, GetParam().line);
  EXPECT_NE(s.error->reason.find(GetParam().reason), std::string::npos) << s.error->reason;
}

// Rows about touching, typing or calling begin with `start`, since they would otherwise be refused
// as not started before the fault in question is reached; their line is therefore 2. "\xff" is not
// UTF-8 at all, whereas "\xe2\x86\x92" is a valid arrow that the panel's code page lacks, so the
// two get different reasons. The wait rows sit just outside the range on both sides: -1 and
// 3600001.
INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedScript,
    testing::Values(
        BadLine{"UnknownStep", "start\n\nfrobnicate", 3, "unknown step"},
        BadLine{"UnterminatedQuote", "start\ntype \"abc", 2, "unterminated"},
        BadLine{"QuoteFollowedByAWord", "start\ntype \"ab\"c", 2, "followed by a blank"},
        BadLine{"QuoteInsideAWord", "start\ntype a\"b\"", 2, "quote inside a word"},
        BadLine{"TypeNotUtf8", "start\ntype \"\xff\"", 2, "not UTF-8"},
        BadLine{"TypeUntypeableCharacter", "start\ntype \"\xe2\x86\x92\"", 2, "cannot type"},
        BadLine{"SetNotAValue", "set x = abc", 1, "not a value"},
        BadLine{"SetWithoutValue", "set x =", 1, "usage: set"},
        BadLine{"SetWithoutName", "set  = 1", 1, "variable name"},
        BadLine{"SetTwoValues", "set x = 1 2", 1, "exactly one value"},
        BadLine{"QuotedStep", "\"start\"", 1, "begins with its name"},
        BadLine{"TouchIndexBeyondTheLast", "start\ntouch Tastatur 6", 2, "no element Tastatur 6"},
        BadLine{"TouchWithoutIndex", "start\ntouch Tastatur", 2, "needs an index"},
        BadLine{"TouchUntouchable", "start\ntouch Kopf 1", 2, "cannot be touched"},
        BadLine{"TouchFooterKey12", "start\ntouch Fußzeile 12", 2, "1 to 11"},
        BadLine{"TouchSurfaceWithIndex", "start\ntouch surface 1", 2, "takes no index"},
        BadLine{"PressUnknownKey", "start\npress Tab", 2, "no key named"},
        BadLine{"CallWrongValueCount", "start\ncall KeyClick 1", 2, "takes 2 values"},
        BadLine{"CallUnknownOperation", "start\ncall Click", 2, "no public operation"},
        BadLine{"FailUnknownFooterMember", "fail footer size 3", 1, "no footer member"},
        BadLine{"FailFooterKey0", "fail footer code 0", 1, "1 to 11"},
        BadLine{"FailUnknownOperation", "fail Frobnicate", 1, "no platform operation"},
        BadLine{"FailQueryPermissionWithArgument", "fail QueryPermission now", 1, "usage"},
        BadLine{"PermitMaybe", "permit maybe", 1, "usage: permit"},
        BadLine{"DumpUnknown", "dump bogus", 1, "nothing to dump"},
        BadLine{"DumpVarWithoutName", "dump var", 1, "needs one name"},
        BadLine{"DumpVarsWithArgument", "dump vars x", 1, "takes no arguments"},
        BadLine{"DumpUnknownElement", "start\ndump element Nirgends", 2, "no element named"},
        BadLine{"ExpectNotJson", "start\nexpect state Geaendert = tru", 2, "not a JSON value"},
        BadLine{"ExpectWithoutField", "start\nexpect state = 1", 2, "a field"},
        BadLine{"ExpectWithoutEquals", "start\nexpect state Geaendert", 2, "usage: expect"},
        BadLine{"ExpectWithoutValue", "start\nexpect state x = ", 2, "JSON value after"},
        BadLine{"ResizeBeforeStart", "resize 100 100", 1, "not started"},
        BadLine{"ResizeOneSize", "start\nresize 100", 2, "usage: resize"},
        BadLine{"ShowBeforeStart", "show", 1, "not started"},
        BadLine{"DumpStateBeforeStart", "dump state", 1, "not started"},
        BadLine{"StartTwice", "start\nstart", 2, "already started"},
        BadLine{"TouchAfterTerminate", "start\nterminate\ntouch surface", 3, "not started"},
        BadLine{"WaitWithoutTime", "wait", 1, "usage: wait MS"},
        BadLine{"WaitNegative", "wait -1", 1, "0 to 3600000"},
        BadLine{"WaitLongerThanAnHour", "wait 3600001", 1, "0 to 3600000"},
        BadLine{"WaitQuoted", "wait \"10\"", 1, "whole number"},
        BadLine{"WaitDecimal", "wait 1.5", 1, "whole number"},
        BadLine{"DumpLevelsWithArgument", "dump levels 2", 1, "takes no arguments"}),
    table_test::rowName);

// 65 nested arrays are well-formed JSON and are refused for their depth alone. Brackets inside a
// JSON string are only characters, so the last script parses although they are never closed.
TEST(ScriptParser, RefusesDeeplyNestedJson) {
  const std::string deep = "start\nexpect state x = " + std::string(65, '[') + std::string(65, ']');
  const ParsedScript s = parseScript(deep);
  ASSERT_TRUE(s.error);
  EXPECT_NE(s.error->reason.find("nested too deeply"), std::string::npos);
  EXPECT_FALSE(parseScript("start\nexpect state x = \"[[[[\"").error);
}

// The bad word has 100000 characters, but the reason quotes it only in part and stays below 120,
// so one broken line cannot flood the error output.
TEST(ScriptParser, ShortensLongWordsInReasons) {
  const ParsedScript s = parseScript("set x = " + std::string(100000, 'a'));
  ASSERT_TRUE(s.error);
  EXPECT_LT(s.error->reason.size(), 120u);
}

}  // namespace
}  // namespace orlenta::script
