#pragma once
// The libmodbus context that [Connection] names: Modbus TCP to Host:Port, or Modbus RTU on the
// serial line Device. Both get the same whole-request deadline: a response timeout of TimeoutMs
// and no byte timeout, so that libmodbus waits for all of an answer within TimeoutMs however
// its bytes come (a byte timeout would start the wait again at every byte).
//
// On a serial line every request waits first for the silence Modbus puts between frames
// (frameGap), which a controller needs to tell the request's first byte from the answer's last.

#include <chrono>

#include "runtime/controller/modbus_map.h"

typedef struct _modbus modbus_t;

namespace orlenta::runtime {

// A context not connected yet, with the unit and the timeouts set; nullptr with errno set.
modbus_t* newModbusContext(const ModbusConnection& connection);
// Connects it, a serial line in its mode and with its RTS. 0, or -1 with errno set, as
// modbus_connect: a Device that is no serial line (a file, say) fails with ENOTTY, unwritten.
int connectModbusContext(modbus_t* ctx, const ModbusConnection& connection);
// The silence a serial line keeps between an answer and the next request: 3.5 characters, at
// least 1.75 ms. Zero on TCP.
std::chrono::microseconds frameGap(const ModbusConnection& connection);

}  // namespace orlenta::runtime
