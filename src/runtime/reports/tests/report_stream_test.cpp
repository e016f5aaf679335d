// Standard error for reports on a pipe that fills: what the pipe cannot take is left out
// whole and counted, and the count comes ahead of the next line the pipe takes again.

#include "runtime/reports/report_stream.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace orlenta::runtime {
namespace {

class FullPipe : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe2(ends_, O_CLOEXEC | O_NONBLOCK), 0);
    // The stream's end blocks, as standard error does; only the test's own writes do not.
    ASSERT_EQ(::fcntl(ends_[1], F_SETFL, 0), 0);
    const std::string own = "/proc/self/fd/" + std::to_string(ends_[1]);
    filler_ = ::open(own.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler_, 0);
    const std::string chunk(4096, '.');
    while (::write(filler_, chunk.data(), chunk.size()) > 0) {
    }
  }
  void TearDown() override {
    for (int fd : {ends_[0], ends_[1], filler_})
      if (fd >= 0) ::close(fd);
  }
  // Reads what the pipe holds; the filler's dots are dropped.
  std::string drain(size_t most = SIZE_MAX) {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while (out.size() < most &&
           (n = ::read(ends_[0], buffer, std::min(sizeof buffer, most - out.size()))) > 0)
      out.append(buffer, static_cast<size_t>(n));
    return out.substr(std::min(out.find_first_not_of('.'), out.size()));
  }
  int writeEnd() const { return ends_[1]; }

 private:
  int ends_[2] = {-1, -1};
  int filler_ = -1;
};

TEST_F(FullPipe, LeavesLinesOutAndSaysHowManyOnceItTakesAgain) {
  ReportStream stream(writeEnd());
  stream.write("first\n");
  stream.write("second\n");
  EXPECT_EQ(drain(), "");
  stream.write("third\n");
  EXPECT_EQ(drain(),
            "orlenta: 2 lines left out here while standard error could take nothing\nthird\n");
}

TEST_F(FullPipe, NeverCutsALine) {
  ReportStream stream(writeEnd());
  drain(4096);  // room for a part of the line only
  const std::string longLine = std::string(10000, 'l') + "\n";
  stream.write(longLine);
  stream.write("left out\n");
  const std::string first = drain();
  stream.write("last\n");
  EXPECT_EQ(first + drain(), longLine +
                                 "orlenta: 1 line left out here while standard error could take "
                                 "nothing\nlast\n");
}

}  // namespace
}  // namespace orlenta::runtime
