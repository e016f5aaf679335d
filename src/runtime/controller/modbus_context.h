#pragma once
// The one place that opens a libmodbus context from [Connection]'s settings, for the first
// connection and every one after it (a reconnect after a lost link, after an idle time), and
// that names the controller in reports.

#include <chrono>
#include <string>

#include "runtime/controller/modbus_map.h"

typedef struct _modbus modbus_t;

namespace orlenta::runtime {

// A context to the controller, not connected yet, its unit set and every answer (and the
// connect) bounded by `within` as a whole. Throws a Failure where libmodbus cannot make one.
modbus_t* newModbusContext(const ModbusConnection& connection, std::chrono::milliseconds within);

// From now on the whole answer to a request (and a connect) comes within `within`, however
// slowly its bytes come: without a byte timeout libmodbus waits for all of it within the
// response timeout. A byte timeout would start again at every byte, so that a controller
// dripping its answer byte by byte held the panel for as long as it liked.
void setAnswerDeadline(modbus_t* ctx, std::chrono::milliseconds within);

// "192.0.2.10:502": the controller as reports name it.
std::string controllerName(const ModbusConnection& connection);

}  // namespace orlenta::runtime
