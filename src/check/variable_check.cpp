/*
 * Checks the process variables as the screen would read them and returns the values for later
 * checks. checkVariables parses the file line by line and then as a whole, lays the journal's
 * changes over the result, and tries the conversion of every variable that screenReads lists. The
 * map where runs beside the values and holds the place of each, so that a finding can name the
 * line or the journal the value came from. Parse and conversion failures are caught here and
 * become findings in out, so one bad value does not hide the next.
 */
#include "check/variable_check.h"

#include <filesystem>
#include <functional>
#include <map>

#include "base/failure.h"
#include "base/variable_names.h"
#include "check/folder_files.h"
#include "check/password_strength.h"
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

// The journal of changes beside the file, laid over its values; the variables it sets are
// found there, without a line of their own.
void overlayJournal(const runtime::PanelFolder& folder, const std::string& variableFile,
                    runtime::VariableMap& values, std::map<std::string, Finding>& where,
                    Findings& out) {
  const std::string path = runtime::journalPathOf(variableFile);
  const std::string file = shown(folder, path);
  try {
    // Inside the folder, as the panel reads it: a link that leads out is never followed.
    runtime::DiskFiles disk(folder.root());
    const auto bytes = disk.readContents(path);
    // No contents means missing or unreadable. cannotRead has a message only for the second case;
    // a panel without a journal is normal and gives no finding.
    if (!bytes) {
      if (auto message = cannotRead(folder, path, "process-variable journal"))
        out.push_back({file, 0, std::move(*message)});
      return;
    }
    // readJournal is done before the first change is applied, so a damaged journal throws here and
    // leaves the file's values as they were.
    for (auto& [name, value] : runtime::readJournal(*bytes).changes) {
      values.insert_or_assign(name, value);
      where.insert_or_assign(name, Finding{file, 0, ""});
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

// When the file is missing or cannot be read, one finding stands for the whole file and the result
// is empty; the variables are not each reported as missing.
runtime::VariableMap checkVariables(const runtime::PanelFolder& folder, Findings& out) {
  const std::string path = *folder.resolve(runtime::kVariableFile);
  const std::string file = shown(folder, path);
  std::optional<std::vector<std::string>> lines;
  try {
    lines = readLines(folder, path);
  } catch (const Failure& f) {
    out.push_back({file, 0, "process-variable file cannot be read: " + f.description()});
    return {};
  }
  if (!lines) {
    auto message = cannotRead(folder, path, "process-variable file");
    out.push_back({file, 0,
                   message ? std::move(*message)
                           : "process-variable file is missing: the screen reads every variable "
                             "as empty"});
    return {};
  }
  // Each line alone, so that every malformed line is named and every variable has its line.
  runtime::VariableMap values;
  std::map<std::string, Finding> where;
  std::string whole;
  bool lineFailed = false;
  for (size_t n = 0; n < lines->size(); ++n) {
    whole += (*lines)[n] + "\n";
    try {
      for (auto& [name, value] : runtime::parseVariableFile((*lines)[n])) {
        values[name] = value;
        where.emplace(name, Finding{file, static_cast<int>(n + 1), ""});
      }
    } catch (const Failure& f) {
      out.push_back({file, static_cast<int>(n + 1), reason(f)});
      lineFailed = true;
    }
  }
  // Runs only when every line parsed alone, or a malformed line would be reported twice. It finds
  // what only the whole file shows; if it throws, the values gathered line by line stay.
  if (!lineFailed) {
    try {
      values = runtime::parseVariableFile(whole);
    } catch (const Failure& f) {
      out.push_back({file, 0, "process-variable file cannot be loaded: " + f.description()});
    }
  }
  // Has to come after the parse of the whole file, which assigns values anew and would wipe out
  // the journal's changes, and before the reads below, which must see them.
  overlayJournal(folder, path, values, where, out);
  for (const Read& r : screenReads()) {
    auto it = values.find(r.name);
    if (it == values.end()) {
      out.push_back({file, 0, r.name + " is missing: the screen reads it as empty"});
      continue;
    }
    const auto found = where.find(r.name);
    const Finding at = found != where.end() ? found->second : Finding{file, 0, ""};
    try {
      // Throws before the resolution is looked at, so resolutionValue gets only a value that
      // converts.
      r.convert(it->second);
      if (r.name == vars::kAufloesung) resolutionValue(it->second, at, out);
    } catch (const Failure& f) {
      // Names the type and not the value, because the value may be a password.
      out.push_back({at.file, at.line,
                     r.name + ": a value of type " +
                         std::string(runtime::typeName(it->second.type())) +
                         " that the screen cannot take as " + r.as + " (" + f.description() + ")"});
    }
  }
  // Looks at the values with the journal applied, so a password set there is judged in place of
  // the file's and reported at the journal.
  warnWeakPasswords(
      values,
      [&](const std::string& name) {
        const auto found = where.find(name);
        return found != where.end() ? found->second : Finding{file, 0, ""};
      },
      out);
  return values;
}

}  // namespace orlenta::check
