#include "runtime/reports/error_log.h"

#include <ctime>
#include <optional>

#include "base/failure.h"
#include "base/variant.h"
#include "runtime/reports/system_journal.h"

namespace orlenta::runtime {

namespace {

std::string nowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return text;
}

// Keeps a report on one line whatever its texts hold.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

}  // namespace

std::string logLine(const std::string& time, const ReportRecord& r) {
  return time + " ErrMessage number=" + invariantNumber(r.number) + " description=\"" +
         oneLine(r.description) + "\" source=\"" + oneLine(r.source) + "\" text=\"" +
         oneLine(r.text) + "\" created=" + (r.created ? "true" : "false") + "\n";
}

std::optional<Failure> deliverReport(DiskFiles& disk, const std::string& logPath,
                                     ReceivedReports& received, const SystemJournal* sink,
                                     std::FILE* stream, const ReportRecord& record) {
  received.add(record);
  if (sink != nullptr) sink->report(record);
  const std::string line = logLine(nowUtc(), record);
  // The log first: standard error may be a pipe nobody reads any more, or block.
  std::optional<Failure> notLogged;
  try {
    if (!logPath.empty()) disk.append(logPath, line, kErrorLogRotation);
  } catch (const Failure& f) {
    notLogged = Failure(f.number(), f.description(), "ErrMessageServer");
  }
  // Never blocks: what standard error cannot take now is left out there, and counted.
  writeReportLine(stream, line);
  if (received.copy) received.copy(line);
  return notLogged;
}

void ErrorLog::ErrMessage(double number, const std::string& description, const std::string& source,
                          const std::string& reportText, bool created) {
  faults_.check("ErrMessage");
  const ReportRecord record{number, description, source, reportText, created};
  if (auto notLogged = deliverReport(disk_, path_, received_, sink_, stream_, record))
    throw *notLogged;
}

void ErrorLog::CloseMe() {
  faults_.check("CloseMe");
  ++received_.closed;
  if (path_.empty()) return;
  // Opened for each line, so that nothing stays open between reports and a closed server
  // leaves nothing behind.
  try {
    disk_.append(path_, nowUtc() + " CloseMe\n", kErrorLogRotation);
  } catch (const Failure& f) {
    throw Failure(f.number(), f.description(), "ErrMessageServer");
  }
}

}  // namespace orlenta::runtime
