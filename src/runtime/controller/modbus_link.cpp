/*
 * Carries reads and writes to the controller one request at a time, each through send(), which
 * connects when needed, waits for a quiet line, and repeats a request once if the controller ended
 * the connection. Failures pass through fail(), which turns errno into an exception and closes the
 * link unless the controller itself answered with a refusal. writeAndRead and writeBits build on
 * this: they catch a refused or unanswered function and fall back to plain requests. One thread
 * makes the requests; abort() may come from another, so the socket and the abort flag are shared
 * under socketMutex_.
 */
#include "runtime/controller/modbus_link.h"

#include <modbus/modbus.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include "runtime/controller/modbus_context.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kSource = "ModbusLink";

// modbus_write_bits takes one byte a bit, so the cells cannot be passed as they are; a cell other
// than 0 counts as 1.
std::vector<uint8_t> bitsOf(const uint16_t* cells, int count) {
  std::vector<uint8_t> bits(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) bits[i] = cells[i] != 0 ? 1 : 0;
  return bits;
}

// libmodbus reports exception n as errno MODBUS_ENOBASE + n. Its own errors, such as a bad CRC,
// lie above this range and so close the link.
bool isException(int e) {
  return e >= EMBXILFUN && e <= EMBXGTAR;
}

std::string lineSettingsOf(const ModbusConnection& c) {
  if (c.device.empty()) return "";
  return " (" + std::to_string(c.baud) + " baud, 8" + c.parity + std::to_string(c.stopBits) +
         (c.rs485 ? ", RS485" : "") + ")";
}

std::string twoDigits(int code) {
  return (code < 10 ? "0" : "") + std::to_string(code);
}

}  // namespace

// gap_ is computed from connection_, not from the moved-from parameter, so connection_ must stay
// declared before it.
ModbusLink::ModbusLink(ModbusConnection connection)
    : connection_(std::move(connection)),
      gap_(frameGap(connection_)),
      combined_(connection_.function23 ? Use::InUse : Use::Dropped),
      mask_(connection_.maskWrite ? Use::InUse : Use::Dropped) {}

ModbusLink::~ModbusLink() {
  close();
}

void ModbusLink::close() noexcept {
  if (!ctx_) return;
  {
    // Cleared under the lock before the descriptor is closed; otherwise abort() could shut down a
    // descriptor number the system has already given to something else. aborted_ is left as it is,
    // so an abort outlasts every reconnect.
    std::lock_guard lock(socketMutex_);
    socket_ = -1;
  }
  modbus_close(ctx_);
  modbus_free(ctx_);
  ctx_ = nullptr;
  connected_ = false;
}

std::string ModbusRefusal::describe(const char* what, const ModbusConnection& connection, int code,
                                    const std::string& cells) {
  return std::string(what) + " the controller " + controllerName(connection) + ": exception " +
         twoDigits(code) + " (" + modbus_strerror(MODBUS_ENOBASE + code) + ") for " + cells;
}

void ModbusLink::fail(const char* what, const std::string& cells) {
  // Taken first, because the calls below may change errno.
  const int e = errno;
  const std::string controller = controllerName(connection_);
  timedOut_ = false;
  if (isException(e))
    throw ModbusRefusal(e - MODBUS_ENOBASE,
                        ModbusRefusal::describe(what, connection_, e - MODBUS_ENOBASE, cells),
                        kSource);
  close();
  // Silence that a plain request met as well was a lost link, not the function's.
  if (combined_ == Use::Unanswered) combined_ = Use::InUse;
  if (mask_ == Use::Unanswered) mask_ = Use::InUse;
  if (e == ETIMEDOUT) {
    // writeAndRead and writeBits read this flag to tell silence, which may be the function's, from
    // other failures, which they pass on.
    timedOut_ = true;
    // A wrong unit mostly shows as silence: the message names it.
    throw Failure(err::kDeviceIo,
                  "no answer from unit " + std::to_string(connection_.unit) + " at " + controller +
                      " within " + std::to_string(connection_.timeoutMs) + " ms",
                  kSource);
  }
  // A serial line names its settings too: a device that does not take them says so.
  throw Failure(
      err::kDeviceIo,
      std::string(what) + " the controller " + controller + lineSettingsOf(connection_) +
          " failed: " + (e == ENOTTY ? "no serial line, or not one for these settings: " : "") +
          modbus_strerror(e),
      kSource);
}

