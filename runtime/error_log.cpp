/*
 * Turns each report into one line of text and hands the report on: to the journal, to an optional
 * sink, to an optional stream and last to an optional file. The file comes last because append can
 * throw, and by then the other receivers have been served. A fault check that throws stops a call
 * before anything is recorded.
 */
#include "runtime/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>

#include "base/failure.h"
#include "base/variant.h"
#include "runtime/journal_sink.h"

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
  // Each line break becomes two visible characters, so a text of a, LF, b comes out four
  // characters long.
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

void ErrorLog::ErrMessage(double number, const std::string& description, const std::string& source,
                          const std::string& reportText, bool created) {
  faults_.check("ErrMessage");
  ReportRecord record{number, description, source, reportText, created};
  journal_.add(record);
  if (sink_ != nullptr) sink_->report(record);
  const std::string line = logLine(nowUtc(), record);
  if (stream_ != nullptr) {
    std::fputs(line.c_str(), stream_);
    std::fflush(stream_);
  }
  if (!path_.empty()) append(line);
}

void ErrorLog::CloseMe() {
  faults_.check("CloseMe");
  ++journal_.closed;
  if (!path_.empty()) append(nowUtc() + " CloseMe\n");
}

// Opened for each line, so that nothing stays open between reports and a closed server
// leaves nothing behind.
void ErrorLog::append(const std::string& line) {
  // An error here is left to the open below, which fails if the folder is still missing and
  // reports its own errno.
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
  const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw fileFailure(errno, "ErrMessageServer");
  size_t done = 0;
  // A write may take only part of the line: after 60 of 100 bytes the next one starts at offset 60
  // with 40 left.
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      throw fileFailure(e, "ErrMessageServer");
    }
    done += static_cast<size_t>(n);
  }
  const bool synced = ::fsync(fd) == 0;
  // Saved before close, which can overwrite errno; the value is used only when fsync failed.
  const int e = errno;
  ::close(fd);
  if (!synced) throw fileFailure(e, "ErrMessageServer");
}

}  // namespace orlenta::runtime
