/*
 * Builds and checks the hash chain through one shared step: nextLink derives a link from the link
 * before it and a record's text. AuditChain::link uses it to write chain fields, and ChainVerifier
 * computes it again to compare with what a line carries. Both keep the last link in head_, so
 * lines have to come in the order written, across file boundaries too. The verifier holds back a
 * break that may only be a line cut short, so finish has to follow the last check to settle one
 * still held.
 */
#include "runtime/reports/audit_chain.h"

#include <openssl/evp.h>

#include <charconv>

#include "base/failure.h"

namespace orlenta::runtime {

std::string sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw Failure(err::kInternal, "SHA-256 is not available", "AuditChain");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // The high half comes first: byte 0x9f gives "9f". SHA-256's 32 bytes thus become 64
    // characters, the length by which check() knows a whole link.
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 15];
  }
  return out;
}

// Only the text after the last tab counts, so tabs within the record do no harm. "chain=57:9f86"
// gives number 57 and digest "9f86": the digits must run right up to the colon, and a number that
// is 0 or overflows is refused. The digest's length is not checked here, and `body` is set only on
// success.
std::optional<ChainLink> chainLinkOf(std::string_view line, std::string_view* body) {
  const size_t tab = line.rfind('\t');
  if (tab == std::string_view::npos) return std::nullopt;
  std::string_view field = line.substr(tab + 1);
  if (!field.starts_with(kChainField)) return std::nullopt;
  field.remove_prefix(kChainField.size());
  const size_t colon = field.find(':');
  ChainLink link;
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), link.number);
  if (ec != std::errc() || colon == std::string_view::npos || end != field.data() + colon ||
      link.number == 0)
    return std::nullopt;
  link.digest = std::string(field.substr(colon + 1));
  if (body != nullptr) *body = line.substr(0, tab);
  return link;
}

ChainLink nextLink(const ChainLink& previous, std::string_view body) {
  const uint64_t number = previous.number + 1;
  const std::string text =
      previous.digest + "\n" + std::to_string(number) + "\n" + std::string(body);
  return {number, sha256Hex(text)};
}

std::string AuditChain::link(std::string_view lines) {
  std::string out;
  for (size_t at = 0; at < lines.size();) {
    size_t end = lines.find('\n', at);
    if (end == std::string_view::npos) end = lines.size();
    const std::string_view body = lines.substr(at, end - at);
    // The head moves with each line, so a later line in the same call builds on the digest just
    // made.
    head_ = nextLink(head_, body);
    out.append(body)
        .append("\t")
        .append(kChainField)
        .append(std::to_string(head_.number))
        .append(":")
        .append(head_.digest)
        .push_back('\n');
    at = end + 1;
  }
  return out;
}

ChainLink lastLinkOf(std::string_view lines, ChainLink fallback) {
  while (!lines.empty()) {
    if (lines.back() == '\n') lines.remove_suffix(1);
    const size_t start = lines.rfind('\n');
    const std::string_view line = start == std::string_view::npos ? lines : lines.substr(start + 1);
    if (auto link = chainLinkOf(line)) return *link;
    // Keeps the LF before the line just tried; the next pass strips it, so each pass shortens the
    // text and the loop ends, even on empty lines.
    lines = start == std::string_view::npos ? std::string_view() : lines.substr(0, start + 1);
  }
  return fallback;
}

std::string ChainVerifier::check(std::string_view line, const std::string& where) {
  if (line.empty()) return {};
  if (!suspectWhy_.empty()) {
    // A held line that this one repeats from its start was cut short and written again. It leaves
    // the record count, and this line is then checked against the same head, which a failed line
    // does not move.
    if (!line.starts_with(suspect_)) return suspectWhere_ + ": " + suspectWhy_;
    ++cutShort_;
    --records_;
    suspectWhy_.clear();
  }
  ++records_;
  std::string why = follows(line);
  if (why.empty()) return {};
  // A line with its whole link was written whole: it broke the chain.
  const std::optional<ChainLink> link = chainLinkOf(line);
  if (link && link->digest.size() == 64) return where + ": " + why;
  suspect_ = std::string(line);
  suspectWhere_ = where;
  suspectWhy_ = std::move(why);
  return {};
}

void ChainVerifier::finish() {
  if (suspectWhy_.empty()) return;
  ++cutShort_;
  --records_;
  suspectWhy_.clear();
}

std::string ChainVerifier::follows(std::string_view line) {
  std::string_view body;
  const std::optional<ChainLink> link = chainLinkOf(line, &body);
  const uint64_t expected = head_.number + 1;
  if (!link) {
    if (head_.number == 0) {
      ++unchained_;
      return {};
    }
    return "record " + std::to_string(expected) +
           " carries no hash: it was changed, or put in after the chain began";
  }
  // With the head at 4, a line numbered 6 reports that record 5 was removed or moved, and one
  // numbered 7 names records 5 to 6.
  if (link->number > expected)
    return "record " + std::to_string(link->number) + " stands where record " +
           std::to_string(expected) + " belongs: " +
           (link->number - expected == 1 ? "record " + std::to_string(expected) + " was"
                                         : "records " + std::to_string(expected) + " to " +
                                               std::to_string(link->number - 1) + " were") +
           " removed, or moved";
  if (link->number < expected)
    return "record " + std::to_string(link->number) + " stands after record " +
           std::to_string(head_.number) + ": the records were reordered, or one was copied";
  const ChainLink computed = nextLink(head_, body);
  if (computed.digest != link->digest)
    return "record " + std::to_string(link->number) +
           " was changed: its hash does not follow from its text and the record before it";
  // Reached only when number and digest both fit.
  head_ = computed;
  return {};
}

}  // namespace orlenta::runtime
