// The audit's files: a full one is numbered and kept, never removed, and they are read back in
// the order written.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/tests/test_folders.h"
#include "runtime/files/disk_files.h"
#include "runtime/reports/audit_log.h"
#include "runtime/reports/audit_reader.h"

namespace orlenta::runtime {
namespace {

using disk_test::readFile;
using disk_test::TempFolder;

std::string line(int i) {
  return "line " + std::to_string(i) + "\n";
}

TEST(LogRotation, TheAuditIsNumberedAndReadInTheOrderWritten) {
  TempFolder folder;
  DiskFiles disk(folder.path());
  const Rotation rotation{20, 0};
  const std::string audit = folder / "Log/Audit.log";
  for (int i = 1; i <= 25; ++i) disk.append(audit, line(i), rotation);
  const std::vector<std::string> files = auditFiles(disk, audit);
  ASSERT_EQ(files.size(), 13u);
  EXPECT_EQ(files.front(), folder / "Log/Audit.000001.log");
  EXPECT_EQ(files[9], folder / "Log/Audit.000010.log");
  EXPECT_EQ(files.back(), audit);
  std::string all;
  for (const std::string& f : files) all += readFile(f);
  std::string expected;
  for (int i = 1; i <= 25; ++i) expected += line(i);
  EXPECT_EQ(all, expected) << "no line lost, none twice";
}

TEST(AuditReading, PrintsEveryFileInOrder) {
  TempFolder folder;
  DiskFiles disk(folder.path());
  const std::string audit = folder / "Log/Audit.log";
  // Each record is longer than the limit of 10 bytes, so the second append moves the first record
  // to a numbered file and the loop below reads two files.
  const std::string first = "2026-12-22T15:40:01.000001Z\t3\t4\tparameter<.pass_2>\tchanged\n";
  const std::string second = "2026-12-22T15:41:01.000001Z\t3\t5\tparameter<.pass_1>\tchanged\n";
  disk.append(audit, first, {10, 0});
  disk.append(audit, second, {10, 0});
  std::string printed;
  ReadableAudit readable;
  AuditReading reading{{}, readable, {}, ""};
  for (const std::string& f : auditFiles(disk, audit)) {
    char* text = nullptr;
    size_t size = 0;
    std::FILE* out = ::open_memstream(&text, &size);
    EXPECT_TRUE(printAudit(disk, f, reading, out));
    // The stream settles text and size only when it is flushed or closed, and the buffer is then
    // the caller's to free.
    std::fclose(out);
    printed += std::string(text, size);
    std::free(text);
  }
  EXPECT_EQ(printed, readableAudit(first + second));
}

}  // namespace
}  // namespace orlenta::runtime
