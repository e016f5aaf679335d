#include "runtime/controller/modbus_context.h"

#include <modbus/modbus.h>

#include <algorithm>
#include <cerrno>

#include "base/failure.h"

namespace orlenta::runtime {

modbus_t* newModbusContext(const ModbusConnection& connection, std::chrono::milliseconds within) {
  modbus_t* ctx =
      modbus_new_tcp_pi(connection.host.c_str(), std::to_string(connection.port).c_str());
  if (!ctx)
    throw Failure(err::kDeviceIo,
                  "Connecting to the controller " + controllerName(connection) +
                      " failed: " + modbus_strerror(errno),
                  "ModbusLink");
  setAnswerDeadline(ctx, within);
  modbus_set_slave(ctx, connection.unit);
  return ctx;
}

void setAnswerDeadline(modbus_t* ctx, std::chrono::milliseconds within) {
  const auto ms = std::max<long long>(within.count(), 1);
  modbus_set_response_timeout(ctx, static_cast<uint32_t>(ms / 1000),
                              static_cast<uint32_t>(ms % 1000) * 1000);
  modbus_set_byte_timeout(ctx, 0, 0);
}

std::string controllerName(const ModbusConnection& connection) {
  return connection.host + ":" + std::to_string(connection.port);
}

}  // namespace orlenta::runtime
