/*
 * Builds a libmodbus context, sets its deadline and connects it, as RTU when a device path is set
 * and as TCP otherwise. newModbusContext comes first, then connectModbusContext, which on failure
 * leaves the context for its caller to free.
 */
#include "runtime/controller/modbus_context.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <string>

namespace orlenta::runtime {

namespace {

bool serial(const ModbusConnection& c) {
  return !c.device.empty();
}

}  // namespace

modbus_t* newModbusContext(const ModbusConnection& c, std::chrono::milliseconds within) {
  modbus_t* ctx = serial(c) ? modbus_new_rtu(c.device.c_str(), c.baud, c.parity, 8, c.stopBits)
                            : modbus_new_tcp_pi(c.host.c_str(), std::to_string(c.port).c_str());
  if (!ctx) return nullptr;
  setAnswerDeadline(ctx, within);
  modbus_set_slave(ctx, c.unit);
  return ctx;
}

void setAnswerDeadline(modbus_t* ctx, std::chrono::milliseconds within) {
  // libmodbus refuses a response timeout of zero, so at least 1 ms is set; 1500 ms becomes 1 s and
  // 500000 µs.
  const auto ms = std::max<long long>(within.count(), 1);
  modbus_set_response_timeout(ctx, static_cast<uint32_t>(ms / 1000),
                              static_cast<uint32_t>(ms % 1000) * 1000);
  modbus_set_byte_timeout(ctx, 0, 0);
}

int connectModbusContext(modbus_t* ctx, const ModbusConnection& c) {
  if (modbus_connect(ctx) != 0) return -1;
  if (!serial(c)) return 0;
  // Mode and RTS act on the open port, so they follow modbus_connect.
  if (c.rs485 && modbus_rtu_set_serial_mode(ctx, MODBUS_RTU_RS485) != 0) return -1;
  if (c.rts != RtsMode::None &&
      modbus_rtu_set_rts(ctx, c.rts == RtsMode::Up ? MODBUS_RTU_RTS_UP : MODBUS_RTU_RTS_DOWN) != 0)
    return -1;
  return 0;
}

std::chrono::microseconds frameGap(const ModbusConnection& c) {
  if (!serial(c)) return std::chrono::microseconds(0);
  // A character: start bit, 8 data bits, the parity bit, the stop bits.
  const long bits = 1 + 8 + (c.parity == 'N' ? 0 : 1) + c.stopBits;
  // 35 / 10 keeps 3.5 in integers: 11 bits at 19200 baud give 2005 µs, at 38400 1002, raised to
  // 1750.
  const long gap = 35 * bits * 1000000L / (10L * c.baud);
  return std::chrono::microseconds(std::max(gap, 1750L));
}

}  // namespace orlenta::runtime
