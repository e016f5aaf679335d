/*
 * Looks through a parsed controller map for numbers that are legal but probably not meant, and
 * adds a warning for each. Every variable is first compared with the manual's numbering of its
 * table. Then the holding and input tables are each measured for a block that starts at register 0
 * and exceeds MaxRegisters, and last the two times of the connection are compared. The map itself
 * is only read.
 */
#include "check/controller_map_hints.h"

#include <algorithm>
#include <vector>

namespace orlenta::check {

namespace {

using runtime::ModbusTable;
using runtime::ModbusVariable;

// A manual's register number of the 40001 style in the table that numbering names: holding
// registers from 40001, input registers from 30001.
int manualBase(ModbusTable table) {
  // 0 stands for a table without such numbering and makes the caller skip the variable.
  return table == ModbusTable::Holding ? 40001 : table == ModbusTable::Input ? 30001 : 0;
}

void warnOfStyleNumbers(const ModbusVariable& v, const std::string& file, Findings& out) {
  const int base = manualBase(v.table);
  // The range is 40001 to 49999 for holding registers and 30001 to 39999 for input registers;
  // Address=40011 in the holding table gets the suggestion 10.
  if (base == 0 || v.address < base || v.address > base + 9998) return;
  out.push_back({file, v.line,
                 "Address=" + std::to_string(v.address) + " in the " + runtime::tableName(v.table) +
                     " table looks like a manual's register number: Address counts from 0, "
                     "so that register is Address=" +
                     std::to_string(v.address - base),
                 Severity::Warning});
}

// The registers mapped next to each other from 0 in the table, as one block before
// MaxRegisters cuts it.
int blockFromZero(const runtime::ModbusMap& map, ModbusTable table) {
  std::vector<const ModbusVariable*> sorted;
  for (const ModbusVariable& v : map.variables)
    if (v.table == table) sorted.push_back(&v);
  // Pointers are sorted, so the map keeps its file order.
  std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->address < b->address; });
  int end = 0;
  for (const ModbusVariable* v : sorted) {
    // A gap ends the block: variables at 0 with 2 registers, at 2 with 1 and at 5 with 1 give 3.
    if (v->address > end) break;
    // The maximum is needed for overlaps: a variable at 3 inside one that covers 0 to 9 must not
    // shrink the block.
    end = std::max(end, v->address + v->registers);
  }
  return end;
}

void warnOfCutBlockAtZero(const runtime::ModbusMap& map, const std::string& file, Findings& out) {
  const int most = map.connection.maxRegisters;
  for (ModbusTable table : {ModbusTable::Holding, ModbusTable::Input}) {
    const auto first = std::find_if(map.variables.begin(), map.variables.end(),
                                    [&](auto& v) { return v.table == table && v.address == 0; });
    // Without a variable at address 0 there is no line to point to and no block from 0 to measure.
    if (first == map.variables.end()) continue;
    const int block = blockFromZero(map, table);
    if (block <= most) continue;
    out.push_back({file, first->line,
                   "Address=0 with MaxRegisters=" + std::to_string(most) + " below its block of " +
                       std::to_string(block) +
                       " registers: if MaxRegisters was lowered because the controller refused "
                       "the block, it may have no register 0 instead (compare the manual's first "
                       "register number); the panel reads a refused block in pieces by itself "
                       "and reports the addresses it lacks",
                   Severity::Warning});
  }
}

}  // namespace

void warnOfManualNumbering(const runtime::ModbusMap& map, const std::string& file, Findings& out) {
  for (const ModbusVariable& v : map.variables) warnOfStyleNumbers(v, file, out);
  warnOfCutBlockAtZero(map, file, out);
  const runtime::ModbusConnection& c = map.connection;
  if (c.timeoutMs > c.scanMs)
    out.push_back({file, c.line,
                   "TimeoutMs=" + std::to_string(c.timeoutMs) +
                       " is above ScanMs=" + std::to_string(c.scanMs) +
                       ": a controller that does not answer holds each scan for TimeoutMs, so "
                       "the screen's values come no more often than that",
                   Severity::Warning});
}

}  // namespace orlenta::check
