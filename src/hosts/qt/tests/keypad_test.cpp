// The on-screen keypad, touched with real mouse events on the offscreen platform.

#include <QLabel>
#include <QLineEdit>
#include <fstream>

#include "base/variable_names.h"
#include "hosts/qt/keypad.h"
#include "hosts/qt/tests/panel_fixture.h"

namespace orlenta::qt::testing {
namespace {

// Attaches the keypad to a fresh panel host, taps its keys with mouse clicks and checks what
// reaches the input line and the control's state. The tests use withKeypad except for the one on
// switching the keypad on, which needs the bare host. An entry begins with a touch on a
// PasswortAusgabe field, which opens the input line and shows the keypad; tap then finds keys by
// name, and Enter or Escape ends the entry. The result is read back as state().Passwort(n).
// Settings and configuration have to be in place before withKeypad starts the control.
class KeypadTest : public PanelTest {
 protected:
  Keypad& withKeypad(std::vector<std::pair<std::string, Variant>> settings = {}) {
    open(std::move(settings));
    keypad = attachKeypad(*host, true);
    host->start();
    host->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(host->window()));
    return *keypad;
  }
  // A missing key fails here under its name instead of being clicked through a null pointer. The
  // assertion leaves only this helper, so the calling test runs on after the failure.
  void tap(const QString& name) {
    QPushButton* key = keypad->key(name);
    ASSERT_NE(key, nullptr) << name.toStdString();
    touch(key);
  }
  Keypad* keypad = nullptr;
};

TEST_F(KeypadTest, IsOffUnlessAskedFor) {
  open();
  EXPECT_EQ(attachKeypad(*host, false), nullptr);
  // With the argument still false, the variable alone now brings the keypad. It can be set on the
  // same host because the first call attached nothing.
  host->variables().assign(kKeypadVariable, Variant::boolean(true));
  EXPECT_NE(attachKeypad(*host, false), nullptr);
}

TEST_F(KeypadTest, StandsWhileTheInputLineIsOpenAndTypesAsTheKeyboardDoes) {
  withKeypad();
  EXPECT_FALSE(keypad->isVisible());
  touch("PasswortAusgabe", 2);
  ASSERT_TRUE(host->inputLine().shown());
  EXPECT_TRUE(keypad->isVisible());
  EXPECT_FALSE(keypad->geometry().intersects(host->inputLine().widget()->geometry()));

  tap("Right");  // the cursor to the end of the starting text "2222"
  // Backspace removes what is left of the cursor, so the cursor has to be at the end before the
  // four Backspaces can empty the line. Further steps right at the end must do no harm.
  for (int i = 0; i < 4; ++i) tap("Right");
  for (int i = 0; i < 4; ++i) tap("Backspace");
  EXPECT_EQ(host->inputLine().length(), 0u);
  tap("7");
  tap("Shift");
  tap("Q");  // shifted once: the key shows and types "Q", then "q" again
  tap("q");
  EXPECT_EQ(host->inputLine().length(), 3u);
  EXPECT_EQ(host->keyboardTarget(), host->widget("PseudoTaste"));  // the focus never moved
  tap("Enter");
  EXPECT_FALSE(host->inputLine().shown());
  EXPECT_FALSE(keypad->isVisible());
  EXPECT_EQ(host->control()->state().Passwort(2), "7Qq");
}

TEST_F(KeypadTest, EscapeEndsTheEntryWithItsStartingText) {
  withKeypad();
  touch("PasswortAusgabe", 1);
  tap("9");
  tap("Escape");
  EXPECT_FALSE(host->inputLine().shown());
  // The 9 went into the line, yet the password is still its starting "1111": Escape drops what was
  // typed.
  EXPECT_EQ(host->control()->state().Passwort(1), "1111");
}

TEST_F(KeypadTest, ShowsNoTextOfItsOwn) {
  withKeypad();
  touch("PasswortAusgabe", 3);
  for (const char* k : {"s", "e", "c", "r", "e", "t"}) tap(k);
  // The cast also matches subclasses, so no editor or label of any kind may sit anywhere below the
  // keypad.
  for (QWidget* w : keypad->findChildren<QWidget*>()) {
    EXPECT_EQ(qobject_cast<QLineEdit*>(w), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(w), nullptr);
  }
  for (KeypadButton* b : keypad->findChildren<KeypadButton*>()) {
    EXPECT_TRUE(b->text().isEmpty());
    // Three characters are enough for a key's legend but too few for the six typed above, so no
    // button can be echoing the entry.
    EXPECT_LE(b->label().size(), 3) << b->label().toStdString();
  }
}

// Large enough for a gloved finger on the smallest panel, with the title beside the line.
TEST_F(KeypadTest, KeysAreAtLeast48PixelsAt800x600AndTheTitleNamesTheLevel) {
  withKeypad({{"parameter<.aufloesung>", Variant(int16_t{800})}});
  touch("PasswortAusgabe", 3);
  ASSERT_TRUE(keypad->isVisible());
  EXPECT_LE(keypad->geometry().bottom(), host->widget("Fußzeile")->geometry().top());
  for (QPushButton* b : keypad->findChildren<QPushButton*>()) {
    // Keys of a page that is not showing are hidden, and a layout gives hidden widgets no space,
    // so their sizes mean nothing.
    if (!b->isVisible()) continue;
    EXPECT_GE(b->height(), 48) << b->objectName().toStdString();
    EXPECT_GE(b->width(), 48) << b->objectName().toStdString();
  }
  // The screen as a screenshot writes it holds the keypad as it stands.
  const QRect area = keypad->geometry();
  // QImage's comparison also looks at the format, so both sides are brought to the same one and
  // only the pixels decide.
  EXPECT_EQ(host->screenshot().copy(area).convertToFormat(QImage::Format_RGB32),
            keypad->grab().toImage().convertToFormat(QImage::Format_RGB32));
  EXPECT_TRUE(keypad->title()->isVisible());
  EXPECT_EQ(keypad->title()->text(), "Passwort der Stufe 3");
  EXPECT_FALSE(keypad->title()->geometry().intersects(host->inputLine().widget()->geometry()));
}

// An umlaut and a symbol: the page and the shift are touched first, the characters arrive.
TEST_F(KeypadTest, ReachesSymbolsAndAccentedCapitalsThroughItsPages) {
  withKeypad();
  touch("PasswortAusgabe", 2);
  // Empties the starting "2222". Below, pathTo is asked afresh for each character, after the taps
  // for the one before, so it answers for the page and shift then in force.
  for (int i = 0; i < 4; ++i) tap("Backspace");
  for (const char* text : {"Ä", "#", "é", "€"})
    for (const std::string& name : keypad->pathTo(text)) tap(QString::fromStdString(name));
  tap("Enter");
  // The state holds Windows-1252, one byte per character: Ä is C4, é is E9 and € is 80, while #
  // stays ASCII.
  EXPECT_EQ(host->control()->state().Passwort(2), "\xC4#\xE9\x80");
}

TEST_F(KeypadTest, TheDisplayConfigurationAsksForThePinPad) {
  // The unnamed stream closes at the end of this statement, so the section is on disk before
  // withKeypad creates the host. Append mode keeps the rest of the file.
  std::ofstream(folder / "Orlenta/Orlenta.ini", std::ios::app) << "[Keypad]\r\nLayout=numeric\r\n";
  withKeypad();
  touch("PasswortAusgabe", 1);
  EXPECT_EQ(keypad->model().layout(), runtime::KeypadLayout::Numeric);
  EXPECT_EQ(keypad->key("a"), nullptr);
  EXPECT_EQ(keypad->key("Shift"), nullptr);
  for (int i = 0; i < 4; ++i) tap("Backspace");
  for (const char* k : {"4", "2", "0", "7"}) tap(k);
  tap("Enter");
  EXPECT_EQ(host->control()->state().Passwort(1), "4207");
}

TEST_F(KeypadTest, StaysLeftToRightOnARightToLeftPanel) {
  withKeypad(
      {{runtime::hostvars::kSprache, Variant("ar")}, {vars::kArabisch, Variant::boolean(true)}});
  // Children inherit the window's direction unless they set their own, so this would mirror a
  // keypad that did not hold to left-to-right.
  host->window()->setLayoutDirection(Qt::RightToLeft);
  touch("PasswortAusgabe", 1);
  EXPECT_EQ(keypad->layoutDirection(), Qt::LeftToRight);
  // The positions are checked as well as the property, since they are what the operator sees.
  EXPECT_LT(keypad->key("1")->x(), keypad->key("2")->x());
  EXPECT_LT(keypad->key("q")->x(), keypad->key("p")->x());
}

}  // namespace
}  // namespace orlenta::qt::testing
