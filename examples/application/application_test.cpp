// An application's own tests of the screen in its windows, built against the installed
// package as C++17 with QT_NO_KEYWORDS: the focus the application gives, nothing modal inside
// its calls, every report through its handler, and its own navigation's save, discard and
// reload. ORLENTA_SAMPLE_PANEL names the installed sample panel folder.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <orlenta/editing_permission.h>
#include <orlenta/panel_widget.h>
#include <orlenta/process_variables.h>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "src/hosts/qt/tests/wait_until.h"
#include "tests/controller_process.h"

namespace {

namespace fs = std::filesystem;
using orlenta::PanelWidget;
using orlenta::qt::testing::waitUntil;

// A file that cannot be opened gives an empty string, so a search in it finds nothing instead of
// throwing.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the text is written out before the caller goes on.
void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A folder of the test's own below TMPDIR, gone at the end.
struct ScratchFolder {
  fs::path path;
  ScratchFolder() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/orlenta-application-XXXXXX";
    // mkdtemp replaces the six X in the string itself, so the pattern is the real folder name only
    // after this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path = pattern;
  }
  ~ScratchFolder() {
    // With an error code remove_all reports a failure there instead of throwing out of the
    // destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A timer due at once counts every turn of an event loop run inside a call.
struct EventLoopTurns {
  QTimer timer;
  int turns = 0;
  // The counter moves only while an event loop runs, so turns still being 0 after a call proves
  // that the call ran none. The lambda holds this, so the object must stay where it was built.
  EventLoopTurns() {
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [this] { ++turns; });
    timer.start();
  }
};

// Gives each test its own copy of the sample panel, so saves and deleted files never reach the
// sample or another test. A test calls open() to put the panel into a window, then drives it by
// element names through touch() and enterPassword(), and judges it by its signals, the reports and
// the files in the folder.
class ApplicationTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps googletest from running the test body, which could do nothing
  // without the copied folder.
  void SetUp() override {
    const char* sample = getenv("ORLENTA_SAMPLE_PANEL");
    ASSERT_NE(sample, nullptr) << "ORLENTA_SAMPLE_PANEL is not set";
    folder = scratch.path / "panel";
    fs::copy(sample, folder, fs::copy_options::recursive);
  }
  // The window must go while reports still exists, because the panel's report handler appends to
  // it and closing can report. Left to the destructor, members would go in reverse order, reports
  // before window.
  void TearDown() override { window.reset(); }

  // The panel in a window of the application's; `adjust` changes the options first.
  void open(const std::function<void(PanelWidget::Options&)>& adjust = {}) {
    PanelWidget::Options options;
    options.panelFolder = QString::fromStdString(folder.string());
    options.answerMessages = true;
    options.report = [this](const QString& line) { reports << line; };
    // Runs after the defaults, so a test can override any of them, and before the panel is built,
    // which takes the options in its constructor.
    if (adjust) adjust(options);
    // A second open() in one test destroys the earlier window, and the panel in it, at this
    // assignment.
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    panel = new PanelWidget(options, window.get());
    layout->addWidget(panel);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // The screen starts on the turn of the event loop after the first show.
    ASSERT_TRUE(waitUntil([this] { return panel->level() != 0; }, 20000));
  }
  QLineEdit* lineEditBeside() {
    auto* edit = new QLineEdit(window.get());
    window->layout()->addWidget(edit);
    edit->show();
    window->activateWindow();
    // Keyboard focus exists only in an active window, so the callers' focus checks depend on this
    // wait. ASSERT cannot be used in a function that returns a value, hence EXPECT.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return edit;
  }
  // The focus widget is null when no window of the application has the focus, which counts as the
  // panel not having it.
  bool panelHasFocus() const {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && panel->isAncestorOf(focus);
  }
  void touch(const char* name) {
    QWidget* part = panel->findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(part, nullptr) << name;
    QTest::mouseClick(part, Qt::LeftButton, {}, part->rect().center());
  }
  // Looked up anew for each key, since a key may move the focus. Keys fall back to the panel
  // itself when the focus is elsewhere, so they never land in a control of the application's
  // beside it.
  QWidget* keys() const {
    QWidget* focus = QApplication::focusWidget();
    return focus && panel->isAncestorOf(focus) ? focus : panel;
  }
  // The operator gives level 2 a new password and confirms it; OK is still to come.
  void enterPassword(const QString& text) {
    touch("PasswortAusgabe(2)");
    // End and twelve Backspaces remove an old word of up to twelve characters, so that the new
    // text stands alone.
    QTest::keyClick(keys(), Qt::Key_End);
    for (int n = 0; n < 12; ++n) QTest::keyClick(keys(), Qt::Key_Backspace);
    QTest::keyClicks(keys(), text);
    QTest::keyClick(keys(), Qt::Key_Return);
  }
  // The pattern wants Word as the first entry of the section, with only white space between. The
  // closing \b keeps 2468 from matching a saved 24680. The word goes into the pattern unescaped,
  // so it should hold plain letters and digits.
  bool savedPassword(const std::string& word) const {
    return std::regex_search(readFile(folder / "Parameter/Program.ini"),
                             std::regex("\\[Password2\\]\\s+Word=" + word + "\\b"));
  }

