// Saving to real files, and files that are hostile to a reader: whatever they hold, the
// outcome is a read, a not-found or a failure to the caller, and the file stays as it was.

#include <sys/stat.h>

#include <functional>
#include <random>

#include "base/tests/row_name.h"
#include "control/ini/tests/ini_disk_fixture.h"

namespace orlenta::ini {
namespace {

using disk_test::asUnprivileged;
using disk_test::entriesIn;
using disk_test::permissions;
using disk_test::readFile;
using disk_test::writeFile;

// lstat examines the link itself, where stat would follow it and report the file behind it. A path
// that cannot be examined counts as no link.
bool isLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST_F(IniDiskTest, SaveKeepsPermissionBitsAndTheLink) {
  ::mkdir((folder / "real").c_str(), 0755);
  writeFile(folder / "real/Program.ini", "[Password1]\r\nWord=old\r\n");
  ::chmod((folder / "real/Program.ini").c_str(), 0640);
  // A relative target is resolved from the link's own folder, so path leads to real/Program.ini. A
  // save that renamed its new file over path itself would replace the link and leave the real file
  // with the old word.
  ASSERT_EQ(::symlink("real/Program.ini", path.c_str()), 0);

  ASSERT_TRUE(OpenIni(ctx, path, false, false));
  OutputIni(ctx, "new", "Password1", "Word");
  CloseIni(ctx);

  EXPECT_TRUE(isLink(path));
  EXPECT_EQ(readFile(folder / "real/Program.ini"), "[Password1]\r\nWord=new\r\n");
  EXPECT_EQ(permissions(folder / "real/Program.ini"), 0640u);
  EXPECT_EQ(entriesIn(folder / "real"), 1);
}

TEST_F(IniDiskTest, CreatedFileIsReadableByItsOwnerOnly) {
  // For a missing file OpenIni returns false, yet the change is still accepted: OutputIni adds the
  // section and the key, and CloseIni creates the file.
  EXPECT_FALSE(OpenIni(ctx, path, false, false));
  OutputIni(ctx, "secret", "Password1", "Word");
  CloseIni(ctx);
  EXPECT_EQ(readFile(path), "[Password1]\r\nWord=secret\r\n");
  EXPECT_EQ(permissions(path), 0600u);
}

// The save's failure reaches the caller of CloseIni; the file keeps its contents.
TEST_F(IniDiskTest, ReadOnlyFileOrFolderFailsToTheCaller) {
  const std::string old = "[Password1]\r\nWord=old\r\n";
  ::mkdir((folder / "ro").c_str(), 0755);
  writeFile(folder / "ro/Program.ini", old);
  // Replacing a file by rename needs write permission on the folder, not on the file. The
  // read-only file and the read-only folder are therefore separate obstacles, and both must end in
  // kPermissionDenied.
  writeFile(path, old);
  ::chmod(path.c_str(), 0444);
  ::chmod((folder / "ro").c_str(), 0555);
  // Permission bits do not hold back root, so the saves run unprivileged. The number returned
  // tells which step went wrong, 0 that both files behaved.
  const int rc = asUnprivileged(folder, [&] {
    for (const std::string& name : {path, folder / "ro/Program.ini"}) {
      if (!OpenIni(ctx, name, false, false)) return 1;
      OutputIni(ctx, "new", "Password1", "Word");
      try {
        CloseIni(ctx);
        return 2;
      } catch (const Failure& f) {
        if (f.number() != err::kPermissionDenied) return 3;
      }
      // A failed save must leave the file marked as open; the test then resets the mark itself.
      if (iniTablesOf(ctx).IniOffen == kFalse) return 4;
      iniTablesOf(ctx).IniOffen = kFalse;  // the next file is a fresh start
    }
    return 0;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(readFile(path), old);
  EXPECT_EQ(readFile(folder / "ro/Program.ini"), old);
  // Program.ini and the ro folder: a third entry would be a leftover of the failed saves.
  EXPECT_EQ(entriesIn(folder.path()), 2);
  EXPECT_EQ(entriesIn(folder / "ro"), 1);
}

// What a hostile file gives: a read (1), a failure while reading (its number), or a not-found
// after which a change must fail to save (its number), never a save. `description` is told
// the failure's description.
int attempt(Context& ctx, const std::string& path, std::string* description = nullptr) {
  try {
    if (OpenIni(ctx, path, false, false)) {
      FindeIniEintrag(ctx, "S", "k", false);
      CloseIni(ctx);
      return 1;
    }
  } catch (const Failure& f) {
    if (description != nullptr) *description = f.description();
    return f.number();
  }
  // Reached only when OpenIni returned false. The change gives CloseIni something to write, and a
  // result of 0 then means that the save went through, which no row of kHostile accepts.
  OutputIni(ctx, "x", "S", "k");
  try {
    CloseIni(ctx);
  } catch (const Failure& f) {
    if (description != nullptr) *description = f.description();
    return f.number();
  }
  return 0;
}

std::string garbage(size_t size) {
  std::mt19937 random(20261222);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

constexpr int kRead = 1;

struct HostileRow {
  const char* name;
  std::function<void(const std::string& path)> make;
  int outcome;
  // Such a row runs attempt without a description to fill, so its cause has to stay null: a cause
  // would be searched for in an empty string.
  bool unprivileged = false;
  const char* cause = nullptr;  // what the failure's description names
};

// The first row passes its length of 11 because a string built from the bare literal would end at
// the first NUL, as "[S]".
const HostileRow kHostile[] = {
    {"NULBytes", [](const std::string& p) { writeFile(p, std::string("[S]\0\nk=\0v\0\n", 11)); },
     kRead},
    {"ALineOfSeveralMegabytes",
     [](const std::string& p) { writeFile(p, "[S]\nk=" + std::string(8 << 20, 'v') + "\n"); },
     kRead},
    {"SeveralMegabytesWithoutALineEnd",
     [](const std::string& p) { writeFile(p, std::string(8 << 20, '[')); }, kRead},
    {"BinaryGarbage", [](const std::string& p) { writeFile(p, garbage(64 << 10)); }, kRead},
    {"1001Sections", [](const std::string& p) { writeFile(p, sectionsText(1001, 0)); },
     err::kSubscript},
    {"10001Entries",
     [](const std::string& p) { writeFile(p, sectionsText(1, 1) + sectionsText(1000, 10)); },
     err::kSubscript},
    {"AFolderInPlaceOfTheFile", [](const std::string& p) { ::mkdir(p.c_str(), 0755); },
     err::kPathFileAccess, false, runtime::kNotRegular},
    {"NoReadPermission",
     [](const std::string& p) {
       // Mode 0200 lets the owner write but not read, so the file exists while its contents stay
       // unknown. A save over it would lose them.
       writeFile(p, "[S]\r\nk=v\r\n");
       ::chmod(p.c_str(), 0200);
     },
     err::kPathFileAccess, true},
};

class HostileIniFile : public IniDiskTest, public ::testing::WithParamInterface<HostileRow> {};

TEST_P(HostileIniFile, FileGivesAClearOutcomeAndStaysAsItWas) {
  const HostileRow& row = GetParam();
  row.make(path);
  const std::string before = readFile(path);
  struct stat was {};
  ASSERT_EQ(::stat(path.c_str(), &was), 0);

  std::string description;
  const int outcome = row.unprivileged ? asUnprivileged(folder, [&] { return attempt(ctx, path); })
                                       : attempt(ctx, path, &description);
  EXPECT_EQ(outcome, row.outcome) << row.name;
  if (row.cause != nullptr) {
    EXPECT_NE(description.find(row.cause), std::string::npos) << row.name << ": " << description;
  }

  // Equal contents do not rule out a rewrite with the same bytes. A replacement by rename shows in
  // the inode number, a write in place in the modification time.
  struct stat is {};
  ASSERT_EQ(::stat(path.c_str(), &is), 0);
  EXPECT_EQ(is.st_ino, was.st_ino) << row.name;
  EXPECT_EQ(is.st_mtim.tv_nsec, was.st_mtim.tv_nsec) << row.name;
  EXPECT_EQ(readFile(path), before) << row.name;
  EXPECT_EQ(entriesIn(folder.path()), 1) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileIniFile, ::testing::ValuesIn(kHostile), table_test::rowName);

// The value is 8388608 bytes long. The entry after it shows that reading goes on behind such a
// line, and that a last line without a line end still counts.
TEST_F(IniDiskTest, LongLineIsKeptWhole) {
  const std::string value(8 << 20, 'v');
  writeFile(path, "[S]\r\nk=" + value + "\r\nj=1");
  ASSERT_TRUE(OpenIni(ctx, path, false, false));
  EXPECT_EQ(FindeIniEintrag(ctx, "S", "k", false), value);
  EXPECT_EQ(FindeIniEintrag(ctx, "S", "j", false), "1");
}

}  // namespace
}  // namespace orlenta::ini
