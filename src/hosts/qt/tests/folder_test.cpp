// The Qt host on a panel folder with links, FIFOs and a second panel: nothing outside the
// folder is read or written, nothing blocks, one writer at a time.

#include <sys/stat.h>

#include "base/tests/row_name.h"
#include "hosts/qt/tests/panel_fixture.h"

namespace orlenta::qt::testing {
namespace {

namespace fs = std::filesystem;

class FolderTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    outside = folder.string() + "-outside";
    fs::create_directories(outside);
    fs::create_directories(outside / "Parameter");
    fs::create_directories(outside / "Log");
  }
  void TearDown() override {
    PanelTest::TearDown();
    fs::remove_all(outside);
  }
  // Replaces a file or folder of the panel by a link to the same name outside, holding the
  // same contents, so that only a followed link could tell them apart.
  void linkOut(const std::string& rel) {
    const fs::path inside = folder / rel, there = outside / rel;
    fs::remove_all(there);
    fs::create_directories(there.parent_path());
    if (fs::exists(inside)) fs::rename(inside, there);
    if (!fs::exists(there)) disk_test::writeFile(there, "outside\n");
    fs::create_symlink(there, inside);
  }
  // The operator gives level 2 a new password and saves it with OK.
  void changePasswordAndSave() {
    touch("PasswortAusgabe", 2);
    press(Qt::Key_End);
    type("9");
    press(Qt::Key_Return);
    touch("Fußzeile", 10);
  }
  // Every file outside, byte by byte.
  std::map<std::string, std::string> outsideFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(outside))
      if (e.is_regular_file()) files[e.path().string()] = disk_test::readFile(e.path());
    return files;
  }
  fs::path outside;
};

struct LinkRow {
  const char* name;
  const char* link;
  bool starts;  // a process-variable file behind a link that leads out stops the panel
};

void PrintTo(const LinkRow& r, std::ostream* os) {
  *os << r.name;
}

const LinkRow kLinkRows[] = {
    {"ProgramIni", "Parameter/Program.ini", true},
    {"LogFolder", "Log", true},
    {"AuditLog", "Log/Audit.log", true},
    {"ErrorLog", "Log/ErrMessages.log", true},
    {"Picture", "Orlenta/Orlenta_Schloss_1280.gif", true},
    {"VariableFile", "Parameter/Variables.txt", false},
    {"ParameterFolder", "Parameter", false},
};

class LinkOutTest : public FolderTest, public ::testing::WithParamInterface<LinkRow> {};

TEST_P(LinkOutTest, TheOutsideFileStaysByteIdentical) {
  fs::create_directories(folder / "Log");
  linkOut(GetParam().link);
  const auto before = outsideFiles();
  if (!GetParam().starts) {
    EXPECT_THROW(open(), Failure);
  } else {
    run({{"Ch-1.intern<.passwort>", Variant(int16_t{3})}});
    changePasswordAndSave();
    host->terminate();
    host.reset();
  }
  EXPECT_EQ(outsideFiles(), before);
  EXPECT_TRUE(fs::is_symlink(folder / GetParam().link));
}

INSTANTIATE_TEST_SUITE_P(Folder, LinkOutTest, ::testing::ValuesIn(kLinkRows), table_test::rowName);

TEST_F(FolderTest, ASaveThroughALinkInsideReplacesTheTargetAndKeepsTheLink) {
  fs::create_directories(folder / "Real");
  fs::create_symlink("../Real/Program.ini", folder / "Parameter/Program.ini");
  fs::create_symlink("Real", folder / "Log");
  run({{"Ch-1.intern<.passwort>", Variant(int16_t{3})}});
  changePasswordAndSave();
  EXPECT_TRUE(fs::is_symlink(folder / "Parameter/Program.ini"));
  EXPECT_NE(read("Real/Program.ini").find("Word=22229"), std::string::npos);
  EXPECT_NE(read("Real/Audit.log").find("parameter<.pass_2>\tchanged"), std::string::npos);
}

