#include "runtime/controller/modbus_link.h"

#include <modbus/modbus.h>

#include <cerrno>
#include <vector>

#include "base/failure.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kSource = "ModbusLink";

std::vector<uint8_t> bitsOf(const uint16_t* cells, int count) {
  std::vector<uint8_t> bits(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) bits[i] = cells[i] != 0 ? 1 : 0;
  return bits;
}

}  // namespace

ModbusLink::ModbusLink(ModbusConnection connection) : connection_(std::move(connection)) {}

ModbusLink::~ModbusLink() {
  close();
}

void ModbusLink::close() noexcept {
  if (!ctx_) return;
  modbus_close(ctx_);
  modbus_free(ctx_);
  ctx_ = nullptr;
  connected_ = false;
}

void ModbusLink::fail(const char* what) {
  const int e = errno;
  close();
  throw Failure(err::kDeviceIo,
                std::string(what) + " the controller " + connection_.host + ":" +
                    std::to_string(connection_.port) + " failed: " + modbus_strerror(e),
                kSource);
}

void ModbusLink::connect() {
  close();
  ctx_ = modbus_new_tcp_pi(connection_.host.c_str(), std::to_string(connection_.port).c_str());
  if (!ctx_) fail("Connecting to");
  // The timeout bounds a whole answer: without a byte timeout libmodbus waits for all of it
  // within the response timeout. A byte timeout would start again at every byte, so that a
  // controller dripping its answer byte by byte held the panel for as long as it liked.
  const auto seconds = static_cast<uint32_t>(connection_.timeoutMs / 1000);
  const auto micros = static_cast<uint32_t>(connection_.timeoutMs % 1000) * 1000;
  modbus_set_response_timeout(ctx_, seconds, micros);
  modbus_set_byte_timeout(ctx_, 0, 0);
  modbus_set_slave(ctx_, connection_.unit);
  if (modbus_connect(ctx_) != 0) fail("Connecting to");
  connected_ = true;
}

void ModbusLink::read(ModbusTable table, int address, int count, uint16_t* cells) {
  if (!connected_) connect();
  ++requests;
  int n = -1;
  if (!bitTable(table)) {
    n = table == ModbusTable::Holding ? modbus_read_registers(ctx_, address, count, cells)
                                      : modbus_read_input_registers(ctx_, address, count, cells);
  } else {
    std::vector<uint8_t> bits(static_cast<size_t>(count));
    n = table == ModbusTable::Coil ? modbus_read_bits(ctx_, address, count, bits.data())
                                   : modbus_read_input_bits(ctx_, address, count, bits.data());
    for (int i = 0; i < count && n == count; ++i) cells[i] = bits[i];
  }
  if (n != count) fail("Reading from");
}

void ModbusLink::write(ModbusTable table, int address, int count, const uint16_t* cells) {
  if (!connected_) connect();
  ++requests;
  int n = -1;
  if (table == ModbusTable::Holding)
    n = modbus_write_registers(ctx_, address, count, cells);
  else if (table == ModbusTable::Coil)
    n = modbus_write_bits(ctx_, address, count, bitsOf(cells, count).data());
  else
    errno = EMBXILFUN;
  if (n != count) fail("Writing to");
}

void ModbusLink::writeAndRead(ModbusTable table, int address, int count, const uint16_t* cells,
                              int readAddress, int readCount, uint16_t* readCells) {
  if (table == ModbusTable::Holding && !combinedRefused_) {
    if (!connected_) connect();
    ++requests;
    const int n = modbus_write_and_read_registers(ctx_, address, count, cells, readAddress,
                                                  readCount, readCells);
    if (n == readCount) return;
    // A controller without function 23 says so; it gets a write and a read from now on.
    if (errno != EMBXILFUN) fail("Writing to");
    combinedRefused_ = true;
  }
  write(table, address, count, cells);
  read(table, readAddress, readCount, readCells);
}

}  // namespace orlenta::runtime
