#pragma once
// One Modbus connection to the controller, on libmodbus: TCP or a serial line (RTU), as
// [Connection] says (modbus_context.h). Every request waits at most the map's TimeoutMs for
// its whole answer, however slowly the bytes come. An exception the
// controller answers with refuses that request only (ModbusRefusal) and the connection stays;
// a timeout or any other failure closes it, so that a late answer can never be taken for the
// answer to the next request. Failures name the controller, never a value.
//
// A connection the controller ended (a close, a reset, a broken pipe: many PLCs end one left
// idle for a few seconds) is opened again once, and the request goes once more within what is
// left of its TimeoutMs; only then does it fail. Every request may go twice: a read asks again,
// a write writes the same values again, and a mask write sets the same bits to the same values
// again, which leaves the register as one write would. With [Connection] IdleMs a link idle
// longer is opened again before the request, for a controller that drops a connection without
// telling (its answer would never come).
//
// The functions it sends: 1, 2, 3 and 4 to read, 15 and 16 to write, 23 to write and read
// back in one request and 22 to write bits of a register. Where [Connection] leaves 23 or 22
// on auto, a controller that refuses one (exception 01) or does not answer it in time gets
// the plain functions from then on, the rest of the same save included.

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "base/failure.h"
#include "runtime/controller/modbus_map.h"

typedef struct _modbus modbus_t;

namespace orlenta::runtime {

// The controller answered with an exception: the request is refused, the link is up.
class ModbusRefusal : public Failure {
 public:
  ModbusRefusal(int code, std::string description, std::string source)
      : Failure(err::kDeviceIo, std::move(description), std::move(source)), code_(code) {}
  int code() const noexcept { return code_; }

  // "Reading from the controller 192.0.2.10:502: exception 02 (Illegal data address) for
  // holding registers 24 to 29": the exception's number and name, and the cells refused.
  static std::string describe(const char* what, const ModbusConnection& connection, int code,
                              const std::string& cells);

 private:
  int code_;
};

class ModbusLink {
 public:
  explicit ModbusLink(ModbusConnection connection);
  ~ModbusLink();
  ModbusLink(const ModbusLink&) = delete;
  ModbusLink& operator=(const ModbusLink&) = delete;

  // Throws a Failure when the controller cannot be reached within the timeout.
  void connect() { connect(timeout()); }
  bool connected() const { return connected_; }
  void close() noexcept;
  // From another thread: the request waiting now fails at once, as a lost link, and so does
  // every later one. For the stop, which does not wait out a request's timeout. A serial line
  // cannot be cut: its waiting request ends at its timeout, the later ones fail at once.
  void abort() noexcept;

  // `count` cells from `address`, in one request: registers, or 0/1 a bit for the bit
  // tables. `count` is within MaxRegisters or MaxBits.
  void read(ModbusTable table, int address, int count, uint16_t* cells);
  // In as many requests as the protocol's and the map's limits need.
  void write(ModbusTable table, int address, int count, const uint16_t* cells);
  // Writes the cells and reads a range back; for holding registers in one request where the
  // controller offers it (function 23), otherwise as a write and a read.
  void writeAndRead(ModbusTable table, int address, int count, const uint16_t* cells,
                    int readAddress, int readCount, uint16_t* readCells);
  // Sets the bits `mask` of a holding register to those of `bits` and keeps its others as the
  // controller holds them then (function 22). False, with nothing written, when mask writes
  // are off or the controller does not offer them: the caller writes the whole register.
  bool writeBits(int address, uint16_t mask, uint16_t bits);

  // Whether functions 23 and 22 are still sent.
  bool combinedInUse() const { return combined_ != Use::Dropped; }
  bool maskWriteInUse() const { return mask_ != Use::Dropped; }

  // How many requests went to the controller: the tests and benchmarks count them.
  long requests = 0;

 private:
  // A function that auto may drop: in use, dropped after silence until a plain request
  // after it is answered (silence may have been a lost link), or dropped.
  enum class Use { InUse, Unanswered, Dropped };

  using Clock = std::chrono::steady_clock;
  std::chrono::milliseconds timeout() const {
    return std::chrono::milliseconds(connection_.timeoutMs);
  }
  void connect(std::chrono::milliseconds within);
  bool idleTooLong() const;
  bool endedByTheController(int e);
  template <class Call>
  void send(const char* what, const std::string& cells, Call&& call);
  // `cells` names what a request asked for, for a refusal; empty for a connect.
  [[noreturn]] void fail(const char* what, const std::string& cells = {});
  void awaitLine();

  ModbusConnection connection_;
  // A serial line's silence between frames, and when the last answer's silence is over.
  std::chrono::microseconds gap_;
  std::chrono::steady_clock::time_point lineQuietAt_{};
  modbus_t* ctx_ = nullptr;
  // The connection's socket, for abort(); under socketMutex_.
  std::mutex socketMutex_;
  int socket_ = -1;
  bool aborted_ = false;
  bool connected_ = false;
  bool timedOut_ = false;            // the last failure was a timeout
  Clock::time_point lastRequest_{};  // or the connect, for IdleMs
  Use combined_;
  Use mask_;
};

}  // namespace orlenta::runtime
