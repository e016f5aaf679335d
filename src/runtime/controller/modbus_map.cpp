#include "runtime/controller/modbus_map.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <map>
#include <optional>
#include <unordered_set>

#include "base/text.h"

namespace orlenta::runtime {

namespace {

// A word of the map and the value it stands for, kept as an int so that named() can search enums
// and flags alike.
struct Named {
  const char* name;
  int value;
};

constexpr Named kTables[] = {{"holding", int(ModbusTable::Holding)},
                             {"input", int(ModbusTable::Input)},
                             {"coil", int(ModbusTable::Coil)},
                             {"discrete", int(ModbusTable::Discrete)}};
constexpr Named kTypes[] = {{"String", int(ModbusType::String)},
                            {"Boolean", int(ModbusType::Boolean)},
                            {"Integer", int(ModbusType::Integer)},
                            {"Long", int(ModbusType::Long)},
                            {"Single", int(ModbusType::Single)}};
constexpr Named kWordOrders[] = {
    {"ABCD", int(WordOrder::ABCD)}, {"HighFirst", int(WordOrder::ABCD)},
    {"CDAB", int(WordOrder::CDAB)}, {"LowFirst", int(WordOrder::CDAB)},
    {"BADC", int(WordOrder::BADC)}, {"DCBA", int(WordOrder::DCBA)}};
constexpr Named kByteOrders[] = {{"HighFirst", 0}, {"LowFirst", 1}};
constexpr Named kAutoOff[] = {{"auto", 1}, {"off", 0}};
constexpr Named kParities[] = {{"N", 'N'}, {"E", 'E'}, {"O", 'O'}};
constexpr Named kSerialModes[] = {{"RS232", 0}, {"RS485", 1}};
constexpr Named kRtsModes[] = {
    {"none", int(RtsMode::None)}, {"up", int(RtsMode::Up)}, {"down", int(RtsMode::Down)}};
// The rates a serial line's driver is set to by name; libmodbus takes any other for 9600.
constexpr int kBaudRates[] = {1200,  2400,   4800,   9600,   19200,  38400,
                              57600, 115200, 230400, 460800, 500000, 921600};

template <size_t N>
std::optional<int> named(const Named (&table)[N], std::string_view text) {
  for (const Named& n : table)
    if (equalsIgnoringCase(n.name, text)) return n.value;
  return std::nullopt;
}

// The whole text must be the number: "12x", "+5" and an empty text give nothing, and so does a
// number too large for an int, which from_chars reports as an error.
std::optional<int> number(std::string_view text, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// One section as read: its line and its entries, keys upper-cased.
struct Section {
  std::string name;
  int line = 0;
  std::map<std::string, std::pair<std::string, int>> entries;
  std::map<std::string, std::string> spelt = {};  // each key as the file writes it
};

// A comment runs from a ";" with a blank (or the line's start) before it to the end of the
// line, on a section line as on an entry line, so that a commented map can be copied as it
// stands. A ";" glued to a value is left in it, and the entry is a finding: no value of the
// map holds one, so it is a comment that lost its blank.
std::string_view withoutComment(std::string_view line) {
  // Goes on past a ";" that has no blank before it: "a;b ;c" is cut at the second one and leaves
  // "a;b".
  for (size_t at = line.find(';'); at != std::string_view::npos; at = line.find(';', at + 1))
    if (at == 0 || line[at - 1] == ' ' || line[at - 1] == '\t') {
      line = line.substr(0, at);
      // The blanks that set the comment off, tabs among them, go with it.
      while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
      return line;
    }
  return line;
}

std::vector<Section> sectionsOf(std::string_view text, std::vector<MapFinding>& findings) {
  std::vector<Section> sections;
  int lineNo = 0;
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    ++lineNo;
    line = trimBlanks(line);
    if (line.empty() || line.front() == '#') continue;
    line = trimBlanks(withoutComment(line));
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      sections.push_back({std::string(trimBlanks(line.substr(1, line.size() - 2))), lineNo, {}});
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0 || sections.empty()) {
      findings.push_back({lineNo, "neither a [section] nor a Key=Value line in a section"});
      continue;
    }
    const std::string_view value = trimBlanks(line.substr(eq + 1));
    if (value.find(';') != std::string_view::npos) {
      findings.push_back({lineNo, "a \";\" inside the value: a comment needs a blank before it"});
      continue;
    }
    const std::string key = upperCase(trimBlanks(line.substr(0, eq)));
    sections.back().spelt.emplace(key, trimBlanks(line.substr(0, eq)));
    if (!sections.back().entries.emplace(key, std::pair{std::string(value), lineNo}).second)
      findings.push_back(
          {lineNo, "second " + std::string(trimBlanks(line.substr(0, eq))) + " in the section"});
  }
  return sections;
}

// Reads the entries of one section, each finding naming the entry's line.
class EntryReader {
 public:
  EntryReader(const Section& s, std::vector<MapFinding>& findings) : s_(s), findings_(findings) {}