// A FIFO at a log's path: opened for writing it would block for good, the panel never shown.
// Here a hang ends in the test's timeout, the only thing that detects it.
TEST_F(FolderTest, AFifoAtEachLogPathNeverBlocksThePanel) {
  fs::create_directories(folder / "Log");
  ASSERT_EQ(::mkfifo((folder / "Log/Audit.log").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((folder / "Log/ErrMessages.log").c_str(), 0600), 0);
  run({{"Ch-1.intern<.passwort>", Variant(int16_t{3})}});
  EXPECT_TRUE(host->window()->isVisible());
  changePasswordAndSave();
  EXPECT_NE(read("Parameter/Program.ini").find("Word=22229"), std::string::npos);
  EXPECT_EQ(savedVariables().at("parameter<.pass_2>"), Variant("22229"));
}

TEST_F(FolderTest, ASecondHostOnTheFolderIsRefusedAndTheFirstGoesOn) {
  run({{"Ch-1.intern<.passwort>", Variant(int16_t{3})}});
  const std::string variables = read("Parameter/Variables.txt");
  try {
    PanelHost second(folder.string());
    ADD_FAILURE() << "a second host on one folder";
  } catch (const Failure& f) {
    EXPECT_NE(f.description().find(folder.string()), std::string::npos) << f.description();
  }
  EXPECT_EQ(read("Parameter/Variables.txt"), variables);
  changePasswordAndSave();
  EXPECT_EQ(savedVariables().at("parameter<.pass_2>"), Variant("22229"));
}

// A journal grown past an eighth of the variable file is folded once the panel has been
// quiet for a while after the save, not by the save itself.
TEST_F(FolderTest, AGrownJournalIsFoldedWhenThePanelIsIdle) {
  PanelHost& h = run();
  h.variables().assign("plant<.note>", Variant(std::string(100000, 'n')));
  ASSERT_TRUE(h.saveVariables());
  EXPECT_NE(read("Parameter/Variables.journal").size(), 0u);
  EXPECT_EQ(read("Parameter/Variables.txt").find("nnnn"), std::string::npos);
  // Generous for a busy machine: the fold waits for two quiet seconds.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return read("Parameter/Variables.txt").find("nnnn") != std::string::npos; }, 60000));
  EXPECT_EQ(read("Parameter/Variables.journal"), "");
}

// Program.ini that cannot be rewritten because it cannot be read (a folder, a link that leads
// out): OK is reported under WerteSchreiben and told in the box of a failed save, and the
// variables still hold the change.
struct UnwritableRow {
  const char* name;
  bool link;  // a link that leads out, else a folder
};

void PrintTo(const UnwritableRow& r, std::ostream* os) {
  *os << r.name;
}

class UnwritableProgramIniTest : public FolderTest,
                                 public ::testing::WithParamInterface<UnwritableRow> {};

TEST_P(UnwritableProgramIniTest, OkTellsTheOperatorThatTheSettingsWereNotSaved) {
  if (GetParam().link) {
    linkOut("Parameter/Program.ini");
  } else {
    fs::remove(folder / "Parameter/Program.ini");
    fs::create_directories(folder / "Parameter/Program.ini");
  }
  run({{"Ch-1.intern<.passwort>", Variant(int16_t{3})}});
  changePasswordAndSave();
  ASSERT_EQ(host->messages(),
            std::vector<std::string>{"Die Einstellungen wurden nicht gespeichert."});
  const std::string log = read("Log/ErrMessages.log");
  EXPECT_NE(log.find("number=75"), std::string::npos) << log;
  EXPECT_NE(log.find("WerteSchreiben"), std::string::npos) << log;
  EXPECT_EQ(savedVariables().at("parameter<.pass_2>"), Variant("22229"));
}

const UnwritableRow kUnwritableRows[] = {
    {"Folder", false},
    {"LinkOut", true},
};

INSTANTIATE_TEST_SUITE_P(Folder, UnwritableProgramIniTest, ::testing::ValuesIn(kUnwritableRows),
                         table_test::rowName);

}  // namespace
}  // namespace orlenta::qt::testing
