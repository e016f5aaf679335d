#pragma once
// One Modbus TCP connection to the controller, on libmodbus. Every request waits at most the
// map's TimeoutMs for its whole answer, however slowly the bytes come; any failure closes the
// connection, so that a late answer can never be taken for the answer to the next request. Failures
// name the controller, never a value.

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/controller/modbus_map.h"

typedef struct _modbus modbus_t;

namespace orlenta::runtime {

class ModbusLink {
 public:
  explicit ModbusLink(ModbusConnection connection);
  ~ModbusLink();
  ModbusLink(const ModbusLink&) = delete;
  ModbusLink& operator=(const ModbusLink&) = delete;

  // Throws a Failure when the controller cannot be reached within the timeout.
  void connect();
  bool connected() const { return connected_; }
  void close() noexcept;

  // `count` cells from `address`: registers, or 0/1 a bit for the bit tables.
  void read(ModbusTable table, int address, int count, uint16_t* cells);
  void write(ModbusTable table, int address, int count, const uint16_t* cells);
  // Writes the cells and reads a range back; for holding registers in one request where the
  // controller offers it (function 23), otherwise as a write and a read.
  void writeAndRead(ModbusTable table, int address, int count, const uint16_t* cells,
                    int readAddress, int readCount, uint16_t* readCells);

  // How many requests went to the controller: the tests and benchmarks count them.
  long requests = 0;

 private:
  [[noreturn]] void fail(const char* what);

  ModbusConnection connection_;
  modbus_t* ctx_ = nullptr;
  bool connected_ = false;
  bool combinedRefused_ = false;
};

}  // namespace orlenta::runtime
