#pragma once
// The error-message server of the panel: every report is appended to a log file in the panel
// folder and then goes to standard error (never blocking there: report_stream.h), one line
// each, and is kept for the host to inspect.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "model/faults.h"
#include "platform/services.h"
#include "runtime/files/disk_files.h"
#include "runtime/reports/report_stream.h"

namespace orlenta::runtime {

struct ReportRecord {
  double number = 0;
  std::string description, source, text;
  bool created = false;
};

// What all servers of one process share: the reports received and the CloseMe calls. It keeps
// the latest kRecordsKept reports, so that a panel running for months stays bounded; the log
// file keeps them all.
inline constexpr size_t kRecordsKept = 10000;

struct ReceivedReports {
  std::vector<ReportRecord> reports;
  int closed = 0;
  // Gets each report's log line as well, for an embedding application; none: nobody.
  std::function<void(const std::string& line)> copy;
  void add(ReportRecord record) {
    if (reports.size() >= kRecordsKept) reports.erase(reports.begin());
    reports.push_back(std::move(record));
  }
};

// One log line: time (UTC, ISO 8601), number, description, source, report text, created.
std::string logLine(const std::string& time, const ReportRecord& report);

// The log is moved aside at 10 MB, and three old ones are kept (ErrMessages.log.1 the newest).
inline constexpr Rotation kErrorLogRotation{10 * 1024 * 1024, 3};

class SystemJournal;

// Where a report goes, from the error-message server or from outside a control's procedure (the
// saves, the controller's news, the audit): the reports kept and the application's copy, the
// system journal, the log file and standard error, the same for all. `stream` nullptr: no
// standard error. Returns the log file's failure, after the report went everywhere else.
std::optional<Failure> deliverReport(DiskFiles& disk, const std::string& logPath,
                                     ReceivedReports& received, const SystemJournal* sink,
                                     std::FILE* stream, const ReportRecord& record);

class ErrorLog : public ErrMessageServer {
 public:
  // `logPath` empty: standard error only. `errorStream` nullptr: no standard error.
  // `sink`: the system journal, which gets a copy of every report; nullptr: none.
  ErrorLog(DiskFiles& disk, std::string logPath, ReceivedReports& received, Faults& faults,
           std::FILE* errorStream = stderr, const SystemJournal* sink = nullptr)
      : disk_(disk),
        path_(std::move(logPath)),
        received_(received),
        faults_(faults),
        stream_(errorStream),
        sink_(sink) {}

  // Fault operation "ErrMessage". A log file that cannot be appended to fails the call
  // (after the report went to standard error all the same).
  void ErrMessage(double number, const std::string& description, const std::string& source,
                  const std::string& reportText, bool created) override;
  // Fault operation "CloseMe".
  void CloseMe() override;

 private:
  DiskFiles& disk_;
  std::string path_;
  ReceivedReports& received_;
  Faults& faults_;
  std::FILE* stream_;
  const SystemJournal* sink_;
};

}  // namespace orlenta::runtime
