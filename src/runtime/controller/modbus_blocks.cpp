/*
 * Sorts the map's variables by table and address and packs neighbours into blocks that one request
 * can read, noting for each name its block and offset.
 */
#include "runtime/controller/modbus_blocks.h"

#include <algorithm>
#include <utility>

namespace orlenta::runtime {

ModbusLayout::ModbusLayout(const ModbusMap& map) {
  std::vector<const ModbusVariable*> sorted;
  for (const ModbusVariable& v : map.variables) sorted.push_back(&v);
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) {
    return std::pair(a->table, a->address) < std::pair(b->table, b->address);
  });
  for (const ModbusVariable* v : sorted) {
    const int limit = bitTable(v->table) ? map.connection.maxBits : map.connection.maxRegisters;
    const int end = v->address + v->registers;
    // A gap, another table or a passed limit starts a new block: with a limit of 4, registers
    // 10-11, 12-13 and 14 give blocks 10-13 and 14.
    if (blocks_.empty() || blocks_.back().table != v->table ||
        v->address > blocks_.back().address + blocks_.back().count ||
        end - blocks_.back().address > limit)
      blocks_.push_back({v->table, v->address, 0, {}});
    ModbusBlock& b = blocks_.back();
    // A variable that begins where the block's others end: a request may begin there too.
    if (b.count > 0 && v->address == b.address + b.count) b.cuts.push_back(b.count);
    // Variables may overlap, so one that ends earlier must not shrink the block.
    b.count = std::max(b.count, end - b.address);
    // Points into the map's variables, which must therefore outlive the layout.
    places_[v->name] = {v, blocks_.size() - 1, v->address - b.address};
  }
}

// nullptr for a name that is not mapped.
const ModbusPlace* ModbusLayout::place(const std::string& name) const {
  auto it = places_.find(name);
  return it == places_.end() ? nullptr : &it->second;
}

std::string ModbusLayout::blockName(size_t block) const {
  const ModbusBlock& b = blocks_[block];
  return cellsName(b.table, b.address, b.count);
}

}  // namespace orlenta::runtime