  const std::string* text(const char* key) {
    used_.push_back(key);
    auto it = s_.entries.find(key);
    return it == s_.entries.end() ? nullptr : &it->second.first;
  }
  template <size_t N>
  std::optional<int> choice(const char* key, const Named (&table)[N], const char* what) {
    const std::string* t = text(key);
    if (!t) return std::nullopt;
    auto v = named(table, *t);
    if (!v) fail(key, "unknown " + std::string(what) + " \"" + *t + "\"");
    return v;
  }
  std::optional<int> integer(const char* key, const char* shown, int low, int high) {
    const std::string* t = text(key);
    if (!t) return std::nullopt;
    auto v = number(*t, low, high);
    if (!v)
      fail(key, std::string(shown) + " must be a number from " + std::to_string(low) + " to " +
                    std::to_string(high));
    return v;
  }
  void fail(const char* key, std::string message) {
    auto it = s_.entries.find(key);
    findings_.push_back({it == s_.entries.end() ? s_.line : it->second.second, std::move(message)});
    failed = true;
  }
  int lineOf(const char* key) const {
    auto it = s_.entries.find(key);
    return it == s_.entries.end() ? s_.line : it->second.second;
  }
  void missing(const char* what) {
    findings_.push_back({s_.line, "[" + s_.name + "] has no " + what});
    failed = true;
  }
  // Keys the section holds that nothing read, each named with the known key it is nearest.
  template <size_t N>
  void unknownKeys(const char* const (&spelling)[N]) {
    std::vector<std::string> known;
    for (const std::string& k : used_) {
      const auto* s = std::find_if(std::begin(spelling), std::end(spelling),
                                   [&](const char* n) { return equalsIgnoringCase(n, k); });
      known.push_back(s != std::end(spelling) ? *s : k);
    }
    for (const auto& [key, entry] : s_.entries) {
      if (std::find(used_.begin(), used_.end(), key) != used_.end()) continue;
      const std::string& shown = s_.spelt.at(key);
      findings_.push_back({entry.second, "key " + shown + " in [" + s_.name + "] is never read",
                           nearestName(shown, known)});
    }
  }
  bool failed = false;

