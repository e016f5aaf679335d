#include <gtest/gtest.h>

#include "base/failure.h"
#include "base/text.h"
#include "model/display_config_entry.h"
#include "runtime/controller/modbus_map.h"
#include "runtime/files/language_texts.h"
#include "runtime/variables/variable_file.h"
#include "runtime/variables/variable_table.h"

namespace orlenta::runtime {
namespace {

// An editor's byte order mark before the first line: every reader of the panel takes the file
// as it would without it (the check reads through the same readers).
TEST(ByteOrderMark, EveryReaderOfThePanelSkipsIt) {
  const std::string bom(kByteOrderMark);
  EXPECT_EQ(LanguageTexts::parse(bom + "[Orlenta]\n0=Passw\xC3\xB6rter\n").text("@Orlenta.0"),
            "Passw\xC3\xB6rter");
  const ParsedMap map = parseModbusMap(bom + "[Connection]\nHost=10.0.0.7\n");
  EXPECT_TRUE(map.findings.empty()) << map.findings.front().message;
  EXPECT_EQ(map.map.connection.host, "10.0.0.7");
  EXPECT_EQ(displayConfigEntry(bom + "[Keypad]\nLayout=numeric\n", "Keypad", "Layout"), "numeric");
  const std::string variables = bom + "Integer Ch-1.intern<.passwort> = 3\n";
  EXPECT_EQ(toInteger(parseVariableFile(variables).at("Ch-1.intern<.passwort>")), 3);
  const VariableTable table = VariableTable::parse(variables);
  ASSERT_NE(table.find("Ch-1.intern<.passwort>"), nullptr);
  EXPECT_EQ(toInteger(*table.find("Ch-1.intern<.passwort>")), 3);
  // Anywhere else it is a byte of the line, as it always was.
  EXPECT_THROW(parseVariableFile("# first\n" + variables), Failure);
}
}  // namespace
}  // namespace orlenta::runtime