  // Declared first and so destroyed last, which deletes the folder only after the window using it
  // has gone.
  ScratchFolder scratch;
  fs::path folder;
  std::unique_ptr<QWidget> window;
  // Owned by the window as its Qt child. It dangles after window.reset() until the next open().
  PanelWidget* panel = nullptr;
  QStringList reports;
};

TEST_F(ApplicationTest, TheFocusIsTheApplicationsToGive) {
  open();
  QLineEdit* edit = lineEditBeside();
  EXPECT_FALSE(panelHasFocus()) << "taken on its own";

  edit->setFocus();
  QTest::keyClicks(edit, "ab");
  EXPECT_EQ(edit->text(), "ab");

  // A touch on the panel gives it the keys; the application takes them back by setFocus and
  // by a click.
  touch("PasswortAusgabe(2)");
  EXPECT_TRUE(panelHasFocus());
  edit->setFocus();
  QApplication::processEvents();
  EXPECT_TRUE(edit->hasFocus());
  QTest::keyClicks(edit, "c");
  // The "ab" typed before the touch and the "c" after it make "abc": no key was lost to the panel
  // on the way.
  EXPECT_EQ(edit->text(), "abc");
  panel->setFocus();
  EXPECT_TRUE(panelHasFocus());
  QTest::mouseClick(edit, Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(edit->hasFocus());
}

TEST_F(ApplicationTest, APanelOnAHiddenPageHoldsNoFocus) {
  open();
  // This only ends the layout's hold on the panel, which stays a child of the window until
  // addWidget() below moves it, already started, into the pages.
  window->layout()->removeWidget(panel);
  auto* pages = new QStackedWidget(window.get());
  window->layout()->addWidget(pages);
  // The first page added becomes the current one, so the panel is visible and can be touched until
  // the login page replaces it.
  pages->addWidget(panel);
  auto* login = new QLineEdit;
  pages->addWidget(login);
  pages->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  touch("PasswortAusgabe(2)");
  ASSERT_TRUE(panelHasFocus());

  pages->setCurrentWidget(login);
  QApplication::processEvents();
  EXPECT_FALSE(panelHasFocus());
  login->setFocus();
  QApplication::processEvents();
  QTest::keyClicks(login, "login");
  EXPECT_EQ(login->text(), "login");
  EXPECT_FALSE(panelHasFocus());
}

TEST_F(ApplicationTest, AnEmptyFolderGivesAnInvalidWidgetAtOnceAndStaysEmpty) {
  ScratchFolder empty;
  EventLoopTurns loop;
  PanelWidget::Options options;
  options.panelFolder = QString::fromStdString(empty.path.string());
  // The widget is never shown and no events are processed, so validity, error text and the
  // untouched folder are the constructor's work alone.
  PanelWidget widget(options);
  EXPECT_EQ(loop.turns, 0) << "an event loop ran inside the constructor";
  EXPECT_FALSE(widget.isValid());
  EXPECT_TRUE(widget.errorString().contains("No panel folder"))
      << widget.errorString().toStdString();
  EXPECT_TRUE(fs::is_empty(empty.path));
}

// A folder whose pictures are missing: the screen has messages for the operator. None comes
// inside the constructor or a property setter; with a handler they reach the application from
// the event loop, and no box ever opens.
TEST_F(ApplicationTest, MessagesComeFromTheEventLoopToTheApplicationsHandler) {
  for (const auto& entry : fs::directory_iterator(folder / "Orlenta"))
    if (entry.path().extension() == ".gif") fs::remove(entry.path());
  QStringList messages;
  bool modalSeen = false;
  QTimer watch;
  // A modal box runs an event loop of its own, in which this timer still fires, so a box opened in
  // the middle of a call is caught too.
  QObject::connect(&watch, &QTimer::timeout,
                   [&] { modalSeen = modalSeen || QApplication::activeModalWidget() != nullptr; });
  watch.start(5);
  EventLoopTurns loop;
  PanelWidget::Options options;
  options.panelFolder = QString::fromStdString(folder.string());
  options.message = [&](const QString& text) { messages << text; };
  auto constructed = std::make_unique<PanelWidget>(options);
  EXPECT_EQ(loop.turns, 0) << "an event loop ran inside the constructor";
  constructed.reset();

  open([&](PanelWidget::Options& o) {
    o.answerMessages = false;
    o.message = [&](const QString& text) { messages << text; };
  });
  ASSERT_TRUE(waitUntil([&] { return !messages.isEmpty(); }, 20000));
  EXPECT_TRUE(messages.first().contains("can not be loaded")) << messages.first().toStdString();

  // No events are processed between the setter and the check, so a larger count could only come
  // from inside the setter. The level itself changes later, from the event loop.
  const auto before = messages.size();
  panel->setLevel(4);
  EXPECT_EQ(messages.size(), before) << "a message inside the setter";
  ASSERT_TRUE(waitUntil([&] { return panel->level() == 4; }, 20000));
  EXPECT_FALSE(modalSeen);
}

// The controller's thread loses the controller: its report reaches the application's handler
// and nothing reaches standard error.
TEST_F(ApplicationTest, ControllerReportsReachTheHandlerNotStandardError) {
  const fs::path map = folder / "Parameter/Modbus.ini.example";
  // The controller has to run before the settings are written, because its port replaces the 5020
  // of the example, and both must be done before open() reads the folder.
  orlenta::proof::ControllerProcess controller(map.string(),
                                               (folder / "Parameter/Variables.txt").string());
  std::string settings = readFile(map);
  settings = std::regex_replace(settings, std::regex("Port=5020"),
                                "Port=" + std::to_string(controller.port()));
  settings = std::regex_replace(settings, std::regex("TimeoutMs=500"), "TimeoutMs=5000");
  writeFile(folder / "Parameter/Modbus.ini", settings);

  const fs::path errorFile = scratch.path / "stderr";
  std::fflush(stderr);
  // Keeps the real standard error so that it can be put back. The redirection works on descriptor
  // 2 itself, so it also catches output from other threads and from libraries.
  const int kept = dup(2);
  std::FILE* capture = std::fopen(errorFile.c_str(), "w");
  ASSERT_NE(capture, nullptr);
  dup2(fileno(capture), 2);
  open();
  // True while some label of the screen still says that the controller is being read.
  const auto reading = [this] {
    for (QLabel* label : panel->findChildren<QLabel*>())
      if (label->text().contains("Steuerung wird gelesen")) return true;
    return false;
  };
  // The controller is killed only once the first reading is over. The results are kept in
  // variables and asserted later, since a failed ASSERT here would leave the test with standard
  // error still redirected.
  const bool read = waitUntil([&] { return !reading(); }, 20000);
  controller.kill();
  const bool offline = waitUntil([&] { return !panel->controllerOnline(); }, 60000);
  const bool reported =
      waitUntil([&] { return reports.join("\n").contains("controller offline"); }, 20000);
  // Closed before standard error is put back, so that whatever the panel writes while it goes is
  // captured as well.
  window.reset();
  std::fflush(stderr);
  dup2(kept, 2);
  close(kept);
  std::fclose(capture);
  ASSERT_TRUE(read && offline);
  EXPECT_TRUE(reported) << reports.join("\n").toStdString();
  const std::string written = readFile(errorFile);
  EXPECT_EQ(written.find("controller offline"), std::string::npos) << written;
  EXPECT_EQ(written.find("orlenta:"), std::string::npos) << written;
}

TEST_F(ApplicationTest, SaveDiscardAndReloadForTheApplicationsNavigation) {
  open();
  int saved = 0;
  QObject::connect(panel, &PanelWidget::saved, [&] { ++saved; });
  enterPassword("2468");
  ASSERT_TRUE(panel->pending());
  panel->save();
  ASSERT_TRUE(waitUntil([&] { return saved == 1 && !panel->pending(); }, 20000));
  // The file is waited for separately, so the test does not rest on the signal and the file
  // changing at the same moment.
  ASSERT_TRUE(waitUntil([&] { return savedPassword("2468"); }, 20000));

  enterPassword("1111");
  panel->discard();
  ASSERT_TRUE(waitUntil([&] { return !panel->pending(); }, 20000));
  enterPassword("2222");
  panel->reload();
  ASSERT_TRUE(waitUntil([&] { return !panel->pending(); }, 20000));
  QApplication::processEvents();
  // Still 1 after 1111 was discarded and 2222 dropped by the reload, so neither led to a save. The
  // events processed just before let a late signal count.
  EXPECT_EQ(saved, 1);
  EXPECT_TRUE(savedPassword("2468"));
}

// The application's own permission in place of the folder's variable: asked as the screen
// starts; one that says no, or throws, lets no entry open, and the operator is told why.
struct Permission : orlenta::EditingPermission {
  // The answer is 1 for yes, 0 for no and negative for a throw. The call is counted before the
  // throw, so a failing permission still shows that it was asked.
  explicit Permission(int answer) : answer(answer) {}
  bool editingPermitted() override {
    ++asked;
    if (answer < 0) throw std::runtime_error("user database unreachable");
    return answer != 0;
  }
  int answer;
  int asked = 0;
};

TEST_F(ApplicationTest, TheApplicationsOwnPermissionDecidesWhetherTheOperatorMayEdit) {
  const std::string variables = readFile(folder / "Parameter/Variables.txt");
  const std::string denied = std::regex_replace(
      variables, std::regex("bearbeitung_erlaubt> = True"), "bearbeitung_erlaubt> = False");
  // Makes sure the replacement matched. With the folder's variable at False, an entry that opens
  // for answer 1 can only be due to the application's permission.
  ASSERT_NE(denied, variables);
  writeFile(folder / "Parameter/Variables.txt", denied);
  for (int answer : {1, 0, -1}) {
    SCOPED_TRACE(answer);
    auto permission = std::make_shared<Permission>(answer);
    QStringList messages;
    // The list belongs to the fixture and would carry the previous round's reports into this one.
    reports.clear();
    open([&](PanelWidget::Options& o) {
      o.permission = permission;
      o.message = [&](const QString& text) { messages << text; };
    });
    EXPECT_GE(permission->asked, 1);
    enterPassword("2468");
    if (answer == 1) {
      EXPECT_TRUE(waitUntil([&] { return panel->pending(); }, 20000));
    } else {
      EXPECT_TRUE(waitUntil([&] { return !messages.filter("Berechtigung").isEmpty(); }, 20000));
      EXPECT_FALSE(panel->pending());
    }
    // The exception's text must be in the reports for -1 and absent for 1 and 0, so the emptiness
    // is compared with answer != -1.
    EXPECT_EQ(reports.filter("user database unreachable").isEmpty(), answer != -1);
    panel->discard();
    // Must happen within the round, because the message handler refers to this round's messages.
    window.reset();
  }
}

// The five levels' settings in the application's own PLC driver: what it has not read yet is
// nothing the screen writes back, it is written before Program.ini and the audit, a write it
// refuses commits nothing, and valuesChanged() from its own thread brings new values in.
class PlcVariables : public orlenta::ProcessVariables {
 public:
  // Level 1 starts with the password "plc1" and four flags at false, and the others likewise up to
  // "plc5".
  PlcVariables() {
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      values["parameter<.pass_" + n + ">"] = std::string("plc") + n;
      for (const char* flag : {"_tast>", "_schl_1>", "_schl_2>", "_schl_3>"})
        values["parameter<.pass_" + n + flag] = false;
    }
    values.erase("parameter<.pass_3>");  // not read from the PLC yet
  }
  // Goes by the name alone, so level 3's password is claimed as the driver's although value() has
  // nothing for it yet.
  bool holds(const std::string& name) const override {
    return name.rfind("parameter<.pass_", 0) == 0;
  }
  // No value means that the PLC has not been read for this name, which differs from an empty
  // password or a false flag.
  std::optional<orlenta::ProcessValue> value(const std::string& name) override {
    std::lock_guard<std::mutex> lock(mutex);
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  // All or nothing: the refusal is checked before the first value is stored, and the reason goes
  // back in why. The lock is held throughout, so value() never sees half a save.
  bool write(const std::vector<std::pair<std::string, orlenta::ProcessValue>>& save,
             std::string& why) override {
    std::lock_guard<std::mutex> lock(mutex);
    if (!refusal.empty()) {
      why = refusal;
      return false;
    }
    for (const auto& [name, value] : save) {
      written[name] = value;
      values[name] = value;
    }
    return true;
  }
  // Changes the value without telling the screen. The caller follows with valuesChanged(), after
  // the lock has been released here.
  void setFromPlc(const std::string& name, orlenta::ProcessValue value) {
    std::lock_guard<std::mutex> lock(mutex);
    values[name] = std::move(value);
  }

  std::mutex mutex;
  std::map<std::string, orlenta::ProcessValue> values;
  // Holds only what an accepted write() brought, never the starting values, so it shows exactly
  // what the screen sent.
  std::map<std::string, orlenta::ProcessValue> written;
  std::string refusal;
};

TEST_F(ApplicationTest, TheApplicationsOwnVariablesAreTheMasterOfTheSave) {
  auto plc = std::make_shared<PlcVariables>();
  QStringList failures;
  open([&](PanelWidget::Options& o) { o.variables = plc; });
  QObject::connect(panel, &PanelWidget::saveFailed, [&](const QString& why) { failures << why; });
  int saved = 0;
  QObject::connect(panel, &PanelWidget::saved, [&] { ++saved; });

  plc->refusal = "PLC does not answer";
  enterPassword("2468");
  panel->save();
  ASSERT_TRUE(waitUntil([&] { return !failures.isEmpty(); }, 20000));
  EXPECT_TRUE(failures.join("|").contains("PLC does not answer"))
      << failures.join("|").toStdString();
  EXPECT_EQ(saved, 0);
  EXPECT_FALSE(savedPassword("2468"));
  // The refusal came first, so neither the driver nor Program.ini took the password and no saved
  // signal was sent.
  EXPECT_TRUE(plc->written.empty());

  // From the driver's own thread: a flag of level 4 changes in the PLC meanwhile.
  std::thread driver([&] {
    plc->setFromPlc("parameter<.pass_4_tast>", true);
    plc->valuesChanged();
  });
  // After the join the new flag is certainly stored. The events processed next give the screen its
  // turn to take up the notice from the other thread.
  driver.join();
  QApplication::processEvents();
  plc->refusal.clear();
  enterPassword("2468");
  panel->save();
  ASSERT_TRUE(waitUntil([&] { return saved == 1 && !panel->pending(); }, 20000));
  ASSERT_TRUE(waitUntil([&] { return savedPassword("2468"); }, 20000));
  EXPECT_EQ(std::get<std::string>(plc->written.at("parameter<.pass_2>")), "2468");
  EXPECT_EQ(plc->written.count("parameter<.pass_3>"), 0u) << "a value never read is written";
  const std::string ini = readFile(folder / "Parameter/Program.ini");
  // The word plc4 is the driver's starting value and Keyboard=true is the flag changed by the
  // thread after the start, so the file follows the driver's current values.
  EXPECT_TRUE(std::regex_search(ini, std::regex("\\[Password4\\]\\s+Word=plc4\\s+Keyboard=true")))
      << ini;
  EXPECT_FALSE(std::regex_search(ini, std::regex("\\[Password3\\]\\s+Word="))) << ini;
  EXPECT_EQ(readFile(folder / "Parameter/Variables.txt").find("2468"), std::string::npos)
      << "the folder's store is no master of the PLC's variables";
  EXPECT_NE(readFile(folder / "Log/Audit.log").find("parameter<.pass_2>\tchanged"),
            std::string::npos);
}

TEST_F(ApplicationTest, HidingKeepsTheChangesAndClosingDiscardsThemWithAReport) {
  open();
  enterPassword("3579");
  window->hide();
  QApplication::processEvents();
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  EXPECT_TRUE(panel->pending());

  // Deleting a child takes it out of its parent, so the later window.reset() does not delete it
  // again. No events run before the next check, so the report must come from the destruction
  // itself.
  delete panel;
  panel = nullptr;
  EXPECT_TRUE(reports.join("\n").contains("discarded")) << reports.join("\n").toStdString();
  window.reset();
  EXPECT_FALSE(savedPassword("3579"));
}

}  // namespace

// Widgets need the application object before any test builds one, which is why the tests have a
// main of their own.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