 private:
  const Section& s_;
  std::vector<MapFinding>& findings_;
  std::vector<std::string> used_;
};

// Modbus RTU's line: on it the unit is the controller's only address, so it is required, and
// 0 (everyone, answered by none) and the reserved 248 to 255 are refused.
void serialLineOf(EntryReader& r, ModbusConnection& c) {
  if (!r.text("UNIT")) r.missing("Unit, which a serial line needs (1 to 247)");
  c.unit = r.integer("UNIT", "Unit", 1, 247).value_or(c.unit);
  if (const std::string* baud = r.text("BAUD")) {
    const auto rate = number(*baud, 1, 4000000);
    if (rate &&
        std::find(std::begin(kBaudRates), std::end(kBaudRates), *rate) != std::end(kBaudRates))
      c.baud = *rate;
    else
      r.fail("BAUD",
             "Baud must be one of 1200, 2400, 4800, 9600, 19200, 38400, 57600, "
             "115200, 230400, 460800, 500000, 921600");
  }
  c.parity = static_cast<char>(r.choice("PARITY", kParities, "parity (N, E or O)").value_or('E'));
  if (const std::string* bits = r.text("DATABITS"); bits && *bits != "8")
    r.fail("DATABITS", "DataBits must be 8: Modbus RTU sends bytes (7 are Modbus ASCII's)");
  c.stopBits = r.integer("STOPBITS", "StopBits", 1, 2).value_or(1);
  c.rs485 = r.choice("MODE", kSerialModes, "Mode (RS232 or RS485)").value_or(0) == 1;
  c.rts = RtsMode(r.choice("RTS", kRtsModes, "Rts (none, up or down)").value_or(0));
}

// Host (and Port) for Modbus TCP, or Device with its line for Modbus RTU; each one's own keys
// are findings with the other.
void endpointOf(EntryReader& r, ModbusConnection& c) {
  const std::string* host = r.text("HOST");
  const std::string* device = r.text("DEVICE");
  if (host && device) {
    r.fail("DEVICE", "Host and Device both: the controller is reached over one of them");
    return;
  }
  if (device && !device->empty()) {
    if (device->front() != '/') r.fail("DEVICE", "Device must be a whole path: /dev/ttyUSB0");
    c.device = *device;
    c.deviceLine = r.lineOf("DEVICE");
    if (r.text("PORT")) r.fail("PORT", "Port is for a Host, not a Device");
    return serialLineOf(r, c);
  }
  if (host && !host->empty())
    c.host = *host;
  else
    r.missing("Host (or Device for a serial line)");
  for (const char* key : {"BAUD", "PARITY", "DATABITS", "STOPBITS", "MODE", "RTS"})
    if (r.text(key)) r.fail(key, "a serial line's setting, for a Device, not a Host");
  c.port = r.integer("PORT", "Port", 1, 65535).value_or(c.port);
  c.unit = r.integer("UNIT", "Unit", 0, 255).value_or(c.unit);
}

ModbusConnection connectionOf(const Section& s, std::vector<MapFinding>& findings) {
  EntryReader r(s, findings);
  ModbusConnection c;
  c.line = s.line;
  endpointOf(r, c);
  c.timeoutMs = r.integer("TIMEOUTMS", "TimeoutMs", 1, 60000).value_or(c.timeoutMs);
  c.scanMs = r.integer("SCANMS", "ScanMs", 10, 3600000).value_or(c.scanMs);
  c.idleMs = r.integer("IDLEMS", "IdleMs", 0, 3600000).value_or(c.idleMs);
  c.maxRegisters =
      r.integer("MAXREGISTERS", "MaxRegisters", 1, kProtocolReadRegisters).value_or(c.maxRegisters);
  c.maxBits = r.integer("MAXBITS", "MaxBits", 1, kProtocolReadBits).value_or(c.maxBits);
  c.function23 = r.choice("FUNCTION23", kAutoOff, "Function23 (auto or off)").value_or(1) == 1;
  c.maskWrite = r.choice("MASKWRITE", kAutoOff, "MaskWrite (auto or off)").value_or(1) == 1;
  c.stringsLowByteFirst = r.choice("BYTEORDER", kByteOrders, "byte order").value_or(0) == 1;
  r.unknownKeys(kConnectionKeys);
  return c;
}

std::optional<ModbusVariable> variableOf(const Section& s, const ModbusConnection& connection,
                                         std::vector<MapFinding>& findings) {
  EntryReader r(s, findings);
  ModbusVariable v;
  v.name = s.name;
  v.line = s.line;
  auto table = r.choice("TABLE", kTables, "table");
  auto type = r.choice("TYPE", kTypes, "type");
  auto address = r.integer("ADDRESS", "Address", 0, 65535);
  if (!r.text("TABLE")) r.missing("Table");
  if (!r.text("TYPE")) r.missing("Type");
  if (!r.text("ADDRESS")) r.missing("Address");
  auto registers = r.integer("REGISTERS", "Registers", 1, 123);
  auto bit = r.integer("BIT", "Bit", 0, 15);
  auto order = r.choice("WORDORDER", kWordOrders, "word order");
  auto bytes = r.choice("BYTEORDER", kByteOrders, "byte order");
  r.unknownKeys(kVariableKeys);
  if (r.failed) return std::nullopt;
  v.table = ModbusTable(*table);
  v.type = ModbusType(*type);
  v.address = *address;
  v.wordOrder = WordOrder(order.value_or(int(WordOrder::ABCD)));
  v.lowByteFirst = bytes ? *bytes == 1 : connection.stringsLowByteFirst;
  const bool bits = bitTable(v.table);
  if (bits && v.type != ModbusType::Boolean)
    r.fail("TYPE", "a coil or discrete input holds only a Boolean");
  if (bit && (v.type != ModbusType::Boolean || v.table != ModbusTable::Holding))
    r.fail("BIT", "Bit is for a Boolean in a holding register");
  if (order && v.type != ModbusType::Long && v.type != ModbusType::Single)
    r.fail("WORDORDER", "WordOrder is for Long and Single");
  if (bytes && v.type != ModbusType::String) r.fail("BYTEORDER", "ByteOrder is for a String");
  if (v.type == ModbusType::String && !registers) r.missing("Registers for its String");
  if (registers && v.type != ModbusType::String) r.fail("REGISTERS", "Registers is for a String");
  if (r.failed) return std::nullopt;
  v.bit = bit.value_or(-1);
  v.registers = v.type == ModbusType::String                                 ? *registers
                : v.type == ModbusType::Long || v.type == ModbusType::Single ? 2
                                                                             : 1;
  if (v.address + v.registers > 65536) {
    r.fail("ADDRESS", "the variable runs past address 65535");
    return std::nullopt;
  }
  // A variable is read in one request, so that its registers are always of one moment.
  if (v.registers > connection.maxRegisters) {
    r.fail("REGISTERS", "a String of " + std::to_string(v.registers) +
                            " registers is more than one read of MaxRegisters=" +
                            std::to_string(connection.maxRegisters) + " takes");
    return std::nullopt;
  }
  return v;
}

// The variables already placed at each address of each table, so that a new one meets only
// its own addresses' earlier variables, not the whole map: the first whole-register variable
// at an address and the first on each of its bits are all an overlap needs to name the
// earliest variable a new one overlaps.
class Occupancy {
 public:
  static constexpr int kNone = -1;

