/*
 * Checks the splitter's line ends by collecting all lines of short texts.
 */
#include "base/line_splitter.h"

#include <gtest/gtest.h>

#include <vector>

namespace orlenta::runtime {
namespace {

std::vector<std::string> split(std::string_view text) {
  LineSplitter lines(text);
  std::vector<std::string> out;
  std::string line;
  while (lines.next(line)) out.push_back(line);
  return out;
}

TEST(LineSplitterTest, EveryLineEnd) {
  using V = std::vector<std::string>;
  EXPECT_EQ(split(""), V{});
  EXPECT_EQ(split("a"), V{"a"});
  EXPECT_EQ(split("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(split("a\r\n"), V{"a"});
  EXPECT_EQ(split("\n\n"), (V{"", ""}));
  // LF followed by CR is two line ends, not a pair, so an empty line lies between them.
  EXPECT_EQ(split("a\n\rb"), (V{"a", "", "b"}));
  EXPECT_EQ(split("a\rb\r\rc\nd\r"), (V{"a", "b", "", "c", "d"}));
  // The length is given because the literal would otherwise stop at the zero byte.
  EXPECT_EQ(split(std::string_view("a\0b\n", 4)), V{std::string("a\0b", 3)});
}

}  // namespace
}  // namespace orlenta::runtime
