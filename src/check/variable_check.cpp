#include "check/variable_check.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "base/failure.h"
#include "base/text.h"
#include "base/variable_names.h"
#include "check/folder_files.h"
#include "check/password_strength.h"
#include "model/keypad_model.h"
#include "runtime/files/disk_files.h"
#include "runtime/variables/variable_journal.h"
#include "runtime/variables/variable_store.h"

namespace orlenta::check {

namespace {

// One variable the screen reads. convert is called only for the Failure it throws when the value
// does not convert; its result is dropped. The text in as completes the finding's "cannot take
// as".
struct Read {
  std::string name;
  const char* as;
  std::function<void(const Variant&)> convert;
};

std::vector<Read> screenReads() {
  auto integer = [](const Variant& v) { toInteger(v); };
  auto boolean = [](const Variant& v) { toBoolean(v); };
  auto text = [](const Variant& v) { toText(v); };
  std::vector<Read> reads = {
      {vars::kAktuelleMaschine, "a 16-bit integer", integer},
      {vars::kPasswortStufe, "a 16-bit integer", integer},
      {vars::kAufloesung, "a 16-bit integer", integer},
      {vars::kArabisch, "a Boolean", boolean},
      {vars::kHintergrundgrafik, "a Boolean", boolean},
  };
  // Each level adds a password, a keyboard flag and three key flags, so the list has 5 + 5 * 5 =
  // 30 reads.
  for (int16_t i = 1; i <= 5; ++i) {
    reads.push_back({vars::passwort(i), "text", text});
    reads.push_back({vars::tastatur(i), "a Boolean", boolean});
    for (int k = 1; k <= 3; ++k) reads.push_back({vars::schluessel(i, k), "a Boolean", boolean});
  }
  return reads;
}

// The reason of a parse failure without the "line N" the finding carries itself.
std::string reason(const Failure& f) {
  const std::string& d = f.description();
  const size_t colon = d.find(": ");
  return colon == std::string::npos ? d : d.substr(colon + 2);
}

bool blank(char c) {
  return c == ' ' || c == '\t';
}

// The words of a line: the type's and the name's place, as far as a malformed line has them.
std::vector<std::string_view> firstWords(std::string_view line, size_t count) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (words.size() < count) {
    while (at < line.size() && blank(line[at])) ++at;
    const size_t start = at;
    while (at < line.size() && !blank(line[at]) && line[at] != '=') ++at;
    if (at == start) break;
    words.push_back(line.substr(start, at - start));
  }
  return words;
}

// The type a line that starts with none probably meant ("Int": Integer); never the word itself,
// which may be anything pasted into the file.
std::string typeMeant(std::string_view line) {
  const auto words = firstWords(withoutByteOrderMark(line), 1);
  if (words.empty() || runtime::typeByName(words[0]) != VarType::Object) return "";
  return nearestName(words[0], runtime::typeNames());
}

// The variables of the lines in `wanted` (a name given twice is a rare mistake: its lines are
// found by a second reading, so that the first keeps one hash a variable, not its name).
std::map<int, std::string> namesOnLines(const runtime::PanelFolder& folder, const std::string& path,
                                        const std::set<int>& wanted) {
  std::map<int, std::string> names;
  runtime::DiskFiles disk(folder.root());
  auto reader = disk.openForReading(path);
  if (!reader) return names;
  std::string raw;
  runtime::ParsedName name;
  for (int n = 1; reader->readLine(raw); ++n) {
    if (!wanted.count(n) || !runtime::checkVariableLine(raw, n, name)) continue;
    names[n] = name.isView() ? std::string(name.view) : std::move(name.decoded);
  }
  return names;
}

// A name given a second time: the later lines each a finding, naming the first.
void namesGivenTwice(const runtime::PanelFolder& folder, const std::string& path,
                     const std::string& file, std::vector<std::pair<size_t, int>>& hashes,
                     Findings& out) {
  std::sort(hashes.begin(), hashes.end());
  std::set<int> suspects;
  for (size_t i = 1; i < hashes.size(); ++i)
    if (hashes[i].first == hashes[i - 1].first)
      suspects.insert({hashes[i].second, hashes[i - 1].second});
  if (suspects.empty()) return;
  std::map<std::string, int> first;
  for (const auto& [line, name] : namesOnLines(folder, path, suspects)) {
    auto [it, fresh] = first.emplace(name, line);
    if (!fresh)
      out.push_back({file, line,
                     "the variable is given a second time (first on line " +
                         std::to_string(it->second) + "): the panel does not start",
                     Severity::Error, "variable-twice"});
  }
}

// Every line alone, so that every malformed line is named and every variable has its line;
// of the values only those in `kept`.
void readVariableLines(const runtime::PanelFolder& folder, const std::string& path,
                       LineReader& reader, const std::set<std::string>& kept,
                       CheckedVariables& result, std::set<std::string>& malformedNames,
                       Findings& out) {
  std::vector<std::pair<size_t, int>> hashes;
  std::string raw;
  runtime::ParsedName name;
  Variant value;
  for (int n = 1; reader.readLine(raw); ++n) {
    try {
      if (!runtime::checkVariableLine(raw, n, name)) continue;
    } catch (const Failure& f) {
      Finding finding{result.file, n, reason(f)};
      finding.suggestion = typeMeant(raw);
      out.push_back(std::move(finding));
      // Its variable is there, only malformed: no "missing" for it as well.
      const auto words = firstWords(withoutByteOrderMark(raw), 2);
      if (words.size() == 2) malformedNames.emplace(words[1]);
      continue;
    }
    const std::string_view full = name.isView() ? name.view : std::string_view(name.decoded);
    hashes.emplace_back(std::hash<std::string_view>{}(full), n);
    if (!kept.count(std::string(full))) continue;
    const std::string key(full);
    runtime::parseVariableLine(raw, n, name, value);
    result.values.insert_or_assign(key, value);
    result.places.insert_or_assign(key, Finding{result.file, n, ""});
  }
  namesGivenTwice(folder, path, result.file, hashes, out);
}

// The journal of changes beside the file, laid over its values; the variables it sets are
// found there, without a line of their own.
void overlayJournal(const runtime::PanelFolder& folder, const std::string& variableFile,
                    const std::set<std::string>& kept, CheckedVariables& result, Findings& out) {
  const std::string path = runtime::journalPathOf(variableFile);
  const std::string file = shown(folder, path);
  try {
    // Inside the folder, as the panel reads it: a link that leads out is never followed.
    runtime::DiskFiles disk(folder.root());
    const auto bytes = disk.readContents(path);
    if (!bytes) {
      if (auto message = cannotRead(folder, path, "process-variable journal"))
        out.push_back({file, 0, std::move(*message)});
      return;
    }
    for (auto& [name, value] : runtime::readJournal(*bytes).changes) {
      if (!kept.count(name)) continue;
      result.values.insert_or_assign(name, value);
      result.places.insert_or_assign(name, Finding{file, 0, ""});
    }
  } catch (const Failure& f) {
    out.push_back({file, 0, "process-variable journal cannot be loaded: " + f.description()});
  }
}

// The value must already have passed the integer conversion. 640 gets the first message and 1152
// the second; 800, 1024 and 1280 get none.
void resolutionValue(const Variant& v, const Finding& at, Findings& out) {
  const int16_t r = toInteger(v);
  if (r < 800 || r > 1280)
    out.push_back({at.file, at.line,
                   vars::kAufloesung + " is " + std::to_string(r) +
                       ", outside 800 to 1280: the screen uses 1280"});
  else if (r != 800 && r != 1024 && r != 1280)
    out.push_back({at.file, at.line,
                   vars::kAufloesung + " is " + std::to_string(r) +
                       ": the screen has pictures and heights only for 800, 1024 and 1280"});
}

}  // namespace

