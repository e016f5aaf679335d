#pragma once
// Standard error for the panel's reports, written without ever blocking. A pipe that nobody
// reads any more, or reads too slowly, fills; a plain write then waits for the reader, and the
// panel with it: no scan, no save, no end at SIGTERM. Here what cannot be written at once is
// left out and counted, and the count is said ahead of the next line that can be written. The
// log file and the system journal get every report whatever standard error takes.

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

#include "runtime/files/descriptor.h"

namespace orlenta::runtime {

class ReportStream {
 public:
  // `fd` stays open as long as the stream is used; it is never closed here.
  explicit ReportStream(int fd);

  // Writes the line (ending in '\n') whole, later if need be, or leaves it out: a line is
  // never cut. Safe from any thread.
  void write(std::string_view line);

 private:
  size_t writeSome(std::string_view bytes);
  bool begin(std::string_view line);

  int fd_;
  // A FIFO's own open file description, non-blocking. O_NONBLOCK on fd_ or a dup of it would
  // change the description that the shell's pipe or Qt's messages share.
  Descriptor own_;
  bool socket_ = false;
  std::mutex mutex_;
  std::string rest_;    // the end of a line begun, written ahead of anything else
  size_t leftOut_ = 0;  // lines left out since the last one written
};

// The stream on standard error that every part of the process shares.
ReportStream& standardErrorStream();

// A report's line to `stream`: standard error through standardErrorStream, any other stream
// (a test's) as it is; nullptr: nowhere.
void writeReportLine(std::FILE* stream, std::string_view line);

}  // namespace orlenta::runtime
