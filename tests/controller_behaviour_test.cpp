// The panel against controllers that behave as PLCs in the field do, each the simulated one
// (python3-pymodbus) on loopback with the options that make it so: the whole session (start,
// show, edit, OK, read back, a change elsewhere reaching the screen, a conflict) saves and reads
// back with each. A controller that lacks some registers, or takes fewer at once than the map
// asks for, has its blocks read in pieces: what it lacks fails alone, reported once an event
// with its exception and addresses, and the controller stays online.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/controller_panel.h"
#include "tests/serial_line.h"

namespace orlenta::proof {
namespace {

struct Behaviour {
  const char* name;
  std::vector<std::string> simulator;  // its options
  std::string connection;              // lines added to [Connection]
  bool combined, mask;                 // functions 23 and 22 still sent after the session
  const char* reported = nullptr;      // what the error log holds; nullptr: nothing
};

void PrintTo(const Behaviour& b, std::ostream* os) {
  *os << b.name;
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Each behaviour on TCP and on a serial line.
class ControllerBehaviour : public ::testing::TestWithParam<std::tuple<Behaviour, Way>> {};

TEST_P(ControllerBehaviour, WholeSessionSavesAndReadsBack) {
  const Behaviour& b = std::get<0>(GetParam());
  const WayToController way(std::get<1>(GetParam()));
  ControllerProcess controller(kExampleMap, kSampleValues, 0, way.simulator(b.simulator));
  ControllerFolder f(way.map(mapWith(controller.port(), b.connection)));
  ControllerPanel panel(f.folder.path());
  EXPECT_EQ(panel.state().Passwort(2), "2222");
  EXPECT_EQ(panel.state().Schluessel1Freigabe(3), kTrue);

  panel.changePassword(2, "geheim");
  panel.toggle("Tastatur", 1);
  panel.toggle("SchlüsselSchalter1", 3);
  EXPECT_TRUE(panel.ok());
  EXPECT_FALSE(panel.rt.controllerOffline());
  // A refused block's levels were not read: OK says it kept them, and nothing more.
  EXPECT_EQ(panel.mp.messages.shown.size(), b.reported ? 1u : 0u);
  EXPECT_FALSE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerNotSaved)));
  const auto logHolds = [&] {
    if (!b.reported) return f.errorLog().empty();
    return f.errorLog().find(b.reported) != std::string::npos &&
           f.errorLog().find("not saved") == std::string::npos;
  };
  EXPECT_TRUE(logHolds()) << f.errorLog();

  Client client(controller.port());
  EXPECT_EQ(client.password(2), "geheim");
  EXPECT_EQ(client.flags(1), 0b0000);
  EXPECT_EQ(client.flags(3), 0b0101);  // key switch 1 off, the others as they were
  EXPECT_EQ(client.password(3), "3333");
  const std::string audit = f.audit();
  EXPECT_NE(audit.find("parameter<.pass_2>\tchanged"), std::string::npos);
  EXPECT_NE(audit.find("parameter<.pass_3_schl_1>\tBoolean True\tBoolean False"),
            std::string::npos);
  EXPECT_EQ(panel.rt.controller->combinedInUse(), b.combined);
  EXPECT_EQ(panel.rt.controller->maskWriteInUse(), b.mask);

  // A change made elsewhere while nothing waits: the next scan brings it to the screen.
  client.setFlags(1, 0b0001);
  panel.settle();
  EXPECT_EQ(panel.state().Passwort(2), "geheim");
  EXPECT_EQ(panel.state().TastaturFreigabe(1), kTrue);
  EXPECT_EQ(panel.state().Schluessel1Freigabe(3), kFalse);

  // A conflict: a change waits while another client changes the same password. The level is
  // marked, and OK writes over it and says so; a second save in the same connection, on the
  // functions it settled on.
  panel.changePassword(2, "zweite");
  panel.toggle("SchlüsselSchalter2", 2);
  client.setPassword(2, "fremd");
  panel.settle();
  EXPECT_EQ(panel.session.levelMarks()(2), session::LevelMark::Moved);
  EXPECT_EQ(panel.state().Passwort(2), "zweite");
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(client.password(2), "zweite");
  EXPECT_EQ(client.flags(2), 0b0111);
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerOverwrote)));
  EXPECT_EQ(panel.session.levelMarks()(2), session::LevelMark::None);
  EXPECT_TRUE(logHolds()) << f.errorLog();
}

