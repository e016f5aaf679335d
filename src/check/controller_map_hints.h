#pragma once
// Warnings for a controller map copied from a PLC manual: an Address in the 40001 or 30001
// style of numbering (with the address it probably means), a block that starts at register 0
// and that MaxRegisters cuts (a refused register 0 is often taken for a request cap), and a
// TimeoutMs above ScanMs. Each says why; none changes the exit status.

#include <string>

#include "check/finding.h"
#include "runtime/controller/modbus_map.h"

namespace orlenta::check {

void warnOfManualNumbering(const runtime::ModbusMap& map, const std::string& file, Findings& out);

}  // namespace orlenta::check
