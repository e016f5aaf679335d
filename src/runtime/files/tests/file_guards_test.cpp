// What DiskFiles refuses before it reads or appends: a file larger than its kind may be (a
// sparse file of a hundred gigabytes among them), and an appended file with a second name.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "base/failure.h"
#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/file_limits.h"

namespace orlenta::runtime {
namespace {

using disk_test::readFile;
using disk_test::TempFolder;
using disk_test::writeFile;

constexpr uint64_t kHundredGigabytes = 100ull << 30;

// A sparse file of `size` bytes: it takes no room on the disk.
void sparseFile(const std::string& path, uint64_t size) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
}

struct LimitRow {
  const char* name;
  const char* path;  // below the panel folder
  ReadLimit limit;
};

void PrintTo(const LimitRow& r, std::ostream* os) {
  *os << r.path;
}

class SizeLimit : public ::testing::TestWithParam<LimitRow> {};

TEST_P(SizeLimit, AFileOverTheLimitOfItsKindIsRefusedByEveryReadingWithItsCause) {
  TempFolder folder;
  DiskFiles files(folder.path());
  const std::string path = folder / GetParam().path;
  for (const uint64_t size : {GetParam().limit.bytes + 1, kHundredGigabytes}) {
    sparseFile(path, size);
    EXPECT_EQ(files.openForReading(path), nullptr) << size;
    EXPECT_EQ(files.readContents(path), std::nullopt) << size;
    EXPECT_EQ(files.readAll(path, SIZE_MAX), std::nullopt) << size;
    const std::string why = files.whyUnreadable(path);
    EXPECT_NE(why.find("File too large: " + std::to_string(size) + " bytes"), std::string::npos)
        << why;
    EXPECT_NE(why.find(GetParam().limit.kind), std::string::npos) << why;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SizeLimit,
    ::testing::Values(LimitRow{"variables", "Parameter/Variables.txt", kVariableFileLimit},
                      LimitRow{"variables_any_case", "parameter/VARIABLES.TXT", kVariableFileLimit},
                      LimitRow{"journal", "Parameter/Variables.journal", kVariableJournalLimit},
                      LimitRow{"controller_map", "Parameter/Modbus.ini", kControllerMapLimit},
                      LimitRow{"language", "Language/de.ini", kLanguageFileLimit},
                      LimitRow{"program_ini", "Parameter/Program.ini", kIniFileLimit},
                      LimitRow{"display_configuration", "Orlenta/Orlenta.ini", kIniFileLimit},
                      LimitRow{"picture", "Standard/empty_1280.gif", kPictureLimit},
                      LimitRow{"other", "Parameter/notes.txt", kOtherFileLimit}),
    table_test::rowName);

TEST(SizeLimit, AFileAtTheLimitIsRead) {
  TempFolder folder;
  DiskFiles files(folder.path());
  const std::string path = folder / "Language/de.ini";
  sparseFile(path, kLanguageFileLimit.bytes);
  const auto contents = files.readContents(path);
  ASSERT_TRUE(contents.has_value()) << files.whyUnreadable(path);
  EXPECT_EQ(contents->size(), kLanguageFileLimit.bytes);
  EXPECT_EQ(files.whyUnreadable(path), "");
}

// A log is read a line at a time in the same memory however long it is: only a line longer
// than any record fails, as a reading failure, never an exhausted memory.
TEST(SizeLimit, ALogOfAnySizeIsReadButNotAHugeLine) {
  TempFolder folder;
  DiskFiles files(folder.path());
  const std::string path = folder / "Log/Audit.log";
  sparseFile(path, kHundredGigabytes);
  auto reader = files.openForReading(path);
  ASSERT_NE(reader, nullptr);
  std::string line;
  try {
    reader->readLine(line);
    FAIL() << "a line of " << line.size() << " bytes was read";
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), err::kPathFileAccess);
    EXPECT_NE(f.description().find("Line too long"), std::string::npos) << f.description();
  }
}

// Both ways of appending, the journal's and the logs'.
struct AppendRow {
  const char* name;
  void (*append)(DiskFiles&, const std::string&);
};

void PrintTo(const AppendRow& r, std::ostream* os) {
  *os << r.name;
}

class HardLink : public ::testing::TestWithParam<AppendRow> {};

TEST_P(HardLink, AnAppendedFileWithASecondNameIsRefusedAndNeitherNameChanges) {
  TempFolder folder, outside;
  DiskFiles files(folder.path());
  writeFile(outside / "target.log", "outside\n");
  std::filesystem::create_directories(folder / "Log");
  ASSERT_EQ(::link((outside / "target.log").c_str(), (folder / "Log/Audit.log").c_str()), 0);
  try {
    GetParam().append(files, folder / "Log/Audit.log");
    FAIL() << "appended through a hard link";
  } catch (const Failure& f) {
    EXPECT_EQ(f.description(), std::string("Log/Audit.log: ") + kHardLinked);
  }
  EXPECT_EQ(readFile(outside / "target.log"), "outside\n");

  // Once the other name is gone the file is the folder's own again.
  ASSERT_EQ(::unlink((outside / "target.log").c_str()), 0);
  GetParam().append(files, folder / "Log/Audit.log");
  EXPECT_EQ(readFile(folder / "Log/Audit.log"), "outside\nmore\n");
}

INSTANTIATE_TEST_SUITE_P(Appends, HardLink,
                         ::testing::Values(AppendRow{"appendDurably",
                                                     [](DiskFiles& f, const std::string& p) {
                                                       f.appendDurably(p, "more\n");
                                                     }},
                                           AppendRow{"append",
                                                     [](DiskFiles& f, const std::string& p) {
                                                       f.append(p, "more\n", {1 << 20, 0});
                                                     }}),
                         table_test::rowName);

}  // namespace
}  // namespace orlenta::runtime
