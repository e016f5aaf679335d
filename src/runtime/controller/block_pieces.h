#pragma once
// The pieces one mapped block is read in. A block goes in one request until the controller
// refuses it with exception 02 (no such address) or 03 (more than it takes at once); then the
// refused piece goes as two halves, cut between variables, and a refused half as two again,
// down to a single variable, so that what the controller has is read and what it lacks is
// known by its addresses. What was found holds for the link's life: a piece the controller
// took is asked for again as it stands, one it refused with 02 or 03 is not asked for again
// until forget(). Any other exception refuses its piece for that read only.
//
//   BlockPieces pieces(block);
//   auto refused = pieces.read([&](int first, int count, uint16_t* cells) { ... }, cells);

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/controller/modbus_blocks.h"

namespace orlenta::runtime {

// Cells of a block refused with one exception: from `first`, an offset in the block.
struct RefusedPiece {
  int first = 0;
  int count = 0;
  int code = 0;  // the exception
};

class BlockPieces {
 public:
  struct Piece {
    int first = 0;  // an offset in the block
    int count = 0;
    int refusedWith = 0;  // 02 or 03: not asked for again; 0: taken
  };
  // The block must outlive the pieces.
  explicit BlockPieces(const ModbusBlock& block);

  // One request for `count` cells from the offset `first`, into `cells`; a ModbusRefusal when
  // the controller answers with an exception, any other Failure when the link is lost.
  using Request = std::function<void(int first, int count, uint16_t* cells)>;
  // Reads the block's cells that the controller has into `cells` (the block's, from its
  // first) and leaves the others as they are; returns those refused, in address order, the
  // neighbours refused with the same exception joined. A lost link's Failure goes through.
  std::vector<RefusedPiece> read(const Request& request, uint16_t* cells);

  const std::vector<Piece>& pieces() const { return pieces_; }
  // The whole block in one request again: a new link may reach a controller that changed.
  void forget();

 private:
  int middleCut(const Piece& p) const;

  const ModbusBlock& block_;
  std::vector<Piece> pieces_;
};

}  // namespace orlenta::runtime
