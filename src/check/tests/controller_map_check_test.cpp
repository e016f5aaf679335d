/*
 * Edits the example controller map in one place per row and compares everything the panel check
 * prints with the expected text. The unedited example must come out clean first, or no row could
 * blame its finding on its own edit. Each row gets a fresh panel folder, writes the edited map
 * into it and runs the whole check, so a side effect on another part of the panel fails the row
 * too.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/tests/row_name.h"
#include "check/tests/check_fixture.h"

namespace orlenta::check {
namespace {

// Read once, before the tests run, from the source tree and not from the temporary panel. Changing
// the example shifts the line numbers the rows expect.
const std::string kExample =
    disk_test::readFile(std::string(ORLENTA_SOURCE_DIR) + "/panel/Parameter/Modbus.ini.example");

TEST_F(PanelFixture, TheExampleControllerMapChecksClean) {
  write("Parameter/Modbus.ini", kExample);
  EXPECT_EQ(printed(), "");
}

// The finding is the full printed text without its last newline; a row that expects two findings
// joins them with a newline.
struct MapEdit {
  const char* name;
  const char* from;  // a regular expression in the example map
  const char* to;
  const char* finding;
};

// GoogleTest finds this overload by argument type. Without it a failing row would be shown as the
// raw bytes of its pointers.
void PrintTo(const MapEdit& e, std::ostream* os) {
  *os << e.name;
}

class ControllerMapCheck : public ::testing::TestWithParam<MapEdit> {};

TEST_P(ControllerMapCheck, GivesOneFindingWithItsLine) {
  // The suite derives from TestWithParam and not from the fixture, so the panel is a local object
  // and SetUp has to be called by hand.
  RowPanel panel;
  panel.SetUp();
  // Replaces the first match only: "Table=holding" occurs in more than one section, and the
  // expected line belongs to the first.
  const std::string map = std::regex_replace(kExample, std::regex(GetParam().from), GetParam().to,
                                             std::regex_constants::format_first_only);
  // A pattern that no longer matches the example stops the row here, instead of testing an
  // unchanged map.
  ASSERT_NE(map, kExample);
  panel.write("Parameter/Modbus.ini", map);
  EXPECT_EQ(panel.printed(), std::string(GetParam().finding) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControllerMapCheck,
    ::testing::Values(
        MapEdit{"NoConnection",
                "\\[Connection\\]\nHost=127.0.0.1\nPort=5020\nUnit=1\nTimeoutMs=500\n", "",
                "Parameter/Modbus.ini: error: no [Connection] section"},
        MapEdit{
            "MalformedLine", "Unit=1", "Unit 1",
            "Parameter/Modbus.ini:8: error: neither a [section] nor a Key=Value line in a section"},
        MapEdit{"UnknownTable", "Table=holding", "Table=eeprom",
                "Parameter/Modbus.ini:12: error: unknown table \"eeprom\""},
        MapEdit{"Overlap", "Bit=3", "Bit=2",
                "Parameter/Modbus.ini:31: error: parameter<.pass_1_schl_3> overlaps "
                "parameter<.pass_1_schl_2> (line 26)"},
        MapEdit{
            "PasswordTooShort", "Registers=5", "Registers=4",
            "Parameter/Modbus.ini:11: error: parameter<.pass_1> holds 8 characters; the input line "
            "takes passwords of up to 10 (5 registers)"},
        MapEdit{
            "ReadOnlyTable", "Table=holding\nAddress=0", "Table=input\nAddress=0",
            "Parameter/Modbus.ini:11: error: parameter<.pass_1> is in the read-only input table: "
            "OK cannot save it"},
        MapEdit{
            "Unmapped", "\\[parameter<\\.pass_5_schl_3>\\][^\\[]*$", "",
            "Parameter/Modbus.ini: error: parameter<.pass_5_schl_3> is not mapped: the screen's "
            "settings all live in the controller or none of them"},
        // A serial line: its device is looked at, never opened; its settings in their ranges.
        MapEdit{"MissingDevice", "Host=127.0.0.1\nPort=5020", "Device=/dev/orlenta-no-such-tty",
                "Parameter/Modbus.ini:6: error: Device /dev/orlenta-no-such-tty does not exist (an "
                "adapter not plugged in, a wrong name?)"},
        MapEdit{
            "DeviceNoCharacterDevice", "Host=127.0.0.1\nPort=5020", "Device=/",
            "Parameter/Modbus.ini:6: error: Device / is no character device, so no serial line"},
        MapEdit{"BaudOutOfRange", "Host=127.0.0.1\nPort=5020", "Device=/dev/null\nBaud=12345",
                "Parameter/Modbus.ini:7: error: Baud must be one of 1200, 2400, 4800, 9600, 19200, "
                "38400, 57600, 115200, 230400, 460800, 500000, 921600"},
        MapEdit{"SerialUnitOutOfRange", "Host=127.0.0.1\nPort=5020\nUnit=1",
                "Device=/dev/null\nUnit=248",
                "Parameter/Modbus.ini:7: error: Unit must be a number from 1 to 247"},
        // Copied from a manual: the warnings name what was probably meant, and why.
        MapEdit{"HoldingRegisterNumberOfAManual", "Address=0", "Address=40001",
                "Parameter/Modbus.ini:11: warning: Address=40001 in the holding table looks "
                "like a manual's register number: Address counts from 0, so that register is "
                "Address=0"},
        MapEdit{
            "InputRegisterNumberOfAManual", "Table=holding\nAddress=0\n",
            "Table=input\nAddress=30101\n",
            "Parameter/Modbus.ini:11: error: parameter<.pass_1> is in the read-only input table: "
            "OK cannot save it\n"
            "Parameter/Modbus.ini:11: warning: Address=30101 in the input table looks like "
            "a manual's register number: Address counts from 0, so that register is "
            "Address=100"},
        MapEdit{"RegisterZeroInABlockMaxRegistersCuts", "TimeoutMs=500\n",
                "TimeoutMs=500\nMaxRegisters=10\n",
                "Parameter/Modbus.ini:12: warning: Address=0 with MaxRegisters=10 below its "
                "block of 30 registers: if MaxRegisters was lowered because the controller "
                "refused the block, it may have no register 0 instead (compare the manual's "
                "first register number); the panel reads a refused block in pieces by itself "
                "and reports the addresses it lacks"},
        MapEdit{"TimeoutAboveTheScan", "TimeoutMs=500\n", "TimeoutMs=500\nScanMs=200\n",
                "Parameter/Modbus.ini:5: warning: TimeoutMs=500 is above ScanMs=200: a "
                "controller that does not answer holds each scan for TimeoutMs, so the screen's "
                "values come no more often than that"}),
    table_test::rowName);

}  // namespace
}  // namespace orlenta::check
