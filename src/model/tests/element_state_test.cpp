/*
 * Drives two elements taken from the design, a text and a line, through reading, writing, change
 * reports and failures by member name. Both share one Faults object, and the steps build on each
 * other, so their order matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/failure.h"
#include "model/element_state.h"

namespace orlenta::runtime {
namespace {

TEST(ElementState, AnswersByNameAsItsDesignGivesAndTellsEveryChange) {
  Faults faults;
  ElementState text(faults, *design::find("Beschriftung", 2));
  std::vector<std::string> seen;
  text.changed = [&](std::string_view member) { seen.emplace_back(member); };
  EXPECT_EQ(text.id(), "Beschriftung(2)");
  EXPECT_EQ(text.className(), "VWSIndex");
  EXPECT_EQ(toSingle(text.get("Top")), 3795);
  EXPECT_EQ(toText(text.get("Text")), "@Brevane.2");
  text.put("FontClass", Variant("LSU18"));
  auto font = *text.get("Font").get<Variant::Object>();
  EXPECT_EQ(toDouble(font->get("Size")), 18);
  font->put("Size", Variant(16.0f));
  // A new size set through the font object is reported as "Font", the member that holds it.
  EXPECT_EQ(seen, (std::vector<std::string>{"FontClass", "Font"}));

  ElementState line(faults, *design::find("HoLinie", 0));
  EXPECT_EQ(toSingle(line.get("Y1")), 2940);
  // A line must refuse members that other elements have, not answer with an empty value.
  for (const char* missing : {"Left", "Caption", "Font"}) {
    try {
      line.get(missing);
      ADD_FAILURE() << missing;
    } catch (const Failure& f) {
      EXPECT_EQ(f.number(), err::kNoSuchMember);
    }
  }
  faults.failNext("put", "HoLinie(0).Y1");
  EXPECT_THROW(line.put("Y1", Variant(1.0f)), Failure);
  // The refused put must leave the design's value in place.
  EXPECT_EQ(toSingle(line.get("Y1")), 2940);
}

}  // namespace
}  // namespace orlenta::runtime
