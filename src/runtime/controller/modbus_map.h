#pragma once
// The map of the process variables that live in the machine's controller, the panel folder's
// Parameter\Modbus.ini:
//
//   [Connection]
//   Host=192.168.0.10        the controller; Port (502), Unit (1) and TimeoutMs (500) optional
//   [parameter<.pass_1>]     one section per variable, named by the variable
//   Table=holding            holding, input, coil or discrete
//   Address=0                the first register or bit, 0 to 65535
//   Type=String              String (with Registers=N), Boolean, Integer, Long or Single
//   Bit=3                    a Boolean as one bit (0 to 15) of a holding register
//   WordOrder=HighFirst      Long and Single: HighFirst (default) or LowFirst
//
// A ";" with a blank before it (or at the start of a line) begins a comment to the end of the
// line, after a section as after a value; a line starting with "#" is a comment too. A ";"
// glued to a value is a finding, never part of it.
//
// Strings are Windows-1252, two bytes a register, high byte first, padded with NUL.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlenta::runtime {

inline constexpr const char* kModbusMapFile = "Parameter\\Modbus.ini";

enum class ModbusTable { Holding, Input, Coil, Discrete };
enum class ModbusType { String, Boolean, Integer, Long, Single };

struct ModbusConnection {
  std::string host;
  int port = 502;
  int unit = 1;
  int timeoutMs = 500;
};

struct ModbusVariable {
  std::string name;
  ModbusTable table = ModbusTable::Holding;
  int address = 0;
  ModbusType type = ModbusType::Integer;
  int registers = 1;  // the registers or bits it takes
  int bit = -1;       // a Boolean in one bit of a holding register; -1: the whole register
  bool lowWordFirst = false;
  int line = 0;  // of its section in the map file
};

struct ModbusMap {
  ModbusConnection connection;
  std::vector<ModbusVariable> variables;
  const ModbusVariable* find(std::string_view name) const;
};

struct MapFinding {
  int line = 0;  // 0: the file as a whole
  std::string message;
};

struct ParsedMap {
  ModbusMap map;
  std::vector<MapFinding> findings;
};

// Reads the map; every line it cannot take, every unknown table or type, every overlap and a
// missing [Connection] is a finding. Variables with findings of their own are left out.
ParsedMap parseModbusMap(std::string_view text);

// Whether the control can write the table (holding registers and coils).
bool writable(ModbusTable table);
// Bit tables (coils, discrete inputs) hold one bit an address.
bool bitTable(ModbusTable table);
const char* tableName(ModbusTable table);

}  // namespace orlenta::runtime
