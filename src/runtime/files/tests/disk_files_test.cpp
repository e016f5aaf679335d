/*
 * Runs DiskFiles on real files in a fresh temporary folder and checks both what a call returns and
 * what it leaves on the disk. Reading is covered by a table of contents and expected lines, then
 * by paths that must not open. Replacing is checked for the mode, for links and for failures,
 * which must keep the old contents and leave no temporary file. Permission cases go through
 * asUnprivileged, since the superuser passes such checks.
 */
#include "runtime/files/disk_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <vector>

#include "base/failure.h"
#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"

namespace orlenta::runtime {
namespace {

using disk_test::asUnprivileged;
using disk_test::entriesIn;
using disk_test::permissions;
using disk_test::readFile;
using disk_test::TempFolder;
using disk_test::writeFile;
using namespace std::string_literals;

// A refused file throws here, so it cannot pass for an empty one, which also gives no lines.
std::vector<std::string> linesOf(DiskFiles& files, const std::string& path) {
  std::vector<std::string> lines;
  auto reader = files.openForReading(path);
  if (!reader) throw std::runtime_error("not opened");
  std::string line;
  while (reader->readLine(line)) lines.push_back(line);
  return lines;
}

struct LinesRow {
  const char* name;
  std::string contents;
  std::vector<std::string> lines;
};

// One byte short of a read, so the next byte ends that read and the one after it opens the
// following read. Must stay above kLines, which copies it during initialisation.
const std::string kChunkMinus1(DiskFiles::kReadChunk - 1, 'x');

// An end closes a line without opening another. CR, LF and CRLF each count as one end, so
// "\r\n\n\r\r\n" is CRLF, LF, CR, CRLF and gives four empty lines.
const LinesRow kLines[] = {
    {"EmptyFile", "", {}},
    {"LastLineWithoutEnd", "a", {"a"}},
    {"LastLineWithEnd", "a\n", {"a"}},
    {"CRLFLFAndLoneCR", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
    {"EmptyLinesOfEachEnd", "\r\n\n\r\r\n", {"", "", "", ""}},
    {"CRCRLFIsTwoEnds", "a\r\r\nb", {"a", "", "b"}},
    {"BytesKeptExactly", "k=\0\xff\xfe\t \x01\n"s, {"k=\0\xff\xfe\t \x01"s}},
    {"CRLFSplitAcrossTwoReads", kChunkMinus1 + "\r\ny", {kChunkMinus1, "y"}},
    {"LoneCRAtTheEndOfARead", kChunkMinus1 + "\ry", {kChunkMinus1, "y"}},
    {"LoneCREndingTheFileAtAReadsEnd", kChunkMinus1 + "\r", {kChunkMinus1}},
    {"ALineOverSeveralReads",
     std::string(3 * DiskFiles::kReadChunk + 7, 'z') + "\rw",
     {std::string(3 * DiskFiles::kReadChunk + 7, 'z'), "w"}},
};

class DiskFileLines : public ::testing::TestWithParam<LinesRow> {};

TEST_P(DiskFileLines, SplitsAtEveryLineEnd) {
  TempFolder folder;
  DiskFiles files;
  writeFile(folder / "f.ini", GetParam().contents);
  EXPECT_EQ(linesOf(files, folder / "f.ini"), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Reading, DiskFileLines, ::testing::ValuesIn(kLines), table_test::rowName);

TEST(DiskFiles, OpensOnlyRegularReadableFiles) {
  TempFolder folder;
  DiskFiles files;
  ::mkdir((folder / "folder").c_str(), 0755);
  ::mkfifo((folder / "fifo").c_str(), 0644);
  writeFile(folder / "f.ini", "k=v");
  EXPECT_EQ(files.openForReading(folder / "missing"), nullptr);
  EXPECT_EQ(files.openForReading(folder / "folder"), nullptr);
  EXPECT_EQ(files.openForReading(folder / "fifo"), nullptr);
  EXPECT_EQ(files.openForReading(""), nullptr);
  // As a C string this name would end at the zero byte and open the f.ini that does exist.
  EXPECT_EQ(files.openForReading(folder / "f.ini\0.txt"s), nullptr);
  EXPECT_NE(files.openForReading(folder / "f.ini"), nullptr);

  ::chmod((folder / "f.ini").c_str(), 0200);
  EXPECT_EQ(asUnprivileged(folder, [&] { return files.openForReading(folder / "f.ini") ? 1 : 0; }),
            0);
}

TEST(DiskFiles, ReadsTheFileAsLongAsItWasWhenOpened) {
  TempFolder folder;
  DiskFiles files;
  writeFile(folder / "f.ini", "a\nb");
  auto reader = files.openForReading(folder / "f.ini");
  // The stream closes with the statement, so the longer file is on disk before the first readLine;
  // reading to the new end would give "bc" and "more" instead of "b".
  std::ofstream(folder / "f.ini", std::ios::app) << "c\nmore\n";
  std::string line;
  std::vector<std::string> lines;
  while (reader->readLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(DiskFiles, ExistsAlsoForWhatCannotBeRead) {
  TempFolder folder;
  DiskFiles files;
  ::mkdir((folder / "folder").c_str(), 0755);
  writeFile(folder / "f.ini", "");
  ::chmod((folder / "f.ini").c_str(), 0);
  ASSERT_EQ(::symlink("nowhere", (folder / "dangling").c_str()), 0);
  EXPECT_FALSE(files.exists(folder / "missing"));
  EXPECT_FALSE(files.exists(folder / "dangling"));
  EXPECT_TRUE(files.exists(folder / "folder"));
  // Mode 0 forbids reading, but asking whether the file is there needs only search permission on
  // its folders.
  EXPECT_EQ(asUnprivileged(folder, [&] { return files.exists(folder / "f.ini") ? 0 : 1; }), 0);
}

TEST(DiskFiles, NewFileIsOwnerOnlyWhateverTheUmask) {
  TempFolder folder;
  DiskFiles files;
  // A umask of 0 takes nothing from the mode asked for, so 0600 has to come from DiskFiles. It
  // holds for the whole process and is put back before the checks.
  const mode_t old = ::umask(0);
  files.replaceContents(folder / "new.ini", "[S]\r\n");
  ::umask(old);
  EXPECT_EQ(readFile(folder / "new.ini"), "[S]\r\n");
  EXPECT_EQ(permissions(folder / "new.ini"), 0600u);
  EXPECT_EQ(entriesIn(folder.path()), 1) << "no temporary file left";
}

// A save killed half-way leaves its hidden copy behind; the next save clears such copies of
// the same file that this program made (its mark in the name) and nothing else.
TEST(DiskFiles, ASaveRemovesWhatKilledSavesLeftBehind) {
  TempFolder folder;
  DiskFiles files;
  writeFile(folder / ".Program.ini.orlenta-a1B2c3", "[Password1]\r\nWord=secret\r\n");
  // Four entries that must stay: two lack the program's mark, one belongs to another file, and the
  // last is a folder.
  writeFile(folder / ".Program.ini.a1B2c3", "kept");
  writeFile(folder / ".Program.ini.bak", "kept");
  writeFile(folder / ".Other.ini.orlenta-a1B2c3", "kept");
  ::mkdir((folder / ".Program.ini.orlenta-folder").c_str(), 0700);
  files.replaceContents(folder / "Program.ini", "[S]\r\n");
  EXPECT_FALSE(std::filesystem::exists(folder / ".Program.ini.orlenta-a1B2c3"));
  EXPECT_TRUE(std::filesystem::exists(folder / ".Program.ini.a1B2c3"));
  EXPECT_TRUE(std::filesystem::exists(folder / ".Program.ini.bak"));
  EXPECT_TRUE(std::filesystem::exists(folder / ".Other.ini.orlenta-a1B2c3"));
  EXPECT_TRUE(std::filesystem::exists(folder / ".Program.ini.orlenta-folder"));
  EXPECT_EQ(readFile(folder / "Program.ini"), "[S]\r\n");
}

TEST(DiskFiles, ReplaceKeepsPermissionBitsAndLinks) {
  TempFolder folder;
  DiskFiles files;
  ::mkdir((folder / "real").c_str(), 0755);
  writeFile(folder / "real/p.ini", "old");
  ::chmod((folder / "real/p.ini").c_str(), 0640);
  // A chain of a relative and an absolute link.
  ASSERT_EQ(::symlink("real/p.ini", (folder / "hop").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "hop").c_str(), (folder / "p.ini").c_str()), 0);

  // The way goes over p.ini and hop to real/p.ini; only that last file may be replaced, as a new
  // file put at either link would destroy it.
  files.replaceContents(folder / "p.ini", "new");

  struct stat st {};
  ASSERT_EQ(::lstat((folder / "p.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::lstat((folder / "hop").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(readFile(folder / "real/p.ini"), "new");
  // A new file gets 0600, so 0640 shows that the bits were taken over from the old one.
  EXPECT_EQ(permissions(folder / "real/p.ini"), 0640u);
  EXPECT_EQ(entriesIn(folder / "real"), 1);
}

TEST(DiskFiles, DanglingLinkGetsItsFile) {
  TempFolder folder;
  DiskFiles files;
  // The relative target counts from the link's folder, so the save creates target.ini beside the
  // link and leaves the link standing.
  ASSERT_EQ(::symlink("target.ini", (folder / "p.ini").c_str()), 0);
  files.replaceContents(folder / "p.ini", "new");
  EXPECT_EQ(readFile(folder / "target.ini"), "new");
  struct stat st {};
  ASSERT_EQ(::lstat((folder / "p.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// 0 means that no Failure was thrown; any other exception passes through.
int failureNumber(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& f) {
    return f.number();
  }
  return 0;
}

TEST(DiskFiles, FailuresLeaveTheOldFileAndNoTemporaryFile) {
  TempFolder folder;
  DiskFiles files;
  ::mkdir((folder / "p.ini").c_str(), 0755);
  EXPECT_EQ(failureNumber([&] { files.replaceContents(folder / "p.ini", "x"); }),
            err::kPathFileAccess);
  EXPECT_EQ(failureNumber([&] { files.replaceContents(folder / "none/p.ini", "x"); }),
            err::kPathNotFound);
  EXPECT_EQ(failureNumber([&] { files.replaceContents(folder / "a\0b"s, "x"); }),
            err::kBadFileName);
  // The one entry is the folder p.ini: no temporary copy, and no file a from a name cut at its
  // zero byte.
  EXPECT_EQ(entriesIn(folder.path()), 1);
  EXPECT_EQ(entriesIn(folder / "p.ini"), 0);
}

TEST(DiskFiles, ReadOnlyFileOrFolderIsNotReplaced) {
  TempFolder folder;
  DiskFiles files;
  ::mkdir((folder / "ro").c_str(), 0755);
  writeFile(folder / "ro/p.ini", "old");
  writeFile(folder / "file.ini", "old");
  ::chmod((folder / "file.ini").c_str(), 0444);
  ::chmod((folder / "ro").c_str(), 0555);
  // Renaming over a file needs write permission on its folder, not on the file, so the 0444 file
  // is refused only if its own mode is checked too. The results 1 and 2 tell which case went
  // wrong.
  const int rc = asUnprivileged(folder, [&] {
    if (failureNumber([&] { files.replaceContents(folder / "file.ini", "new"); }) !=
        err::kPermissionDenied)
      return 1;
    if (failureNumber([&] { files.replaceContents(folder / "ro/p.ini", "new"); }) !=
        err::kPermissionDenied)
      return 2;
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(readFile(folder / "file.ini"), "old");
  EXPECT_EQ(readFile(folder / "ro/p.ini"), "old");
  EXPECT_EQ(permissions(folder / "file.ini"), 0444u);
  EXPECT_EQ(entriesIn(folder.path()), 2);
  EXPECT_EQ(entriesIn(folder / "ro"), 1);
}

// A write that fails halfway (here: the file-size limit, as a full disk would) removes the
// temporary file and leaves the old contents.
TEST(DiskFiles, WriteFailingHalfwayLeavesTheOldContents) {
  TempFolder folder;
  DiskFiles files;
  writeFile(folder / "p.ini", "old");
  const int rc = asUnprivileged(folder, [&] {
    // Passing the file-size limit raises SIGXFSZ, which ends the process by default; ignored, it
    // lets the write fail with an error. With 4096 bytes allowed out of 100000, the save breaks
    // off on the way.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    return failureNumber(
        [&] { files.replaceContents(folder / "p.ini", std::string(100000, 'n')); });
  });
  EXPECT_EQ(rc, err::kDeviceIo);
  EXPECT_EQ(readFile(folder / "p.ini"), "old");
  EXPECT_EQ(entriesIn(folder.path()), 1);
}

}  // namespace
}  // namespace orlenta::runtime
