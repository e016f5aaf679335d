#pragma once
// One thing wrong with a panel folder, as a value: where (file and line), how bad, what kind
// (a short code a tool can match), what is wrong, and the name that was probably meant. Every
// check makes these; one printer turns them into the lines compilers and editors understand:
//
//   Orlenta/Orlenta.ini:5: error: section [Maschine2] is never read; did you mean [Machine2]?
//
// and the findings of a folder are sorted by file and line before they are printed.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orlenta::check {

// A warning leaves the exit status clean.
enum class Severity { Error, Warning };

struct Finding {
  std::string file;  // relative to the panel folder, with "/"
  int line = 0;      // 0: the file as a whole (a missing file, a picture)
  std::string message;
  Severity severity = Severity::Error;
  // The kind of finding, for tools: "unknown-section", "unknown-key", "not-utf8", ...; the
  // others by the check that made them ("picture", "variables", "controller-map", ...).
  std::string code = {};
  std::string suggestion = {};  // the near name that was probably meant, as the file writes it
  bool operator==(const Finding&) const = default;
  bool warning() const { return severity == Severity::Warning; }
};

using Findings = std::vector<Finding>;

// "file:line: error: message; did you mean X?"
std::string formatFinding(const Finding& finding);
// "error" or "warning".
std::string_view severityWord(Severity severity);

// By file, then line; findings of the same place keep the order the checks made them in.
void sortFindings(Findings& findings);

// A finding for a name the panel never reads, with the near known name (nearestName in
// base/text.h) as its suggestion.
// `shown` writes a name as the file does ("[%]" for a section, "%" for a key).
Finding unknownName(std::string file, int line, std::string_view code, std::string_view what,
                    std::string_view name, std::span<const std::string> known,
                    std::string_view shown = "%");

}  // namespace orlenta::check
