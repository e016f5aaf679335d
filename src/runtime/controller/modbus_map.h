#pragma once
// The map of the process variables that live in the machine's controller, the panel folder's
// Parameter\Modbus.ini:
//
//   [Connection]
//   Host=192.168.0.10        the controller; Port (502), Unit (1) and TimeoutMs (500) optional
//   Device=/dev/ttyUSB0      or a serial line (Modbus RTU) instead of Host: Unit (1 to 247)
//                            required; Baud (19200), Parity (N, E or O: E), DataBits (8 only),
//                            StopBits (1 or 2: 1), Mode (RS232 or RS485: RS232) and Rts (none,
//                            up or down: none, else RTS is raised or lowered while sending)
//   ScanMs=1000              how often every mapped block is read (10 to 3600000)
//   IdleMs=4000              optional: a link idle longer is opened again before a request
//   MaxRegisters=120         registers a read request carries (1 to 125)
//   MaxBits=2000             bits a read request carries (1 to 2000)
//   Function23=auto          auto: write and read back in one request until the controller
//                            refuses it or stays silent; off: write, then read
//   MaskWrite=auto           auto: a Bit is written with a mask write until refused; off:
//                            its whole register
//   ByteOrder=HighFirst      the bytes of a String's registers: HighFirst or LowFirst
//   [parameter<.pass_1>]     one section per variable, named by the variable
//   Table=holding            holding, input, coil or discrete
//   Address=0                the first register or bit, 0 to 65535
//   Type=String              String (with Registers=N), Boolean, Integer, Long or Single
//   Bit=3                    a Boolean as one bit (0 to 15) of a holding register
//   WordOrder=ABCD           Long and Single: ABCD (or HighFirst, the default), CDAB (or
//                            LowFirst), BADC, DCBA; A the highest byte of the value
//   ByteOrder=LowFirst       a String's own, over [Connection]'s
//
// A ";" with a blank before it (or at the start of a line) begins a comment to the end of the
// line, after a section as after a value; a line starting with "#" is a comment too. A ";"
// glued to a value is a finding, never part of it.
//
// Strings are Windows-1252, two bytes a register, padded with NUL. The file is UTF-8, with or
// without a byte order mark.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orlenta::runtime {

inline constexpr const char* kModbusMapFile = "Parameter\\Modbus.ini";

enum class ModbusTable { Holding, Input, Coil, Discrete };
enum class ModbusType { String, Boolean, Integer, Long, Single };
// The bytes of a 32-bit value in register order, A its highest: ABCD high word first.
enum class WordOrder { ABCD, CDAB, BADC, DCBA };

// What one request may carry by the protocol: registers read (functions 3, 4 and 23's read),
// registers written (16), registers written by 23, bits read (1, 2) and bits written (15).
inline constexpr int kProtocolReadRegisters = 125;
inline constexpr int kProtocolWriteRegisters = 123;
inline constexpr int kProtocolCombinedWrite = 121;
inline constexpr int kProtocolReadBits = 2000;
inline constexpr int kProtocolWriteBits = 1968;

// How a serial line drives RTS while it sends: not at all, raised, or lowered.
enum class RtsMode { None, Up, Down };

struct ModbusConnection {
  std::string host;
  int port = 502;
  // A serial line instead of host and port: Modbus RTU on the device. Empty for TCP.
  std::string device;
  int deviceLine = 0;  // of Device= in the map file
  int baud = 19200;
  char parity = 'E';
  int stopBits = 1;
  bool rs485 = false;  // the kernel's RS-485 mode of the device
  RtsMode rts = RtsMode::None;
  int unit = 1;
  int timeoutMs = 500;
  int scanMs = 1000;       // how often the mapped blocks are read
  int idleMs = 0;          // 0: a link is used however long it was idle
  int maxRegisters = 120;  // per read; writes take the protocol's limits below it too
  int maxBits = 2000;
  bool function23 = true;  // auto
  bool maskWrite = true;   // auto
  bool stringsLowByteFirst = false;
  int line = 0;  // of [Connection] in the map file
};

struct ModbusVariable {
  std::string name;
  ModbusTable table = ModbusTable::Holding;
  int address = 0;
  ModbusType type = ModbusType::Integer;
  int registers = 1;  // the registers or bits it takes
  int bit = -1;       // a Boolean in one bit of a holding register; -1: the whole register
  WordOrder wordOrder = WordOrder::ABCD;
  bool lowByteFirst = false;  // a String's bytes in each register
  int line = 0;               // of its section in the map file
};

struct ModbusMap {
  ModbusConnection connection;
  std::vector<ModbusVariable> variables;
  const ModbusVariable* find(std::string_view name) const;
};

struct MapFinding {
  int line = 0;  // 0: the file as a whole
  std::string message;
  std::string suggestion = {};  // the name probably meant, for a name the panel never reads
};

// The keys of [Connection] and of a variable's section, spelt as the map writes them.
inline constexpr const char* kConnectionKeys[] = {
    "Host",         "Port",    "Unit",       "TimeoutMs", "ScanMs",
    "MaxRegisters", "MaxBits", "Function23", "MaskWrite", "ByteOrder"};
inline constexpr const char* kVariableKeys[] = {"Table", "Address",   "Type",     "Registers",
                                                "Bit",   "WordOrder", "ByteOrder"};

struct ParsedMap {
  ModbusMap map;
  std::vector<MapFinding> findings;
  std::vector<std::string> refused = {};  // variables left out for findings of their own
};

// Reads the map; every line it cannot take, every unknown table or type, every overlap and a
// missing [Connection] is a finding. Variables with findings of their own are left out.
ParsedMap parseModbusMap(std::string_view text);

// The controller as reports name it: "192.0.2.10:502", or the serial line's device.
std::string controllerName(const ModbusConnection& connection);

// Whether the control can write the table (holding registers and coils).
bool writable(ModbusTable table);
// Bit tables (coils, discrete inputs) hold one bit an address.
bool bitTable(ModbusTable table);
const char* tableName(ModbusTable table);
// "holding registers 24 to 29", "coils 3 to 3": cells of a table for reports, first to last.
std::string cellsName(ModbusTable table, int first, int count);

}  // namespace orlenta::runtime
