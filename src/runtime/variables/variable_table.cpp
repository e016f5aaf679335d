#include "runtime/variables/variable_table.h"

#include <algorithm>
#include <limits>

#include "base/line_splitter.h"
#include "runtime/files/file_limits.h"

namespace orlenta::runtime {

VariableTable VariableTable::parse(std::string text) {
  // Offsets are 32 bits: the variable file's size limit keeps well below that.
  static_assert(kVariableFileLimit.bytes < std::numeric_limits<uint32_t>::max());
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
  for (int line = 1; splitter.next(raw); ++line) {
    if (!checkVariableLine(raw, line, name)) continue;
    std::string_view kept = name.view;
    if (!name.isView()) kept = t.decodedNames_.emplace_back(std::move(name.decoded));
    if (inOrder && !t.entries_.empty() && !(t.entries_.back().nameView() < kept)) {
      if (t.entries_.back().nameView() == kept)
        throw malformed(line, "the variable is given a second time");
      inOrder = false;
    }
    if (!inOrder) {
      lines.resize(t.entries_.size(), 0);
      lines.push_back(line);
    }
    t.entries_.push_back({kept.data(), static_cast<uint32_t>(kept.size()),
                          static_cast<uint32_t>(raw.data() - all.data())});
  }
  if (inOrder) return t;
  // A file edited by hand: sorted here, and a name given twice found beside itself.
  std::vector<size_t> order(t.entries_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return t.entries_[a].nameView() < t.entries_[b].nameView();
  });
  std::vector<Entry> sorted;
  sorted.reserve(order.size());
  for (size_t k = 0; k < order.size(); ++k) {
    if (k > 0 && t.entries_[order[k]].nameView() == t.entries_[order[k - 1]].nameView())
      throw malformed(lines[order[k]] != 0 ? lines[order[k]] : lines[order[k - 1]],
                      "the variable is given a second time");
    sorted.push_back(t.entries_[order[k]]);
  }
  t.entries_ = std::move(sorted);
  return t;
}

std::vector<VariableTable::Entry>::const_iterator VariableTable::lowerBound(
    std::string_view name) const {
  return std::lower_bound(entries_.begin(), entries_.end(), name,
                          [](const Entry& e, std::string_view n) { return e.nameView() < n; });
}

const Variant& VariableTable::valueOf(size_t index, Variant& scratch) const {
  const auto there = values_.find(index);
  if (there != values_.end()) return there->second;
  // The line was checked when the file was read: converting it cannot fail. Its end is the
  // first CR or LF (a splitter over the rest of the text would search all of it).
  const std::string_view rest = std::string_view(*text_).substr(entries_[index].lineAt);
  size_t end = 0;
  while (end < rest.size() && rest[end] != '\n' && rest[end] != '\r') ++end;
  ParsedName name;
  parseVariableLine(rest.substr(0, end), 0, name, scratch);
  return scratch;
}

Variant& VariableTable::converted(size_t index) const {
  const auto there = values_.find(index);
  if (there != values_.end()) return there->second;
  Variant value;
  valueOf(index, value);
  return values_.emplace(index, std::move(value)).first->second;
}

const Variant* VariableTable::find(std::string_view name) const {
  const auto it = lowerBound(name);
  if (it != entries_.end() && it->nameView() == name)
    return &converted(static_cast<size_t>(it - entries_.begin()));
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

// The file's variables and those added, merged in order of names; a value never read is
// converted for the moment of the call only.
template <class Each>
void VariableTable::forEachInOrder(Each each) const {
  auto added = added_.begin();
  Variant scratch;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const std::string_view name = entries_[i].nameView();
    for (; added != added_.end() && std::string_view(added->first) < name; ++added)
      each(std::string_view(added->first), added->second);
    each(name, valueOf(i, scratch));
  }
  for (; added != added_.end(); ++added) each(std::string_view(added->first), added->second);
}

VariableMap VariableTable::toMap() const {
  VariableMap all;
  forEachInOrder([&](std::string_view name, const Variant& value) {
    all.emplace_hint(all.end(), std::string(name), value);
  });
  return all;
}

std::string VariableTable::write() const {
  std::string out(variableFileHeader());
  out.reserve(out.size() + (text_ ? text_->size() : 0) + added_.size() * 48);
  forEachInOrder(
      [&](std::string_view name, const Variant& value) { appendVariableLine(out, name, value); });
  return out;
}

}  // namespace orlenta::runtime
