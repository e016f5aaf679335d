#pragma once
// The mapped variables laid out as the blocks they are read in: next to each other in one
// table, each block within one read request (MaxRegisters or MaxBits). Both the controller's
// thread, which reads and writes blocks, and the screen's side, which finds a variable in
// them, share one layout.

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "runtime/controller/modbus_map.h"

namespace orlenta::runtime {

struct ModbusBlock {
  ModbusTable table = ModbusTable::Holding;
  int address = 0;
  int count = 0;
  // Offsets in the block, ascending, where a request of a part of it may begin: between
  // variables, never inside one (nor inside a register whose bits several variables share).
  std::vector<int> cuts;
};

// Where a variable is: its block, and its first cell in it.
struct ModbusPlace {
  const ModbusVariable* variable = nullptr;
  size_t block = 0;
  int offset = 0;
};

class ModbusLayout {
 public:
  // The map must outlive the layout: places point into it.
  explicit ModbusLayout(const ModbusMap& map);

  const std::vector<ModbusBlock>& blocks() const { return blocks_; }
  const std::map<std::string, ModbusPlace>& places() const { return places_; }
  // nullptr for a variable the map does not name.
  const ModbusPlace* place(const std::string& name) const;
  // "holding registers 0 to 29", for reports.
  std::string blockName(size_t block) const;

 private:
  std::vector<ModbusBlock> blocks_;
  std::map<std::string, ModbusPlace> places_;
};

}  // namespace orlenta::runtime
