/*
 * Touches keys on a simulated screen and checks what is left behind: the flag, the key's picture,
 * the texts shown and the failures reported. A table pairs each key array with its flag, pictures
 * and handler name, and the tests, except the missing-picture one, walk its rows with a fresh
 * Screen per row. The screen's fault recorder also shows the order of effects and can make a
 * chosen call fail.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "editing_screen.h"

namespace orlenta {
namespace {

// The member pointer names a flag array without an instance; a test binds it to the state of its
// own Screen.
struct ToggleRow {
  const char* array;
  Indexed<int16_t, 1, 5> InstanceState::*flags;
  const char* on;
  const char* off;
  const char* procedure;
};

const ToggleRow kToggles[] = {
    {"Tastatur", &InstanceState::TastaturFreigabe, "/panel/Bilder/Key_1280.gif",
     "/panel/Bilder/SoftKey_1280.gif", "Tastatur_Click"},
    {"SchlüsselSchalter1", &InstanceState::Schluessel1Freigabe, "/panel/Bilder/Schloss_1280.gif",
     "/panel/standard/empty_1280.gif", "SchlüsselSchalter1_Click"},
    {"SchlüsselSchalter2", &InstanceState::Schluessel2Freigabe, "/panel/Bilder/Schloss_1280.gif",
     "/panel/standard/empty_1280.gif", "SchlüsselSchalter2_Click"},
    {"SchlüsselSchalter3", &InstanceState::Schluessel3Freigabe, "/panel/Bilder/Schloss_1280.gif",
     "/panel/standard/empty_1280.gif", "SchlüsselSchalter3_Click"},
};

TEST(ToggleTest, ATouchSignalsTheChangeFirstThenFlipsTheFlagAndItsPicture) {
  for (const ToggleRow& row : kToggles) {
    SCOPED_TRACE(row.array);
    Screen screen;
    int16_t& flag = (screen.in.s.*row.flags)(2);
    flag = 1;  // any non-zero value counts as set
    // Every platform call notes the flag as it stands at that moment.
    screen.mp.faults.caller = [&] { return std::to_string(flag); };

    screen.key(row.array, 2).touch();

    EXPECT_EQ(flag, kFalse);
    EXPECT_EQ(screen.key(row.array, 2).picture, row.off);
    EXPECT_EQ(screen.state(), "Pending");
    const auto& calls = screen.mp.faults.calls();
    // The recorded procedure text is the flag's value at the time of the call, so this call shows
    // whether KeyClick came before or after the flip.
    auto okPicture = std::find_if(calls.begin(), calls.end(), [](const memory::Call& c) {
      return c.operation == "footer.picture" && c.argument == "10";
    });
    // Stops the test if the call is absent, since the next line dereferences the iterator.
    ASSERT_NE(okPicture, calls.end());
    EXPECT_EQ(okPicture->procedure, "1");  // KeyClick ran while the flag was still set

    screen.key(row.array, 2).touch();

    EXPECT_EQ(flag, kTrue);
    EXPECT_EQ(screen.key(row.array, 2).picture, row.on);
    EXPECT_EQ(screen.in.s.Geaendert, kTrue);  // undoing a change does not clear it
    EXPECT_TRUE(screen.mp.variables->writes.empty());
    EXPECT_EQ(screen.mp.files.writes, 0);
    EXPECT_TRUE(screen.mp.reports().empty());
  }
}

TEST(ToggleTest, WithoutPermissionATouchOnlyShowsTheText) {
  for (const ToggleRow& row : kToggles) {
    SCOPED_TRACE(row.array);
    Screen screen;
    screen.in.s.BearbeitungErlaubt = kFalse;
    const std::string before = screen.snapshot();
    screen.key(row.array, 1).touch();
    EXPECT_EQ(screen.mp.messages.shown, std::vector<std::string>{"Editing is not permitted"});
    // Takes out the one expected effect, so that any other difference in the snapshot fails the
    // comparison.
    screen.mp.messages.shown.clear();
    EXPECT_EQ(screen.snapshot(), before);
  }
}

TEST(ToggleTest, AMissingPictureLeavesTheKeyEmptyAndTheFlagChanged) {
  Screen screen;
  screen.mp.pictures.missing.insert("/panel/Bilder/Key_1280.gif");
  // The flag starts unset, so this touch asks for the missing picture.
  screen.key("Tastatur", 2).touch();
  EXPECT_EQ(screen.in.s.TastaturFreigabe(2), kTrue);
  EXPECT_EQ(screen.key("Tastatur", 2).picture, "");
  EXPECT_EQ(screen.mp.messages.shown,
            std::vector<std::string>{"Picture '/panel/Bilder/Key_1280.gif' can not be loaded !"});
}

TEST(ToggleTest, AKeyThatRefusesItsPictureIsReportedUnderTheHandlersName) {
  for (const ToggleRow& row : kToggles) {
    SCOPED_TRACE(row.array);
    Screen screen;
    screen.mp.faults.failNext("put", std::string(row.array) + "(3).Picture");
    screen.key(row.array, 3).touch();
    EXPECT_EQ(screen.reportTexts(), std::vector<std::string>{reportFor(row.procedure)});
    // The signal precedes the picture, so a failed put does not take back the pending state.
    EXPECT_EQ(screen.state(), "Pending");
  }
}

}  // namespace
}  // namespace orlenta
