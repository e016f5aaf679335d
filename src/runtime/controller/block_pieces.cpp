/*
 * Walks a list of adjoining pieces that together cover the block in address order, and refines
 * that list while reading it. A refused piece is cut in place, so the next read starts from the
 * division already reached. Refusals are gathered in the same walk, which keeps them in address
 * order.
 */
#include "runtime/controller/block_pieces.h"

#include <cstdlib>

#include "runtime/controller/modbus_link.h"

namespace orlenta::runtime {

namespace {

constexpr int kNoSuchAddress = 2;
constexpr int kTooMany = 3;

// Joins only with the last entry, so calls must come in ascending address order.
void note(std::vector<RefusedPiece>& refused, int first, int count, int code) {
  if (!refused.empty() && refused.back().code == code &&
      refused.back().first + refused.back().count == first) {
    refused.back().count += count;
    return;
  }
  refused.push_back({first, count, code});
}

}  // namespace

BlockPieces::BlockPieces(const ModbusBlock& block) : block_(block) {
  forget();
}

void BlockPieces::forget() {
  pieces_.assign(1, Piece{0, block_.count, 0});
}

// The cut inside the piece nearest its middle; -1 when it holds a single variable.
int BlockPieces::middleCut(const Piece& p) const {
  int best = -1;
  for (int cut : block_.cuts) {
    if (cut <= p.first || cut >= p.first + p.count) continue;
    // Both sides are doubled to keep the middle whole: for first 0, count 5 and cuts 2 and 4, the
    // distances are 1 and 3, so 2 wins. A tie keeps the earlier cut.
    if (best < 0 ||
        std::abs(2 * cut - (2 * p.first + p.count)) < std::abs(2 * best - (2 * p.first + p.count)))
      best = cut;
  }
  return best;
}

std::vector<RefusedPiece> BlockPieces::read(const Request& request, uint16_t* cells) {
  std::vector<RefusedPiece> refused;
  for (size_t i = 0; i < pieces_.size();) {
    // A copy, since the insert below may move the vector's storage.
    const Piece p = pieces_[i];
    if (p.refusedWith != 0) {
      note(refused, p.first, p.count, p.refusedWith);
      ++i;
      continue;
    }
    try {
      request(p.first, p.count, cells + p.first);
      ++i;
    } catch (const ModbusRefusal& r) {
      const bool split = r.code() == kNoSuchAddress || r.code() == kTooMany;
      const int cut = split ? middleCut(p) : -1;
      if (cut < 0) {
        if (split) pieces_[i].refusedWith = r.code();
        note(refused, p.first, p.count, r.code());
        ++i;
        continue;
      }
      // Its halves in its place, the first of them asked for next.
      pieces_[i].count = cut - p.first;
      pieces_.insert(pieces_.begin() + static_cast<long>(i) + 1,
                     Piece{cut, p.first + p.count - cut, 0});
    }
  }
  return refused;
}

}  // namespace orlenta::runtime