Finding CheckedVariables::place(const std::string& name) const {
  const auto found = places.find(name);
  return found != places.end() ? found->second : Finding{file, 0, ""};
}

CheckedVariables checkVariables(const runtime::PanelFolder& folder, Findings& out) {
  const std::string path = *folder.resolve(runtime::kVariableFile);
  CheckedVariables result;
  result.file = shown(folder, path);
  const std::string& file = result.file;
  const std::vector<Read> reads = screenReads();
  // The language the panel starts in, and whether it shows the keypad (its texts are checked).
  std::set<std::string> kept = {runtime::hostvars::kSprache, runtime::kKeypadVariable};
  for (const Read& r : reads) kept.insert(r.name);
  std::set<std::string> malformedNames;
  try {
    runtime::DiskFiles disk(folder.root());
    auto reader = disk.openForReading(path);
    if (!reader) {
      auto message = cannotRead(folder, path, "process-variable file");
      out.push_back({file, 0,
                     message ? std::move(*message)
                             : "process-variable file is missing: the screen reads every "
                               "variable as empty"});
      return result;
    }
    readVariableLines(folder, path, *reader, kept, result, malformedNames, out);
  } catch (const Failure& f) {
    out.push_back({file, 0, "process-variable file cannot be read: " + f.description()});
    return result;
  }
  overlayJournal(folder, path, kept, result, out);
  for (const Read& r : reads) {
    auto it = result.values.find(r.name);
    if (it == result.values.end()) {
      if (!malformedNames.count(r.name))
        out.push_back({file, 0, r.name + " is missing: the screen reads it as empty"});
      continue;
    }
    const Finding at = result.place(r.name);
    try {
      r.convert(it->second);
      if (r.name == vars::kAufloesung) resolutionValue(it->second, at, out);
    } catch (const Failure& f) {
      out.push_back({at.file, at.line,
                     r.name + ": a value of type " +
                         std::string(runtime::typeName(it->second.type())) +
                         " that the screen cannot take as " + r.as + " (" + f.description() + ")"});
    }
  }
  warnWeakPasswords(
      result.values, [&](const std::string& name) { return result.place(name); }, out);
  return result;
}

}  // namespace orlenta::check