void ModbusLink::connect(std::chrono::milliseconds within) {
  close();
  ctx_ = newModbusContext(connection_, within);
  if (!ctx_) fail("Connecting to");
  bool aborted;
  {
    std::lock_guard lock(socketMutex_);
    aborted = aborted_;
  }
  // Before the connect there is no socket for abort() to cut, so an earlier abort is turned into a
  // failure here.
  if (aborted) errno = ECONNABORTED;
  if (aborted || connectModbusContext(ctx_, connection_) != 0) fail("Connecting to");
  {
    // An abort during the connect cuts the new connection at once.
    std::lock_guard lock(socketMutex_);
    socket_ = modbus_get_socket(ctx_);
    if (aborted_) ::shutdown(socket_, SHUT_RDWR);
  }
  connected_ = true;
  lastRequest_ = Clock::now();
}

bool ModbusLink::idleTooLong() const {
  return connection_.idleMs > 0 &&
         Clock::now() - lastRequest_ > std::chrono::milliseconds(connection_.idleMs);
}

// A close, a reset or a broken pipe that the controller's side made; never the stop's abort.
bool ModbusLink::endedByTheController(int e) {
  // ETIMEDOUT is not among these, so a request met by silence is not repeated. The abort's own
  // shutdown can give the same errors, hence the check of aborted_.
  if (e != ECONNRESET && e != EPIPE && e != ECONNABORTED && e != ENOTCONN) return false;
  std::lock_guard lock(socketMutex_);
  return !aborted_;
}

// A serial line's request waits for the silence Modbus puts between frames. A serial line
// cannot be cut as a socket can: after an abort its next request fails before it is sent.
void ModbusLink::awaitLine() {
  if (gap_.count() == 0) return;
  bool aborted;
  {
    std::lock_guard lock(socketMutex_);
    aborted = aborted_;
  }
  if (aborted) {
    errno = ECONNABORTED;
    fail("Sending to");
  }
  std::this_thread::sleep_until(lineQuietAt_);
}

void ModbusLink::abort() noexcept {
  // Only shuts the socket down: closing and freeing the context stays with the thread that makes
  // the requests.
  std::lock_guard lock(socketMutex_);
  aborted_ = true;
  if (socket_ >= 0) ::shutdown(socket_, SHUT_RDWR);
}

// One request; `call` says whether it was answered as asked.
template <class Call>
void ModbusLink::send(const char* what, const std::string& cells, Call&& call) {
  // Taken before any reconnect: with TimeoutMs 1000 and a reset after 300 ms, connect() below is
  // given 700 ms.
  const Clock::time_point deadline = Clock::now() + timeout();
  if (connected_ && idleTooLong()) close();
  if (!connected_) connect();
  awaitLine();
  ++requests;
  lastRequest_ = Clock::now();
  bool answered = call();
  lineQuietAt_ = Clock::now() + gap_;
  if (!answered) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (!endedByTheController(errno) || left.count() <= 0) fail(what, cells);
    // Once more on a new connection, within what is left of the request's deadline.
    connect(left);
    awaitLine();
    ++requests;
    lastRequest_ = Clock::now();
    answered = call();
    lineQuietAt_ = Clock::now() + gap_;
    // The new context carries the shortened deadline, so the full one is put back for later
    // requests; errno is kept across that call because fail() reads it.
    const int e = errno;
    setAnswerDeadline(ctx_, timeout());
    errno = e;
    if (!answered) fail(what, cells);
  }
  // Answered after a function went unanswered: the link is up, the silence was the function's.
  if (combined_ == Use::Unanswered) combined_ = Use::Dropped;
  // A refused request has already left through fail(), so it settles nothing and the function
  // stays Unanswered.
  if (mask_ == Use::Unanswered) mask_ = Use::Dropped;
}

