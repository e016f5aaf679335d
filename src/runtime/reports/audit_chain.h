#pragma once
// The hash chain of the change audit, which makes a record that was changed, removed or moved
// stand out. Each record of the audit file ends in one more field, its number in the chain and
// its SHA-256 digest in hex:
//
//   ...  operator=Meier  chain=57:9f86d081884c7d65...
//
// The digest of record N is SHA-256 of the digest of record N-1 (empty for record 1), a line
// end, N, a line end and the record's line without this field. The chain runs over the audit's
// numbered logs and the current file alike; records written before the chain began carry no
// field and read as before.
//
// A chain alone can be made again by whoever can write the file: the system journal gets each
// record's number and digest as well, so that a collector's copy proves what the file held.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orlenta::runtime {

inline constexpr std::string_view kChainField = "chain=";

// SHA-256 of the bytes, in lower-case hex.
std::string sha256Hex(std::string_view bytes);

// A record's place in the chain: its number (0: not chained) and digest.
struct ChainLink {
  uint64_t number = 0;
  std::string digest;
  bool operator==(const ChainLink&) const = default;
};

// The link of a line that ends in a chain field, and the line without it; nullopt when it has
// none (or a malformed one).
std::optional<ChainLink> chainLinkOf(std::string_view line, std::string_view* body = nullptr);

// The link that follows `previous` for a record's line (without its chain field).
ChainLink nextLink(const ChainLink& previous, std::string_view body);

// The chain's end as the writer keeps it: each record appended gets the next link.
class AuditChain {
 public:
  // The chain goes on after `head` (number 0: it begins with record 1).
  explicit AuditChain(ChainLink head = {}) : head_(std::move(head)) {}
  // The lines, each ended by LF, with their chain fields; the head moves past them.
  std::string link(std::string_view lines);
  const ChainLink& head() const { return head_; }

 private:
  ChainLink head_;
};

// The last link that the lines hold; `fallback` when none holds one.
ChainLink lastLinkOf(std::string_view lines, ChainLink fallback = {});

// Walks the audit's records in the order written and finds the first that does not follow
// from the one before it. A line that a cut-off write left unfinished, which the next start
// wrote again whole on the line after it, is no break.
class ChainVerifier {
 public:
  // The next line, named `where` ("Log/Audit.log:12") for the result: "" while the chain
  // holds, else "WHERE: what broke it" (which may name a line before this one).
  std::string check(std::string_view line, const std::string& where = {});
  // After the last line: a last line left unfinished is no break either.
  void finish();

  uint64_t records() const { return records_; }
  uint64_t unchained() const { return unchained_; }  // before the chain began
  uint64_t cutShort() const { return cutShort_; }    // unfinished, written again after
  const ChainLink& head() const { return head_; }

 private:
  std::string follows(std::string_view line);

  ChainLink head_;
  uint64_t records_ = 0;
  uint64_t unchained_ = 0;
  uint64_t cutShort_ = 0;
  // A line that broke the chain, held until the next shows whether it was only cut short.
  std::string suspect_, suspectWhere_, suspectWhy_;
};

}  // namespace orlenta::runtime
