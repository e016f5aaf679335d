// Failures on the way out: the message box that was to tell the operator, and the error
// reporter itself, failing after a first failure. The session must go on all the same.

#include <gtest/gtest.h>

#include "base/tests/row_name.h"
#include "tests/panel_session.h"

namespace orlenta::proof {
namespace {

std::string procedureOf(const memory::Report& r) {
  return r.text.substr(r.text.rfind("###") + 3);
}

struct Case {
  const char* name;
  std::function<void(Panel&)> arm;
  std::vector<std::string> reports;  // procedures, in order
  size_t messages;   // an OK after a failed reading tells which levels it did not save
  int closed;        // CloseMe calls that succeeded
  size_t saves = 2;  // without permission only the container's own WerteSchreiben saves
  // A report that never arrived is not counted, so termination has nothing to close.
  bool serverKept = false;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const std::string kPass1 = vars::passwort(1);

const Case kCases[] = {
    {"APictureThatCannotBeLoadedAndItsMessageBoxFails",
     [](Panel& p) {
       p.mp.faults.failNext("picture", kRoot + "/Orlenta/Orlenta_Schloss_1024.gif");
       p.mp.faults.failNext("MessageBox");
     },
     {},
     0,
     0},
    {"NoDisplayConfigurationAndTheNotFoundMessageFails",
     [](Panel& p) {
       p.mp.faults.failNext("open", kDisplayConfig);
       p.mp.faults.failNext("MessageBox");
     },
     {"FindeIniEintrag"},
     0,
     1},
    {"EditingRefusedAndEveryRefusalsMessageBoxFails",
     [](Panel& p) {
       p.mp.panel->permission = false;
       p.mp.faults.failAlways("MessageBox");
     },
     {"PasswortAusgabe_Click", "Tastatur_Click", "SchlüsselSchalter2_Click",
      "SchlüsselSchalter3_Click"},
     0,
     1,
     1},
    {"EditingRefusedAndTheRefusalsTextCannotBeFetched",
     [](Panel& p) {
       p.mp.panel->permission = false;
       p.mp.faults.failAlways("text");
     },
     {"PasswortAusgabe_Click", "Tastatur_Click", "SchlüsselSchalter2_Click",
      "SchlüsselSchalter3_Click"},
     0,
     1,
     1},
    {"AFailureWhoseErrorMessageServerCannotBeCreated",
     [](Panel& p) {
       p.mp.faults.failNext("GetValue", kPass1);
       p.mp.faults.failAlways("CreateObject", "ErrMessageServer");
     },
     {},
     1,
     0},
    {"AFailureWhoseReportTheServerRefuses",
     [](Panel& p) {
       p.mp.faults.failNext("GetValue", kPass1);
       p.mp.faults.failNext("ErrMessage");
     },
     {},
     1,
     0,
     2,
     true},
    {"AFailureThenCloseMeFailsAtTermination",
     [](Panel& p) {
       p.mp.faults.failNext("GetValue", kPass1);
       p.mp.faults.failNext("CloseMe");
     },
     {"WerteLesen", "UserControl_Terminate"},
     1,
     0},
};

class SecondFault : public testing::TestWithParam<Case> {};

TEST_P(SecondFault, TheSessionGoesOnAndNothingEscapes) {
  const Case& c = GetParam();
  Panel p;
  c.arm(p);
  const SessionResult r = runSession(p);
  EXPECT_TRUE(r.escaped.empty()) << r.escaped.front();
  std::vector<std::string> reported;
  for (const auto& rep : p.mp.objects.reports) reported.push_back(procedureOf(rep));
  EXPECT_EQ(reported, c.reports);
  EXPECT_EQ(p.mp.messages.shown.size(), c.messages);
  EXPECT_EQ(p.mp.objects.closed, c.closed);
  // Termination lets go of the server whether CloseMe worked or not.
  EXPECT_EQ(p.ctx.reporter.ErrServer != nullptr, c.serverKept);
  // Both saves still happened, each with the whole table.
  EXPECT_EQ(p.files.complete, std::vector<bool>(c.saves, true));
  EXPECT_EQ(p.mp.files.files[kProgramIni],
            programIniOf(p.control->state(), p.files.befores[kProgramIni]));
}

INSTANTIATE_TEST_SUITE_P(Proof, SecondFault, testing::ValuesIn(kCases), table_test::rowName);

}  // namespace
}  // namespace orlenta::proof

namespace orlenta::proof {
namespace {

// A Program.ini that is there but cannot be read must not be replaced by the five password
// sections alone: [General] and [Machine] would be lost.
TEST(ProgramIniSave, AnUnreadableProgramIniIsNotTakenForAMissingOne) {
  memory::MemoryPlatform mp;
  mp.panel->root = kRoot;
  mp.set(vars::kPasswortStufe, int16_t{5});
  mp.files.files[kProgramIni] = kProgramIniText;
  Context ctx(mp.platform());
  auto site = mp.createSite();
  Orlenta control(ctx, site->container());
  control.Initialize();
  mp.faults.failNext("open", kProgramIni);
  control.WerteSchreiben();
  EXPECT_EQ(mp.files.files[kProgramIni], kProgramIniText);
}

}  // namespace
}  // namespace orlenta::proof