  // The index of the earliest placed variable that `v` overlaps; kNone when it overlaps none.
  int firstOverlapping(const ModbusVariable& v) const {
    const std::vector<Slot>& slots = table(v.table);
    if (slots.empty()) return kNone;
    int first = kNone;
    auto consider = [&first](int i) {
      if (i != kNone && (first == kNone || i < first)) first = i;
    };
    for (int a = v.address; a < v.address + v.registers; ++a) {
      const Slot& s = slots[static_cast<size_t>(a)];
      consider(s.whole);
      // A bit meets whole-register variables and its own bit only, so Booleans on bits 0 and 1 of
      // one register do not overlap. A variable without a Bit meets all sixteen.
      if (v.bit >= 0) {
        consider(s.bits[static_cast<size_t>(v.bit)]);
      } else {
        for (int i : s.bits) consider(i);
      }
    }
    return first;
  }

  void place(const ModbusVariable& v, int index) {
    std::vector<Slot>& slots = table(v.table);
    // A table gets its slots with its first variable, so a table the map does not use takes no
    // memory for them.
    if (slots.empty()) slots.resize(65536);
    for (int a = v.address; a < v.address + v.registers; ++a) {
      Slot& s = slots[static_cast<size_t>(a)];
      int& at = v.bit >= 0 ? s.bits[static_cast<size_t>(v.bit)] : s.whole;
      // Indexes grow from one call to the next, so keeping the first occupant keeps the lowest
      // index.
      if (at == kNone) at = index;
    }
  }

