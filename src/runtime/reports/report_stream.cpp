#include "runtime/reports/report_stream.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orlenta::runtime {

namespace {

std::string leftOutLine(size_t lines) {
  return "orlenta: " + std::to_string(lines) + (lines == 1 ? " line" : " lines") +
         " left out here while standard error could take nothing\n";
}

}  // namespace

ReportStream::ReportStream(int fd) : fd_(fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  if (S_ISFIFO(st.st_mode)) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    own_ = Descriptor(::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  socket_ = S_ISSOCK(st.st_mode);
}

// As much as the stream takes now. A pipe without a description of its own (one that another
// user made) is written PIPE_BUF bytes at a time, each once poll has found room for it.
size_t ReportStream::writeSome(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const std::string_view left = bytes.substr(done);
    ssize_t n = -1;
    if (own_.valid()) {
      n = ::write(own_.get(), left.data(), left.size());
    } else if (socket_) {
      n = ::send(fd_, left.data(), left.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    } else {
      pollfd ready{fd_, POLLOUT, 0};
      if (::poll(&ready, 1, 0) != 1 || (ready.revents & POLLOUT) == 0) break;
      n = ::write(fd_, left.data(), std::min<size_t>(left.size(), PIPE_BUF));
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

// The line written, or begun with its rest kept; false when nothing of it could be written.
bool ReportStream::begin(std::string_view line) {
  const size_t n = writeSome(line);
  if (n == 0) return false;
  rest_.assign(line.substr(n));
  return true;
}

void ReportStream::write(std::string_view line) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!rest_.empty()) rest_.erase(0, writeSome(rest_));
  if (rest_.empty() && leftOut_ > 0 && begin(leftOutLine(leftOut_))) leftOut_ = 0;
  if (!rest_.empty() || leftOut_ > 0 || !begin(line)) ++leftOut_;
}

ReportStream& standardErrorStream() {
  // Never destroyed: a report may come while the process ends.
  static ReportStream* const stream = new ReportStream(STDERR_FILENO);
  return *stream;
}

void writeReportLine(std::FILE* stream, std::string_view line) {
  if (stream == nullptr) return;
  if (stream == stderr) {
    standardErrorStream().write(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
}

}  // namespace orlenta::runtime