INSTANTIATE_TEST_SUITE_P(
    Plcs, ControllerBehaviour,
    ::testing::Combine(
        ::testing::Values(
            Behaviour{"cooperative", {}, "", true, true},
            Behaviour{"no_function_23", {"--no-function-23"}, "", false, true},
            // Silence costs one TimeoutMs, once: the save reconnects and goes on with 16 and 3.
            Behaviour{"silent_function_23", {"--silent-function-23"}, "", false, true},
            Behaviour{"no_function_22", {"--no-function-22"}, "", true, false},
            Behaviour{"silent_function_22", {"--silent-function-22"}, "", true, false},
            Behaviour{
                "neither_23_nor_22", {"--no-function-23", "--no-function-22"}, "", false, false},
            Behaviour{"functions_off_in_the_map",
                      {"--no-function-23", "--no-function-22"},
                      "Function23=off\nMaskWrite=off\n",
                      false,
                      false},
            Behaviour{"ten_registers_a_request",
                      {"--max-registers", "10"},
                      "MaxRegisters=10\n",
                      true,
                      true},
            Behaviour{"slow", {"--delay", "200"}, "", true, true},
            // Level 4's block is refused; the levels the session changes are not in it.
            Behaviour{"level_4_missing",
                      {"--missing", "18-23"},
                      "MaxRegisters=6\n",
                      true,
                      true,
                      "exception 02 (Illegal data address) for holding registers 18 to 23"},
            // Level 5 is missing from the one block of all five: the block is read in pieces.
            Behaviour{"level_5_missing",
                      {"--missing", "24-29"},
                      "",
                      true,
                      true,
                      "exception 02 (Illegal data address) for holding registers 24 to 29"},
            // A controller that takes fewer registers a request than the map's MaxRegisters.
            Behaviour{"capped_below_max_registers", {"--max-registers", "10"}, "", true, true}),
        ::testing::Values(Way::Tcp, Way::SerialLine)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + nameOf(std::get<1>(info.param));
    });

class ControllerRefusals : public ::testing::Test {};

// Level 4's registers answer exception 02: its block fails, reported once; every other level
// is read and saved, and the controller stays online.
TEST_F(ControllerRefusals, AMissingBlockFailsOnlyItsVariablesReportedOnce) {
  ControllerProcess controller(kExampleMap, kSampleValues, 0, {"--missing", "18-23"});
  ControllerFolder f(mapWith(controller.port(), "MaxRegisters=6\n"));
  ControllerPanel panel(f.folder.path());
  EXPECT_FALSE(panel.rt.controllerOffline());
  const std::string log = f.errorLog();
  EXPECT_EQ(count(log, "exception 02"), 1u) << log;
  EXPECT_NE(log.find("holding registers 18 to 23"), std::string::npos) << log;
  EXPECT_EQ(panel.state().Passwort(3), "3333");
  EXPECT_EQ(panel.state().Passwort(5), "");
  EXPECT_EQ(panel.state().Schluessel3Freigabe(5), kTrue);
  // Its level is shown as not read; the others as they are.
  EXPECT_EQ(panel.session.levelMarks()(4), session::LevelMark::Unread);
  EXPECT_EQ(panel.session.levelMarks()(3), session::LevelMark::None);

  panel.changePassword(3, "drei");
  EXPECT_TRUE(panel.ok());
  EXPECT_EQ(Client(controller.port()).password(3), "drei");
  // Each show reports it once again.
  panel.show();
  EXPECT_EQ(count(f.errorLog(), "exception 02"), 2u);
  EXPECT_FALSE(panel.rt.controllerOffline());
}

// Level 5 is missing from the one block of all five levels (exception 02 for the block): the
// block is read in halves and those again, levels 1 to 4 are read and saved, and level 5 is
// marked and reported, by its addresses. What was found holds: a scan asks only for the pieces
// the controller has.
TEST_F(ControllerRefusals, ALevelMissingFromTheBlockIsSplitOffAndTheOthersAreReadAndSaved) {
  ControllerProcess controller(kExampleMap, kSampleValues, 0, {"--missing", "24-29"});
  ControllerFolder f(mapFor(controller.port()));
  // An operator of level 5, who may change levels 4 and 5.
  const fs::path variables = f.folder / "Parameter/Variables.txt";
  writeFile(variables,
            std::regex_replace(readFile(variables), std::regex("intern<\\.passwort> = 3"),
                               "intern<.passwort> = 5"));
  ControllerPanel panel(f.folder.path());
  EXPECT_FALSE(panel.rt.controllerOffline());
  const std::string refusal = "exception 02 (Illegal data address) for holding registers 24 to 29";
  EXPECT_EQ(count(f.errorLog(), refusal), 1u) << f.errorLog();
  EXPECT_EQ(panel.state().Passwort(4), "4444");
  EXPECT_EQ(panel.state().Schluessel1Freigabe(4), kTrue);
  EXPECT_EQ(panel.session.levelMarks()(5), session::LevelMark::Unread);
  EXPECT_EQ(panel.session.levelMarks()(4), session::LevelMark::None);
  // Holding registers 0 to 16, 17 to 22 and 23, none of 24 to 29.
  for (int scan = 0; scan < 2; ++scan) {
    const long before = panel.rt.controller->requests();
    panel.settle();
    EXPECT_EQ(panel.rt.controller->requests() - before, 3) << "scan " << scan;
  }

  panel.changePassword(4, "vier");
  panel.toggle("Tastatur", 4);
  EXPECT_TRUE(panel.ok());
  Client client(controller.port());
  EXPECT_EQ(client.password(4), "vier");
  EXPECT_EQ(client.flags(4), 0b1111);
  EXPECT_FALSE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerNotSaved)));
  // A password entered for level 5 is not saved, and not sent: nothing is written into cells
  // the controller refused (it would refuse the write too, "Writing to the controller ...").
  panel.changePassword(5, "fuenf");
  EXPECT_FALSE(panel.ok());
  EXPECT_TRUE(has(panel.mp.messages.shown, text(panel.rt, texts::kControllerNotSaved)));
  EXPECT_NE(f.errorLog().find("text=\"controller not saved\""), std::string::npos);
  EXPECT_EQ(count(f.errorLog(), refusal), 2u) << f.errorLog();
  EXPECT_EQ(f.errorLog().find("Writing to"), std::string::npos) << f.errorLog();
  EXPECT_FALSE(panel.rt.controllerOffline());
}

