// The operator at the panel, with real Qt events through the control and the Qt host.

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "base/failure.h"
#include "base/variable_names.h"
#include "hosts/qt/tests/panel_fixture.h"
#include "runtime/files/panel_folder.h"

namespace orlenta::qt::testing {
namespace {

// Plays whole operator sessions against the real host and compares the control's state with what
// lands on disk. A touch on a PasswortAusgabe field opens the input line, Return hands the typed
// text to the state, and only footer key 10 saves it; key 11 brings the saved values back. Saved
// values are read through savedVariables, which lays the journal over the variable file, and text
// turns one of them into a string. Other tests cover refused touches, path lookup, scripted faults
// and a broken variable file.
std::string text(const runtime::VariableMap& vars, const std::string& name) {
  return toText(vars.at(name));
}

class OperatorTest : public PanelTest {
 protected:
  // Removes the starting text the entry begins with.
  void clearEntry() {
    // Backspace deletes to the left, so the cursor goes to the end first. The length is read once,
    // before the first Backspace shortens the line.
    press(Qt::Key_End);
    for (size_t n = host->inputLine().length(); n > 0; --n) press(Qt::Key_Backspace);
    ASSERT_EQ(host->inputLine().length(), 0u);
  }
};

TEST_F(OperatorTest, NewPasswordTypedAndSavedWithOkReachesTheVariablesAndProgramIni) {
  run();
  touch("PasswortAusgabe", 2);
  EXPECT_TRUE(host->inputLine().shown());
  EXPECT_EQ(host->inputLine().length(), 4u);  // the current password, masked
  clearEntry();
  type("98&7");
  EXPECT_EQ(host->inputLine().length(), 4u);
  press(Qt::Key_Return);
  EXPECT_FALSE(host->inputLine().shown());
  EXPECT_EQ(host->footer().key(10).picture, "Standard\\OK.wmf");
  EXPECT_EQ(host->footer().button(10)->text(), "OK");
  EXPECT_EQ(host->footer().button(11)->text(), "ESC");
  // Recording starts just before OK and the list is emptied, so writes made while starting or
  // typing do not count as saves.
  host->faults().recording = true;
  host->faults().clearCalls();
  touch("Fußzeile", 10);
  const std::string journal = (folder / "Parameter/Variables.journal").string();
  int saves = 0;
  for (const runtime::Call& call : host->faults().calls())
    saves += call.operation == "write" && call.argument == journal;
  EXPECT_EQ(saves, 1);  // twenty SetValue calls, one append to the journal

  const auto vars = savedVariables();
  EXPECT_EQ(text(vars, vars::passwort(2)), "98&7");
  EXPECT_EQ(text(vars, vars::passwort(1)), "1111");
  const std::string ini = read("Parameter/Program.ini");
  // The ini file takes the password as typed, the ampersand unescaped, with CRLF line ends.
  EXPECT_NE(ini.find("[Password2]\r\nWord=98&7\r\n"), std::string::npos) << ini;
  EXPECT_EQ(host->footer().key(10).picture, "Standard\\F_Zurueck.gif");
  // The mask stays what it was; the password is never shown.
  auto* field = static_cast<QLabel*>(host->widget("PasswortAusgabe", 2));
  // Ten marks stand for a password of four characters, so the field does not give away its length
  // either.
  EXPECT_EQ(field->text(), "##########");
}

TEST_F(OperatorTest, EditingKeysReachTheInputLine) {
  run();
  // PseudoTaste keeps Qt's focus before and after the input line opens; the line gets its keys
  // through it and not by taking the focus.
  EXPECT_EQ(QApplication::focusWidget(), host->widget("PseudoTaste"));
  touch("PasswortAusgabe", 1);
  EXPECT_EQ(QApplication::focusWidget(), host->widget("PseudoTaste"));
  clearEntry();
  type("abc");
  press(Qt::Key_Home);
  press(Qt::Key_Delete);  // "bc"
  press(Qt::Key_End);
  press(Qt::Key_Backspace);  // "b"
  // Puts the cursor in front of the "b", so the next character is inserted there; typed at the end
  // it would give "bx".
  press(Qt::Key_Left);
  type("x");  // "xb"
  press(Qt::Key_Return);
  touch("Fußzeile", 10);
  EXPECT_EQ(text(savedVariables(), vars::passwort(1)), "xb");
}

// Ctrl+J gives Qt's "\n", Ctrl+I a tab: control codes never enter a password, so the variable
// and Program.ini keep agreeing.
TEST_F(OperatorTest, ControlCodesNeverEnterAPassword) {
  run();
  touch("PasswortAusgabe", 1);
  clearEntry();
  type("ab");
  // As a keyboard sends them: the key, and the control code as its text.
  QTest::sendKeyEvent(QTest::Click, host->keyboardTarget(), Qt::Key_J, QStringLiteral("\n"),
                      Qt::ControlModifier);
  QTest::sendKeyEvent(QTest::Click, host->keyboardTarget(), Qt::Key_I, QStringLiteral("\t"),
                      Qt::ControlModifier);
  // Had both control codes been taken as characters, the length would be 4.
  EXPECT_EQ(host->inputLine().length(), 2u);
  type("c");
  press(Qt::Key_Return);
  touch("Fußzeile", 10);
  EXPECT_EQ(text(savedVariables(), vars::passwort(1)), "abc");
  EXPECT_NE(read("Parameter/Program.ini").find("[Password1]\r\nWord=abc\r\n"), std::string::npos);
  EXPECT_TRUE(host->reports().reports.empty());
}

TEST_F(OperatorTest, EscBringsBackTheSavedValues) {
  run();
  const std::string before = read("Parameter/Variables.txt");
  // A second kind of change beside the password, so that ESC has to bring back the key release and
  // its picture too.
  touch("Tastatur", 1);
  touch("PasswortAusgabe", 3);
  clearEntry();
  type("new");
  press(Qt::Key_Return);
  // Return alone puts the new text into the control's state, so there is something for ESC to
  // undo.
  EXPECT_EQ(host->control()->state().Passwort(3), "new");
  touch("Fußzeile", 11);
  EXPECT_EQ(host->control()->state().Passwort(3), "3333");
  EXPECT_NE(host->control()->state().TastaturFreigabe(1), 0);
  auto* key = dynamic_cast<QtKey*>(host->element("Tastatur", 1));
  EXPECT_NE(key->pictureShown()->find("Key_1280.gif"), std::string::npos);
  EXPECT_EQ(read("Parameter/Variables.txt"), before);
  // Program.ini is absent until a save writes it, so its absence shows that ESC saved nothing.
  EXPECT_FALSE(std::filesystem::exists(folder / "Parameter/Program.ini"));
}

TEST_F(OperatorTest, TouchesOnColumnsAboveTheOperatorsLevelChangeNothing) {
  run();  // level 3
  const std::string before = read("Parameter/Variables.txt");
  // The index is the level a column belongs to; 4 and 5 lie above the operator's 3.
  for (const char* name : {"PasswortAusgabe", "Tastatur", "SchlüsselSchalter1"}) touch(name, 4);
  touch("PasswortAusgabe", 5);
  EXPECT_FALSE(host->inputLine().shown());
  EXPECT_EQ(host->control()->state().Geaendert, 0);
  EXPECT_TRUE(host->messages().empty());
  // With nothing changed, this key must not write the variables either.
  touch("Fußzeile", 10);
  EXPECT_EQ(read("Parameter/Variables.txt"), before);
}

TEST_F(OperatorTest, WithoutPermissionATouchShowsTheMessageInAModalBox) {
  // The false leaves messages unanswered, so a real modal box opens.
  run({{runtime::hostvars::kBearbeitungErlaubt, Variant::boolean(false)}}, false);
  QString seen;
  // The box runs its own event loop inside touch, which returns only once the box is closed. The
  // timer therefore has to be set beforehand; it fires in that inner loop, reads the box and
  // clicks it away.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    seen = box->text();
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_TRUE(box->windowTitle().isEmpty());
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  touch("PasswortAusgabe", 1);
  EXPECT_EQ(seen, "Sie haben keine Berechtigung, die Passwörter zu ändern.");
  ASSERT_EQ(host->messages().size(), 1u);
  EXPECT_FALSE(host->inputLine().shown());
}

TEST_F(OperatorTest, ResolvePathRefusesNamesOutsideThePanelFolder) {
  run();
  for (const char* name : {"..\\..\\etc\\passwd", "/etc/passwd"})
    EXPECT_THROW(host->context().panel().ResolvePath(name), Failure) << name;
  // Backslashes and letter case follow the caller, while the result carries the names as they are
  // spelled on disk.
  EXPECT_EQ(host->context().panel().ResolvePath("standard\\F_EXIT_1280.GIF"),
            (folder / "Standard/F_Exit_1280.gif").string());
}

TEST_F(OperatorTest, ScriptedFaultsReachTheControlAndItsReports) {
  // The fault has to be set between creating the host and starting the control, so run, which does
  // both, will not do.
  open();
  host->faults().failNext("GetValue", vars::passwort(1));
  host->start();
  host->show();
  // Stops here when there is no report, because front on an empty list is undefined.
  ASSERT_FALSE(host->reports().reports.empty());
  EXPECT_EQ(host->reports().reports.front().text, "###U:### ###B:false### ###F:0###WerteLesen");
  host->terminate();
  EXPECT_EQ(host->reports().closed, 1);
  EXPECT_NE(read("Log/ErrMessages.log").find("WerteLesen"), std::string::npos);
}

TEST_F(OperatorTest, AnUnreadableVariableFileIsReportedAndLeftAlone) {
  // The file is spoiled before the host exists, because creating the host is what reads it. The
  // throw leaves the fixture's host pointer empty, which TearDown can reset all the same.
  disk_test::writeFile(folder / "Parameter/Variables.txt", "Integer x = not a number\n");
  EXPECT_THROW(open(), Failure);
  EXPECT_EQ(read("Parameter/Variables.txt"), "Integer x = not a number\n");
}

}  // namespace
}  // namespace orlenta::qt::testing
