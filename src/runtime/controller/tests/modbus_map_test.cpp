/*
 * Checks the two halves of the Modbus layer that meet in ModbusVariable: the parser, which turns
 * map text into a connection and its variables, and the codec, which moves one value between a
 * Variant and 16-bit registers. The parser tests feed short texts to parseModbusMap and then look
 * either at the map or at the findings; faulty texts run through one table of rows, each giving
 * the expected line and a piece of the message. The codec tests go round the parser: they build a
 * variable by hand, encode into a local vector of registers and decode from it. The tests share
 * only constant texts, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/failure.h"
#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"
#include "runtime/controller/modbus_codec.h"
#include "runtime/controller/modbus_context.h"
#include "runtime/controller/modbus_map.h"

namespace orlenta::runtime {
namespace {

constexpr const char* kConnection = "[Connection]\nHost=10.0.0.7\n";

TEST(ModbusMap, ReadsConnectionDefaultsAndEveryKindOfVariable) {
  // The text mixes CRLF with LF line ends and "Table=holding" with "table=Holding", so neither
  // line ends nor letter case may matter. Port and Unit are left out to show their defaults.
  // counter and lamp both sit at address 0 without a finding, because they are in different
  // tables.
  const ParsedMap p = parseModbusMap(
      "; a comment\r\n[Connection]\r\nHost=plc.local\r\nTimeoutMs=250\r\n"
      "[parameter<.pass_1>]\r\nTable=holding\r\nAddress=10\r\nType=String\r\nRegisters=5\r\n"
      "[parameter<.pass_1_tast>]\r\ntable=Holding\r\naddress=15\r\ntype=boolean\r\nbit=3\r\n"
      "[counter]\nTable=input\nAddress=0\nType=Long\nWordOrder=LowFirst\n"
      "[lamp]\nTable=coil\nAddress=0\nType=Boolean\n");
  // The message after the assertion is evaluated only when it fails, which is when there is a
  // finding, so front() is never called on an empty list.
  ASSERT_TRUE(p.findings.empty()) << p.findings.front().message;
  EXPECT_EQ(p.map.connection.host, "plc.local");
  EXPECT_EQ(p.map.connection.port, 502);
  EXPECT_EQ(p.map.connection.unit, 1);
  EXPECT_EQ(p.map.connection.timeoutMs, 250);
  ASSERT_EQ(p.map.variables.size(), 4u);
  const ModbusVariable* pass = p.map.find("parameter<.pass_1>");
  ASSERT_NE(pass, nullptr);
  EXPECT_EQ(pass->registers, 5);
  EXPECT_EQ(p.map.find("parameter<.pass_1_tast>")->bit, 3);
  // The section has no Registers key; the count of 2 follows from Type=Long.
  EXPECT_EQ(p.map.find("counter")->registers, 2);
  // LowFirst is a second spelling of CDAB: the low word stands in the first register, each word
  // keeping its own byte order.
  EXPECT_EQ(p.map.find("counter")->wordOrder, WordOrder::CDAB);
  EXPECT_EQ(p.map.find("lamp")->table, ModbusTable::Coil);
  // The protocol options' defaults.
  EXPECT_EQ(p.map.connection.maxRegisters, 120);
  EXPECT_EQ(p.map.connection.maxBits, 2000);
  EXPECT_EQ(p.map.connection.scanMs, 1000);
  EXPECT_EQ(p.map.connection.idleMs, 0);  // a link is used however long it was idle
  EXPECT_TRUE(p.map.connection.function23);
  EXPECT_TRUE(p.map.connection.maskWrite);
  EXPECT_FALSE(pass->lowByteFirst);
}

// [Connection] after the variables still shapes them: its ByteOrder is the strings' default.
TEST(ModbusMap, ReadsTheProtocolOptionsWhereverConnectionStands) {
  // The variables come before [Connection], so a parser that settled each one as it read it would
  // not yet know the ByteOrder to fall back on. MaxRegisters=125 is the highest value accepted,
  // and "dcba" and "OFF" show that letter case is ignored in values too.
  const ParsedMap p = parseModbusMap(
      "[a]\nTable=holding\nAddress=0\nType=String\nRegisters=2\n"
      "[b]\nTable=holding\nAddress=2\nType=String\nRegisters=2\nByteOrder=HighFirst\n"
      "[c]\nTable=holding\nAddress=4\nType=Single\nWordOrder=dcba\n"
      "[Connection]\nHost=h\nMaxRegisters=125\nMaxBits=16\nFunction23=off\nMaskWrite=OFF\n"
      "ByteOrder=LowFirst\nScanMs=250\nIdleMs=4000\n");
  ASSERT_TRUE(p.findings.empty()) << p.findings.front().message;
  const ModbusConnection& c = p.map.connection;
  EXPECT_EQ(c.maxRegisters, 125);
  EXPECT_EQ(c.maxBits, 16);
  EXPECT_EQ(c.scanMs, 250);
  EXPECT_EQ(c.idleMs, 4000);
  EXPECT_FALSE(c.function23);
  EXPECT_FALSE(c.maskWrite);
  // a names no ByteOrder and takes LowFirst from [Connection]; b names HighFirst itself, and that
  // wins over the connection's setting.
  EXPECT_TRUE(p.map.find("a")->lowByteFirst);
  EXPECT_FALSE(p.map.find("b")->lowByteFirst);
  EXPECT_EQ(p.map.find("c")->wordOrder, WordOrder::DCBA);
}

// A serial line instead of a host: Modbus RTU with its line's settings, and their defaults.
TEST(ModbusMap, ReadsASerialLine) {
  const ParsedMap p = parseModbusMap(
      "[Connection]\nDevice=/dev/ttyUSB0\nUnit=17\nBaud=9600\nParity=n\nDataBits=8\n"
      "StopBits=2\nMode=RS485\nRts=up\n");
  ASSERT_TRUE(p.findings.empty()) << p.findings.front().message;
  const ModbusConnection& c = p.map.connection;
  EXPECT_EQ(c.device, "/dev/ttyUSB0");
  EXPECT_EQ(c.host, "");
  EXPECT_EQ(c.unit, 17);
  EXPECT_EQ(c.baud, 9600);
  // Parity was written as a small "n"; it is stored as a capital letter.
  EXPECT_EQ(c.parity, 'N');
  EXPECT_EQ(c.stopBits, 2);
  EXPECT_TRUE(c.rs485);
  EXPECT_EQ(c.rts, RtsMode::Up);
  // A serial line is named by its device path alone, a TCP controller by host and port, as the
  // last check of this test shows with the default port filled in.
  EXPECT_EQ(controllerName(c), "/dev/ttyUSB0");

  // The connection is copied out, because the parsed map it belongs to is a temporary that is gone
  // at the end of the statement. Unit is given here since a serial line has no default for it.
  const ModbusConnection d =
      parseModbusMap("[Connection]\nDevice=/dev/ttyS0\nUnit=1\n").map.connection;
  EXPECT_EQ(d.baud, 19200);
  EXPECT_EQ(d.parity, 'E');
  EXPECT_EQ(d.stopBits, 1);
  EXPECT_FALSE(d.rs485);
  EXPECT_EQ(d.rts, RtsMode::None);
  EXPECT_EQ(controllerName(parseModbusMap(kConnection).map.connection), "10.0.0.7:502");
}

// The silence before each request on a line: 3.5 characters of start, data, parity and stop
// bits, never below the 1.75 ms that fast lines keep; none on TCP.
TEST(ModbusMap, ASerialLineKeepsTheGapBetweenFrames) {
  // Appends the settings under test to a minimal serial [Connection] and returns the gap as a bare
  // number of microseconds.
  auto gap = [](const char* line) {
    return frameGap(parseModbusMap(std::string("[Connection]\nDevice=/dev/ttyS0\nUnit=1\n") + line)
                        .map.connection)
        .count();
  };
  // 3.5 characters of 11 bits are 38.5 bits, which take 4010.4 microseconds at 9600 baud; the
  // fraction is cut off, not rounded, as the next row shows with 3645.8 becoming 3645. At 115200
  // baud the same 38.5 bits would take only 334 microseconds, so the lower limit of 1750 applies.
  EXPECT_EQ(gap("Baud=9600\n"), 4010);                         // 11 bits: 8E1
  EXPECT_EQ(gap("Baud=9600\nParity=N\n"), 3645);               // 10 bits: 8N1
  EXPECT_EQ(gap("Baud=1200\nParity=O\nStopBits=2\n"), 35000);  // 12 bits: 8O2
  EXPECT_EQ(gap("Baud=115200\n"), 1750);
  EXPECT_EQ(frameGap(parseModbusMap(kConnection).map.connection).count(), 0);
}

// One faulty map and the first finding it must give.
struct BadMap {
  const char* name;
  std::string text;
  // Counted from 1; 0 when no line can be named, as when the whole [Connection] section is absent.
  int line;
  // A fragment that must occur in the message, so the rest of the wording can change without
  // breaking the row.
  const char* says;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BadMap.
// Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const BadMap& m, std::ostream* os) {
  *os << m.name;
}

class ModbusMapFindings : public ::testing::TestWithParam<BadMap> {};

TEST_P(ModbusMapFindings, NameTheLineAndWhatIsWrong) {
  const ParsedMap p = parseModbusMap(GetParam().text);
  // Has to stop the test here: front() on an empty list is undefined.
  ASSERT_FALSE(p.findings.empty());
  // Only the first finding is compared, so a row whose text has several faults depends on the
  // order in which they are reported.
  EXPECT_EQ(p.findings.front().line, GetParam().line);
  EXPECT_NE(p.findings.front().message.find(GetParam().says), std::string::npos)
      << p.findings.front().message;
}

const std::string kVar = "[v]\nTable=holding\nAddress=0\nType=Integer\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, ModbusMapFindings,
    ::testing::Values(
        BadMap{"no_connection", kVar, 0, "no [Connection]"},
        BadMap{"no_host", "[Connection]\nPort=502\n", 1, "no Host"},
        BadMap{"malformed_line", std::string(kConnection) + "Host\n", 3, "neither"},
        BadMap{"entry_before_section", "Host=x\n" + std::string(kConnection), 1, "neither"},
        BadMap{"port_out_of_range", "[Connection]\nHost=a\nPort=70000\n", 3, "Port must"},
        BadMap{"unknown_table",
               std::string(kConnection) + "[v]\nTable=flash\nAddress=0\nType=Integer\n", 4,
               "unknown table"},
        BadMap{"unknown_type",
               std::string(kConnection) + "[v]\nTable=holding\nAddress=0\nType=Double\n", 6,
               "unknown type"},
        BadMap{"string_without_registers",
               std::string(kConnection) + "[v]\nTable=holding\nAddress=0\nType=String\n", 3,
               "no Registers"},
        BadMap{"overlap",
               std::string(kConnection) +
                   "[a]\nTable=holding\nAddress=0\nType=String\nRegisters=4\n"
                   "[b]\nTable=holding\nAddress=3\nType=Integer\n",
               8, "overlaps a"},
        BadMap{"same_bit_twice",
               std::string(kConnection) + "[a]\nTable=holding\nAddress=0\nType=Boolean\nBit=1\n"
                                          "[b]\nTable=holding\nAddress=0\nType=Boolean\nBit=1\n",
               8, "overlaps a"},
        BadMap{"bit_of_a_number",
               std::string(kConnection) + "[v]\nTable=holding\nAddress=0\nType=Integer\nBit=2\n", 7,
               "Bit is for"},
        BadMap{"coil_with_text",
               std::string(kConnection) + "[v]\nTable=coil\nAddress=0\nType=String\nRegisters=2\n",
               6, "only a Boolean"},
        BadMap{"past_the_end",
               std::string(kConnection) + "[v]\nTable=holding\nAddress=65535\nType=Long\n", 5,
               "runs past"},
        BadMap{"unknown_key", std::string(kConnection) + kVar + "Scale=10\n", 7,
               "key Scale in [v] is never read"},
        BadMap{"second_section", std::string(kConnection) + kVar + kVar, 7, "second section"},
        BadMap{"overlaps_the_earliest",
               std::string(kConnection) + "[a]\nTable=holding\nAddress=1\nType=Boolean\nBit=1\n"
                                          "[b]\nTable=holding\nAddress=0\nType=Integer\n"
                                          "[c]\nTable=holding\nAddress=0\nType=Long\n",
               12, "c overlaps a (line 3)"},
        BadMap{"semicolon_glued_to_a_value", "[Connection]\nHost=10.0.0.7;the controller\n", 2,
               "comment needs a blank"},
        BadMap{"max_registers_above_the_protocol", "[Connection]\nHost=a\nMaxRegisters=126\n", 3,
               "MaxRegisters must be a number from 1 to 125"},
        BadMap{"max_bits_zero", "[Connection]\nHost=a\nMaxBits=0\n", 3, "MaxBits must"},
        BadMap{"scan_faster_than_10_ms", "[Connection]\nHost=a\nScanMs=5\n", 3,
               "ScanMs must be a number from 10 to 3600000"},
        BadMap{"function_23_neither_auto_nor_off", "[Connection]\nHost=a\nFunction23=on\n", 3,
               "Function23 (auto or off)"},
        BadMap{"mask_write_unknown", "[Connection]\nHost=a\nMaskWrite=yes\n", 3, "MaskWrite"},
        BadMap{"unknown_word_order", std::string(kConnection) + kVar + "WordOrder=ACBD\n", 7,
               "unknown word order"},
        BadMap{"byte_order_of_a_number", std::string(kConnection) + kVar + "ByteOrder=LowFirst\n",
               7, "ByteOrder is for a String"},
        BadMap{"string_longer_than_one_read",
               "[v]\nTable=holding\nAddress=0\nType=String\nRegisters=11\n"
               "[Connection]\nHost=a\nMaxRegisters=10\n",
               5, "more than one read of MaxRegisters=10"},
        BadMap{"host_and_device", "[Connection]\nHost=a\nDevice=/dev/ttyS0\nUnit=1\n", 3,
               "Host and Device both"},
        BadMap{"neither_host_nor_device", "[Connection]\nUnit=1\n", 1, "no Host (or Device"},
        BadMap{"device_not_a_whole_path", "[Connection]\nDevice=ttyUSB0\nUnit=1\n", 2,
               "Device must be a whole path"},
        BadMap{"serial_line_without_unit", "[Connection]\nDevice=/dev/ttyS0\n", 1,
               "no Unit, which a serial line needs"},
        BadMap{"serial_unit_zero", "[Connection]\nDevice=/dev/ttyS0\nUnit=0\n", 3,
               "Unit must be a number from 1 to 247"},
        BadMap{"port_of_a_device", "[Connection]\nDevice=/dev/ttyS0\nUnit=1\nPort=502\n", 4,
               "Port is for a Host"},
        BadMap{"baud_of_a_host", "[Connection]\nHost=a\nBaud=9600\n", 3, "a serial line's setting"},
        BadMap{"baud_unknown", "[Connection]\nDevice=/dev/ttyS0\nUnit=1\nBaud=9601\n", 4,
               "Baud must be one of"},
        BadMap{"parity_unknown", "[Connection]\nDevice=/dev/ttyS0\nUnit=1\nParity=M\n", 4,
               "unknown parity (N, E or O)"},
        BadMap{"seven_data_bits", "[Connection]\nDevice=/dev/ttyS0\nUnit=1\nDataBits=7\n", 4,
               "DataBits must be 8"},
        BadMap{"three_stop_bits", "[Connection]\nDevice=/dev/ttyS0\nUnit=1\nStopBits=3\n", 4,
               "StopBits must be a number from 1 to 2"},
        BadMap{"mode_unknown", "[Connection]\nDevice=/dev/ttyS0\nUnit=1\nMode=RS422\n", 4,
               "unknown Mode (RS232 or RS485)"},
        BadMap{"rts_unknown", "[Connection]\nDevice=/dev/ttyS0\nUnit=1\nRts=high\n", 4,
               "unknown Rts (none, up or down)"},
        BadMap{"comment_after_a_section_name_cut_short",
               std::string(kConnection) + "[v ; a variable]\n", 3, "neither"}),
    table_test::rowName);

// A ";" with a blank before it starts a comment on every kind of line, so that no value takes
// the comment in; a whole-line comment may start with ";" or "#".
TEST(ModbusMap, CommentsAfterSectionsAndValuesAreTakenOff) {
  // The Address line holds two semicolons: the comment starts at the first, leaving 7. The Table
  // line ends in a comment with no text, and Port has a tab as the blank before its comment.
  const ParsedMap p = parseModbusMap(
      "[Connection]   ; the controller\n"
      "Host=127.0.0.1 ; a comment\n"
      "Port=5020\t; tab before it\n"
      "  # indented comment\n"
      "[v]\t; one variable\n"
      "Table=holding ;\n"
      "Address=7 ; the first register ; and more\n"
      "Type=Integer\n");
  ASSERT_TRUE(p.findings.empty()) << p.findings.front().line << ": " << p.findings.front().message;
  EXPECT_EQ(p.map.connection.host, "127.0.0.1");
  EXPECT_EQ(p.map.connection.port, 5020);
  ASSERT_NE(p.map.find("v"), nullptr);
  EXPECT_EQ(p.map.find("v")->address, 7);
}

// The counterpart of the row same_bit_twice: two Booleans may share a register as long as their
// bits differ. 0 and 15 are the two ends of a 16-bit register.
TEST(ModbusMap, DifferentBitsOfOneRegisterDoNotOverlap) {
  const ParsedMap p = parseModbusMap(std::string(kConnection) +
                                     "[a]\nTable=holding\nAddress=0\nType=Boolean\nBit=0\n"
                                     "[b]\nTable=holding\nAddress=0\nType=Boolean\nBit=15\n");
  EXPECT_TRUE(p.findings.empty());
}

// Makes a variable without the parser, so nothing derives the register count from the type: a
// caller has to pass 2 for Long and Single. Fields not set here keep the defaults of
// ModbusVariable.
ModbusVariable variable(ModbusType type, int registers = 1) {
  ModbusVariable v;
  v.type = type;
  v.registers = registers;
  return v;
}

TEST(ModbusCodec, TextsAreCp1252HighByteFirstPaddedWithNulOrLowByteFirst) {
  const ModbusVariable v = variable(ModbusType::String, 3);
  // Filled with ones so that padding shows: a register the encoder left alone would still read
  // 0xFFFF.
  std::vector<uint16_t> cells(3, 0xFFFF);
  // The literal is split after \xE4 because a hex escape takes every hex digit that follows, and b
  // and c are such digits.
  encodeValue(v,
              std::string("\xE4"
                          "bc"),
              cells.data());  // "äbc" in the code page
  // E4 and 62 share the first register, 63 and a NUL the second, and the third is all padding.
  // Decoding drops the NULs again.
  EXPECT_EQ(cells, (std::vector<uint16_t>{0xE462, 0x6300, 0x0000}));
  EXPECT_EQ(decodeValue(v, cells.data()), Variant(std::string("\xE4"
                                                              "bc")));
  // Six bytes fill the three registers with no NUL at the end, so decoding has to stop at the
  // register count.
  encodeValue(v, std::string("sechs6"), cells.data());  // exactly full
  EXPECT_EQ(decodeValue(v, cells.data()), Variant(std::string("sechs6")));
  ModbusVariable low = v;
  low.lowByteFirst = true;
  encodeValue(low, std::string("abc"), cells.data());
  // Within each register the first character is now the low byte: 61 and 62 give 0x6261, and the
  // lone 63 gives 0x0063.
  EXPECT_EQ(cells, (std::vector<uint16_t>{0x6261, 0x0063, 0x0000}));
  EXPECT_EQ(decodeValue(low, cells.data()), Variant(std::string("abc")));
}

// 0x11223344 in the registers each order gives it; A is the value's highest byte.
TEST(ModbusCodec, EachWordOrderPlacesTheBytesAsNamed) {
  const struct {
    WordOrder order;
    std::vector<uint16_t> cells;
  } cases[] = {{WordOrder::ABCD, {0x1122, 0x3344}},
               {WordOrder::CDAB, {0x3344, 0x1122}},
               {WordOrder::BADC, {0x2211, 0x4433}},
               {WordOrder::DCBA, {0x4433, 0x2211}}};
  for (const auto& c : cases) {
    ModbusVariable l = variable(ModbusType::Long, 2);
    l.wordOrder = c.order;
    std::vector<uint16_t> cells(2, 0);
    encodeValue(l, int32_t{0x11223344}, cells.data());
    EXPECT_EQ(cells, c.cells) << int(c.order);
    // Decodes the expected registers, not the ones just encoded, so that the same mistake in both
    // directions cannot cancel out.
    EXPECT_EQ(decodeValue(l, c.cells.data()), Variant(int32_t{0x11223344})) << int(c.order);
    ModbusVariable s = variable(ModbusType::Single, 2);
    s.wordOrder = c.order;
    encodeValue(s, -1.5f, cells.data());
    EXPECT_EQ(decodeValue(s, cells.data()), Variant(-1.5f)) << int(c.order);
  }
}

TEST(ModbusCodec, ATextTooLongIsRefusedAndNothingChanges) {
  const ModbusVariable v = variable(ModbusType::String, 2);
  // Values other than zero, so that a partial write before the refusal would be seen below.
  std::vector<uint16_t> cells{1, 2};
  try {
    encodeValue(v, std::string("geheim"), cells.data());
    // Without this the test would pass when nothing is thrown, as the checks on the failure stand
    // in the handler.
    FAIL() << "not refused";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kOverflow);
    // The description must not repeat the refused text, or the value would travel on with the
    // failure.
    EXPECT_EQ(f.description().find("geheim"), std::string::npos);
  }
  EXPECT_EQ(cells, (std::vector<uint16_t>{1, 2}));
  // Three bytes would fit into two registers, but NUL is the padding and so cannot be part of a
  // text. The explicit length 3 is needed, since a string built from the bare literal would end at
  // the NUL.
  EXPECT_THROW(encodeValue(v, std::string("a\0b", 3), cells.data()), Failure);
}

TEST(ModbusCodec, NumbersBooleansAndBitsRoundTrip) {
  std::vector<uint16_t> cells(2, 0);
  ModbusVariable l = variable(ModbusType::Long, 2);
  encodeValue(l, int32_t{-70000}, cells.data());
  // -70000 is 0xFFFEEE90 as a 32-bit number; with the default word order the high word comes
  // first.
  EXPECT_EQ(cells, (std::vector<uint16_t>{0xFFFE, 0xEE90}));
  const ModbusVariable s = variable(ModbusType::Single, 2);
  encodeValue(s, 2.5f, cells.data());
  EXPECT_EQ(decodeValue(s, cells.data()), Variant(2.5f));
  const ModbusVariable i = variable(ModbusType::Integer);
  encodeValue(i, int16_t{-2}, cells.data());
  EXPECT_EQ(cells[0], 0xFFFE);
  // An Integer is one signed 16-bit register. The number must be refused, not cut down to its low
  // 16 bits, which would store 4464.
  EXPECT_THROW(encodeValue(i, int32_t{70000}, cells.data()), Failure);

  ModbusVariable bit = variable(ModbusType::Boolean);
  // Bit 2 has the mask 0x0004, so setting it turns 0x8001 into 0x8005 and clearing it gives 0x8001
  // back.
  bit.bit = 2;
  cells[0] = 0x8001;
  encodeValue(bit, Variant::boolean(true), cells.data());
  EXPECT_EQ(cells[0], 0x8005);  // the register's other bits stay
  EXPECT_EQ(decodeValue(bit, cells.data()), Variant::boolean(true));
  encodeValue(bit, Variant::boolean(false), cells.data());
  EXPECT_EQ(cells[0], 0x8001);
  // a has only bit 2 set and b every bit except it, so they differ in the one bit that this
  // variable reads.
  const uint16_t a = 0x0004, b = 0xFFFB;
  EXPECT_FALSE(sameValue(bit, &a, &b));
  const uint16_t c = 0x0005;
  // 0x0004 and 0x0005 differ in bit 0 only, which is not part of this variable, so its value
  // counts as unchanged.
  EXPECT_TRUE(sameValue(bit, &a, &c));
}

}  // namespace
}  // namespace orlenta::runtime
