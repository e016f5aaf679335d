/*
 * Builds, orders and prints the findings the checks collect; unknownName makes the one for a
 * misspelt name, whose suggestion formatFinding later appends as a question.
 */
#include "check/finding.h"

#include <algorithm>

#include "base/text.h"

namespace orlenta::check {

namespace {

std::string shownAs(std::string_view pattern, std::string_view name) {
  std::string out(pattern);
  // Only the first '%' is replaced: "[%]" with Footr gives "[Footr]". A pattern without one comes
  // back unchanged.
  const size_t at = out.find('%');
  return at == std::string::npos ? out : out.replace(at, 1, name);
}

}  // namespace

std::string_view severityWord(Severity severity) {
  return severity == Severity::Warning ? "warning" : "error";
}

std::string formatFinding(const Finding& f) {
  std::string out = f.file.empty() ? std::string(".") : f.file;
  if (f.line > 0) out += ":" + std::to_string(f.line);
  out += ": " + std::string(severityWord(f.severity)) + ": " + f.message;
  if (!f.suggestion.empty()) out += "; did you mean " + f.suggestion + "?";
  return out;
}

void sortFindings(Findings& findings) {
  // Stable, so findings on the same line keep the order in which they were added.
  std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
    return a.file != b.file ? a.file < b.file : a.line < b.line;
  });
}

Finding unknownName(std::string file, int line, std::string_view code, std::string_view what,
                    std::string_view name, std::span<const std::string> known,
                    std::string_view shown) {
  // With no near name the suggestion stays empty and the question is left out.
  const std::string near = nearestName(name, known);
  return {std::move(file),
          line,
          std::string(what) + " " + shownAs(shown, name) + " is never read",
          Severity::Error,
          std::string(code),
          near.empty() ? std::string() : shownAs(shown, near)};
}

}  // namespace orlenta::check
