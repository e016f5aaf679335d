#include "runtime/variables/variable_table.h"

#include <algorithm>

#include "base/line_splitter.h"

namespace orlenta::runtime {

VariableTable VariableTable::parse(std::string text) {
  VariableTable t;
  t.text_ = std::make_unique<const std::string>(std::move(text));
  const std::string& all = *t.text_;
  // Room for lines of the usual length, without a pass of its own over the text.
  t.entries_.reserve(all.size() / 40 + 16);
  std::vector<int> lines;  // of the entries, while the file is not in order of names
  bool inOrder = true;
  LineSplitter splitter(all);
  std::string_view raw;
  ParsedName name;
  Variant value;
  for (int line = 1; splitter.next(raw); ++line) {
    if (!parseVariableLine(raw, line, name, value)) continue;
    std::string_view kept = name.view;
    if (!name.isView()) kept = t.decodedNames_.emplace_back(std::move(name.decoded));
    if (inOrder && !t.entries_.empty() && !(t.entries_.back().name < kept)) {
      if (t.entries_.back().name == kept)
        throw malformed(line, "the variable is given a second time");
      inOrder = false;
    }
    if (!inOrder) {
      lines.resize(t.entries_.size(), 0);
      lines.push_back(line);
    }
    t.entries_.push_back({kept, std::move(value)});
  }
  if (inOrder) return t;
  // A file edited by hand: sorted here, and a name given twice found beside itself.
  std::vector<size_t> order(t.entries_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return t.entries_[a].name < t.entries_[b].name; });
  std::vector<Entry> sorted;
  sorted.reserve(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && t.entries_[order[k]].name == t.entries_[order[k - 1]].name)
      throw malformed(lines[order[k]] != 0 ? lines[order[k]] : lines[order[k - 1]],
                      "the variable is given a second time");
    sorted.push_back(std::move(t.entries_[order[k]]));
  }
  t.entries_ = std::move(sorted);
  return t;
}

std::vector<VariableTable::Entry>::const_iterator VariableTable::lowerBound(
    std::string_view name) const {
  return std::lower_bound(entries_.begin(), entries_.end(), name,
                          [](const Entry& e, std::string_view n) { return e.name < n; });
}

const Variant* VariableTable::find(std::string_view name) const {
  const auto it = lowerBound(name);
  if (it != entries_.end() && it->name == name) return &it->value;
  const auto added = added_.find(name);
  return added != added_.end() ? &added->second : nullptr;
}

Variant* VariableTable::find(std::string_view name) {
  return const_cast<Variant*>(static_cast<const VariableTable&>(*this).find(name));
}

void VariableTable::set(const std::string& name, Variant value) {
  if (Variant* there = find(name)) {
    *there = std::move(value);
    return;
  }
  added_.emplace(name, std::move(value));
}

VariableMap VariableTable::toMap() const {
  VariableMap all;
  for (const Entry& e : entries_) all.emplace_hint(all.end(), std::string(e.name), e.value);
  for (const auto& [name, value] : added_) all.insert_or_assign(name, value);
  return all;
}

}  // namespace orlenta::runtime