 private:
  struct Slot {
    int whole = kNone;
    // Zero is the index of the first variable, so a slot left at zeros would report overlaps with
    // it everywhere.
    std::array<int, 16> bits = filled();
    static std::array<int, 16> filled() {
      std::array<int, 16> a{};
      a.fill(kNone);
      return a;
    }
  };
  std::vector<Slot>& table(ModbusTable t) { return tables_[static_cast<size_t>(t)]; }
  const std::vector<Slot>& table(ModbusTable t) const { return tables_[static_cast<size_t>(t)]; }
  // Indexed by the enum's value, which must therefore stay within 0 to 3.
  std::array<std::vector<Slot>, 4> tables_;
};

}  // namespace

// Compares names with their case, as the search for duplicates does, so "Pump" and "pump" are two
// variables. The pointer goes into `variables` and is lost when that vector reallocates.
const ModbusVariable* ModbusMap::find(std::string_view name) const {
  for (const ModbusVariable& v : variables)
    if (v.name == name) return &v;
  return nullptr;
}

bool writable(ModbusTable table) {
  return table == ModbusTable::Holding || table == ModbusTable::Coil;
}

bool bitTable(ModbusTable table) {
  return table == ModbusTable::Coil || table == ModbusTable::Discrete;
}

std::string controllerName(const ModbusConnection& connection) {
  return connection.device.empty() ? connection.host + ":" + std::to_string(connection.port)
                                   : connection.device;
}

const char* tableName(ModbusTable table) {
  return kTables[int(table)].name;
}

std::string cellsName(ModbusTable table, int first, int count) {
  const char* cells = table == ModbusTable::Holding ? "holding registers"
                      : table == ModbusTable::Input ? "input registers"
                      : table == ModbusTable::Coil  ? "coils"
                                                    : "discrete inputs";
  return std::string(cells) + " " + std::to_string(first) + " to " +
         std::to_string(first + count - 1);
}

ParsedMap parseModbusMap(std::string_view text) {
  ParsedMap out;
  text = withoutByteOrderMark(text);
  const std::vector<Section> sections = sectionsOf(text, out.findings);
  // [Connection] first, wherever it stands: its options shape how variables are read.
  bool connection = false;
  for (const Section& s : sections) {
    if (!equalsIgnoringCase(s.name, "Connection")) continue;
    if (connection) {
      out.findings.push_back({s.line, "second [Connection]"});
      continue;
    }
    connection = true;
    out.map.connection = connectionOf(s, out.findings);
  }
  // The names of the variables taken so far, and where they lie: each section costs the same
  // however long the map is.
  std::unordered_set<std::string> names;
  Occupancy occupancy;
  const std::vector<std::string> connectionName = {"Connection"};
  for (const Section& s : sections) {
    if (equalsIgnoringCase(s.name, "Connection")) continue;
    // A misspelt [Connection] is one finding, not a variable without Table, Type and Address.
    if (!connection && !nearestName(s.name, connectionName).empty()) {
      out.findings.push_back({s.line, "section [" + s.name + "] is never read", "[Connection]"});
      connection = true;
      continue;
    }
    if (!names.insert(s.name).second) {
      out.findings.push_back({s.line, "second section for " + s.name});
      continue;
    }
    auto v = variableOf(s, out.map.connection, out.findings);
    if (!v) {
      names.erase(s.name);
      out.refused.push_back(s.name);
      continue;
    }
    const int index = static_cast<int>(out.map.variables.size());
    if (const int other = occupancy.firstOverlapping(*v); other != Occupancy::kNone) {
      const ModbusVariable& o = out.map.variables[static_cast<size_t>(other)];
      out.findings.push_back(
          {v->line, v->name + " overlaps " + o.name + " (line " + std::to_string(o.line) + ")"});
    }
    occupancy.place(*v, index);
    out.map.variables.push_back(std::move(*v));
  }
  if (!connection) out.findings.push_back({0, "no [Connection] section"});
  return out;
}

}  // namespace orlenta::runtime
