#pragma once
// The controller map, Parameter\Modbus.ini, where the folder holds one: every line the panel
// cannot take, the screen's settings it leaves unmapped, passwords that do not fit their
// registers, settings in a table the panel cannot write. Never connects.

#include "check/finding.h"
#include "runtime/files/panel_folder.h"

namespace orlenta::check {

void checkControllerMap(const runtime::PanelFolder& folder, Findings& out);

}  // namespace orlenta::check
