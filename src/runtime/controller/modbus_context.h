#pragma once
// The one place that opens a libmodbus context from [Connection]'s settings, for the first
// connection and every one after it (a reconnect after a lost link, after an idle time): Modbus
// TCP to Host:Port, or Modbus RTU on the serial line Device. Both get the same whole-request
// deadline: a response timeout and no byte timeout, so that libmodbus waits for all of an
// answer within it however its bytes come (a byte timeout would start the wait again at every
// byte, and a controller dripping its answer byte by byte held the panel as long as it liked).
//
// On a serial line every request waits first for the silence Modbus puts between frames
// (frameGap), which a controller needs to tell the request's first byte from the answer's last.

#include <chrono>

#include "runtime/controller/modbus_map.h"

typedef struct _modbus modbus_t;

namespace orlenta::runtime {

// A context not connected yet, with the unit set and every answer (and the connect) bounded by
// `within` as a whole; nullptr with errno set.
modbus_t* newModbusContext(const ModbusConnection& connection, std::chrono::milliseconds within);
// From now on the whole answer to a request comes within `within`.
void setAnswerDeadline(modbus_t* ctx, std::chrono::milliseconds within);
// Connects it, a serial line in its mode and with its RTS. 0, or -1 with errno set, as
// modbus_connect: a Device that is no serial line (a file, say) fails with ENOTTY, unwritten.
int connectModbusContext(modbus_t* ctx, const ModbusConnection& connection);
// The silence a serial line keeps between an answer and the next request: 3.5 characters, at
// least 1.75 ms. Zero on TCP.
std::chrono::microseconds frameGap(const ModbusConnection& connection);

}  // namespace orlenta::runtime
