#pragma once
// The serial line a controller map names (Device=): a device that is not there, or is no
// character device, is a finding. Only looks; never opens it.

#include <string>

#include "check/finding.h"
#include "runtime/controller/modbus_map.h"

namespace orlenta::check {

void checkSerialDevice(const runtime::ModbusConnection& connection, const std::string& file,
                       Findings& out);

}  // namespace orlenta::check