void ModbusLink::read(ModbusTable table, int address, int count, uint16_t* cells) {
  send("Reading from", cellsName(table, address, count), [&] {
    if (!bitTable(table))
      return (table == ModbusTable::Holding
                  ? modbus_read_registers(ctx_, address, count, cells)
                  : modbus_read_input_registers(ctx_, address, count, cells)) == count;
    std::vector<uint8_t> bits(static_cast<size_t>(count));
    const int n = table == ModbusTable::Coil
                      ? modbus_read_bits(ctx_, address, count, bits.data())
                      : modbus_read_input_bits(ctx_, address, count, bits.data());
    // A failed request leaves the caller's cells untouched.
    for (int i = 0; i < count && n == count; ++i) cells[i] = bits[i];
    return n == count;
  });
}

void ModbusLink::write(ModbusTable table, int address, int count, const uint16_t* cells) {
  if (!writable(table))
    throw Failure(err::kPermissionDenied,
                  std::string("The controller's ") + tableName(table) + " table is read-only",
                  kSource);
  const bool bits = bitTable(table);
  const int limit = bits ? std::min(kProtocolWriteBits, connection_.maxBits)
                         : std::min(kProtocolWriteRegisters, connection_.maxRegisters);
  // With a limit of 100, 250 cells go as 100, 100 and 50. If a later part fails, the earlier ones
  // stay written.
  for (int done = 0; done < count; done += limit) {
    const int n = std::min(limit, count - done);
    send("Writing to", cellsName(table, address + done, n), [&] {
      return (bits ? modbus_write_bits(ctx_, address + done, n, bitsOf(cells + done, n).data())
                   : modbus_write_registers(ctx_, address + done, n, cells + done)) == n;
    });
  }
}

void ModbusLink::writeAndRead(ModbusTable table, int address, int count, const uint16_t* cells,
                              int readAddress, int readCount, uint16_t* readCells) {
  const int limit = std::min(kProtocolCombinedWrite, connection_.maxRegisters);
  if (table == ModbusTable::Holding && combined_ == Use::InUse && count <= limit) {
    try {
      const std::string cellsAsked = cellsName(table, address, count) + " (reading back " +
                                     std::to_string(readAddress) + " to " +
                                     std::to_string(readAddress + readCount - 1) + ")";
      send("Writing to", cellsAsked, [&] {
        return modbus_write_and_read_registers(ctx_, address, count, cells, readAddress, readCount,
                                               readCells) == readCount;
      });
      return;
    } catch (const ModbusRefusal& r) {
      // Only exception 01 speaks about the function itself; others, such as 02 for an address, go
      // to the caller.
      if (r.code() != MODBUS_EXCEPTION_ILLEGAL_FUNCTION) throw;
      combined_ = Use::Dropped;
    } catch (const Failure&) {
      // Silence: on a fresh connection, so that a late answer to it is never read as the
      // answer to the write that follows.
      if (!timedOut_) throw;
      // Set before connect(): if that fails too, fail() puts the function back in use, since the
      // link was at fault.
      combined_ = Use::Unanswered;
      connect();
    }
  }
  write(table, address, count, cells);
  read(table, readAddress, readCount, readCells);
}

bool ModbusLink::writeBits(int address, uint16_t mask, uint16_t bits) {
  if (mask_ != Use::InUse) return false;
  try {
    send("Writing to", cellsName(ModbusTable::Holding, address, 1), [&] {
      // The controller keeps the register's bits that are 1 in the first mask and takes the rest
      // from the second. With mask 0x000C and bits 0x0004, 0x00F9 becomes 0x00F1 and then 0x00F5.
      return modbus_mask_write_register(ctx_, address, static_cast<uint16_t>(~mask),
                                        static_cast<uint16_t>(bits & mask)) != -1;
    });
    return true;
  } catch (const ModbusRefusal& r) {
    if (r.code() != MODBUS_EXCEPTION_ILLEGAL_FUNCTION) throw;
    mask_ = Use::Dropped;
  } catch (const Failure&) {
    if (!timedOut_) throw;
    mask_ = Use::Unanswered;
    // fail() has closed the link; it is opened again so that the caller's write of the whole
    // register can follow, and its answer then drops the function for good.
    connect();
  }
  return false;
}

}  // namespace orlenta::runtime