// A controller that takes fewer registers a request than the map asks for answers exception
// 03: its blocks are read in pieces it takes, and a save's writes are cut to them, so that
// nothing is refused and nothing reported.
TEST_F(ControllerRefusals, ACappedControllerIsReadAndWrittenInPiecesItTakes) {
  ControllerProcess controller(kExampleMap, kSampleValues, 0, {"--max-registers", "10"});
  ControllerFolder f(mapWith(controller.port(), "MaskWrite=off\n"));
  ControllerPanel panel(f.folder.path());
  EXPECT_EQ(panel.state().Passwort(5), "");
  EXPECT_EQ(panel.state().Passwort(1), "1111");
  // Registers 0 to 10 change: one run, more than one request of 10 takes.
  panel.changePassword(1, "eins");
  panel.toggle("Tastatur", 1);
  panel.changePassword(2, "zwei");
  EXPECT_TRUE(panel.ok());
  EXPECT_TRUE(panel.mp.messages.shown.empty());
  EXPECT_EQ(f.errorLog(), "");
  Client client(controller.port());
  EXPECT_EQ(client.password(1), "eins");
  EXPECT_EQ(client.flags(1), 0b0000);
  EXPECT_EQ(client.password(2), "zwei");
}

// A controller that takes fewer registers at once than a password has: each password is
// refused on its own (exception 03), each reported once an event by its addresses, and the
// flags beside them are read.
TEST_F(ControllerRefusals, EachRefusedVariableIsReportedOnceAnEventByItsAddresses) {
  ControllerProcess controller(kExampleMap, kSampleValues, 0, {"--max-registers", "4"});
  ControllerFolder f(mapFor(controller.port()));
  ControllerPanel panel(f.folder.path());
  EXPECT_FALSE(panel.rt.controllerOffline());
  for (int show = 1; show <= 2; ++show) {
    for (int level = 1; level <= 5; ++level) {
      const int first = (level - 1) * 6;
      const std::string refusal = "exception 03 (Illegal data value) for holding registers " +
                                  std::to_string(first) + " to " + std::to_string(first + 4);
      EXPECT_EQ(count(f.errorLog(), refusal), static_cast<size_t>(show)) << f.errorLog();
    }
    if (show == 1) panel.show();
  }
  const auto flag = panel.rt.controller->image("parameter<.pass_3_schl_1>");
  ASSERT_TRUE(flag.value) << flag.unread;
  EXPECT_EQ(toBoolean(*flag.value), kTrue);
}

// The panel: its show comes before the first scan's answer, which refuses the block
// (exception 02). The log still says why, once, as soon as the scan has brought it, also when
// nothing else of the block could be read.
TEST_F(ControllerRefusals, ARefusalFoundAfterTheShowIsReportedOnce) {
  const std::pair<const char*, const char*> cases[] = {{"24-29", "24 to 29"}, {"0-29", "0 to 29"}};
  for (const auto& [missing, cells] : cases) {
    ControllerProcess controller(kExampleMap, kSampleValues, 0, {"--missing", missing});
    ControllerFolder f(mapFor(controller.port()));
    controller.freeze();  // the first scan waits for its answer
    ControllerPanel panel(f.folder.path(), false);
    panel.session.start(panel.site->container());
    panel.control = panel.session.control();
    panel.session.event([&] { panel.control->Show(); });
    controller.thaw();
    panel.settle();
    EXPECT_FALSE(panel.rt.controllerOffline()) << missing;
    EXPECT_EQ(
        count(f.errorLog(),
              std::string("exception 02 (Illegal data address) for holding registers ") + cells),
        1u)
        << f.errorLog();
    EXPECT_EQ(panel.session.levelMarks()(5), session::LevelMark::Unread) << missing;
  }
}

}  // namespace
}  // namespace orlenta::proof
