/*
 * Resolves a dotted path by cutting it at the dots and walking down the JSON tree, going back to
 * try longer keys where a shorter one leads nowhere. The pointer returned points into the caller's
 * tree.
 */
#include "script/field_path.h"

#include <charconv>
#include <string>
#include <utility>
#include <vector>

namespace orlenta::script {

namespace {

using Segments = std::vector<std::string_view>;

// An empty path gives one empty segment, not an empty list.
Segments split(std::string_view path) {
  Segments out;
  while (true) {
    const size_t dot = path.find('.');
    out.push_back(path.substr(0, dot));
    if (dot == std::string_view::npos) return out;
    path.remove_prefix(dot + 1);
  }
}

const nlohmann::json* find(const nlohmann::json& node, const Segments& s, size_t at) {
  if (at == s.size()) return &node;
  if (node.is_array()) {
    size_t i = 0;
    const std::string_view seg = s[at];
    auto [end, ec] = std::from_chars(seg.data(), seg.data() + seg.size(), i);
    // The whole segment must be an index in range: "2x" and "-1" find nothing.
    if (seg.empty() || ec != std::errc() || end != seg.data() + seg.size() || i >= node.size())
      return nullptr;
    return find(node[i], s, at + 1);
  }
  if (!node.is_object()) return nullptr;
  // Shortest key first; a longer one is tried when the rest of the path does not resolve.
  std::string key;
  // For a.b.value, the key "a" is tried first, then "a.b".
  for (size_t j = at; j < s.size(); ++j) {
    if (j > at) key += '.';
    key += s[j];
    auto it = node.find(key);
    if (it == node.end()) continue;
    if (const auto* found = find(*it, s, j + 1)) return found;
  }
  return nullptr;
}

}  // namespace

const nlohmann::json* findField(const nlohmann::json& root, std::string_view path) {
  return find(root, split(path), 0);
}

nlohmann::json* findField(nlohmann::json& root, std::string_view path) {
  return const_cast<nlohmann::json*>(findField(std::as_const(root), path));
}

}  // namespace orlenta::script
