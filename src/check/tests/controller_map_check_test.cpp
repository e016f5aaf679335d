#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "check/tests/check_fixture.h"

namespace orlenta::check {
namespace {

const std::string kExample =
    disk_test::readFile(std::string(ORLENTA_SOURCE_DIR) + "/panel/Parameter/Modbus.ini.example");

TEST_F(PanelFixture, TheExampleControllerMapChecksClean) {
  write("Parameter/Modbus.ini", kExample);
  EXPECT_EQ(printed(), "");
}

struct MapEdit {
  const char* name;
  const char* from;  // a regular expression in the example map
  const char* to;
  const char* finding;
};

void PrintTo(const MapEdit& e, std::ostream* os) {
  *os << e.name;
}

class ControllerMapCheck : public ::testing::TestWithParam<MapEdit> {};

TEST_P(ControllerMapCheck, GivesOneFindingWithItsLine) {
  RowPanel panel;
  panel.SetUp();
  const std::string map = std::regex_replace(kExample, std::regex(GetParam().from), GetParam().to,
                                             std::regex_constants::format_first_only);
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
            "settings all live in the controller or none of them"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orlenta::check
