// Every way a name could lead out of the panel folder, the kinds of files that must not be
// opened at all, and the modes of what the panel creates.

#include "runtime/files/confined_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "base/tests/row_name.h"
#include "base/tests/test_folders.h"
#include "runtime/files/disk_files.h"
#include "runtime/files/folder_links.h"

namespace orlenta::runtime {
namespace {

namespace fs = std::filesystem;
using disk_test::permissions;
using disk_test::readFile;
using disk_test::TempFolder;
using disk_test::writeFile;

// A panel folder beside a folder outside it that holds a file the panel must never touch.
struct Scene {
  Scene() {
    fs::create_directories(panel());
    fs::create_directories(outside());
    fs::create_directories(panel() + "/Parameter");
    fs::create_directories(panel() + "/Real");
    writeFile(outside() + "/secret.txt", kOutside);
    // Named like a temporary copy of secret.txt: the leftover cleanup must leave it.
    writeFile(outside() + "/.secret.txt.orlenta-a1B2c3", kOutside);
    writeFile(panel() + "/Real/inside.txt", "inside\n");
  }
  std::string panel() const { return top / "panel"; }
  std::string outside() const { return top / "outside"; }
  void link(const std::string& target, const std::string& name) const {
    ASSERT_EQ(::symlink(target.c_str(), (panel() + "/" + name).c_str()), 0) << name;
  }
  static constexpr const char* kOutside = "outside file\n";
  TempFolder top;
};

struct LinkOut {
  const char* name;
  // Sets up the links; `path` is the name the panel then uses, below the folder.
  std::function<void(const Scene&)> setUp;
  const char* path;
};

void PrintTo(const LinkOut& l, std::ostream* os) {
  *os << l.name;
}

const LinkOut kLinksOut[] = {
    {"AbsoluteFileLink",
     [](const Scene& s) { s.link(s.outside() + "/secret.txt", "Parameter/Program.ini"); },
     "Parameter/Program.ini"},
    {"RelativeFileLink",
     [](const Scene& s) { s.link("../../outside/secret.txt", "Parameter/Program.ini"); },
     "Parameter/Program.ini"},
    {"FolderLink", [](const Scene& s) { s.link(s.outside(), "Log"); }, "Log/secret.txt"},
    {"RelativeFolderLink", [](const Scene& s) { s.link("../outside", "Log"); }, "Log/secret.txt"},
    {"ChainLeavingAtItsEnd",
     [](const Scene& s) {
       s.link("../Real/hop", "Parameter/Variables.txt");
       s.link("../../outside/secret.txt", "Real/hop");
     },
     "Parameter/Variables.txt"},
    {"InsideFolderLinkClimbingOut", [](const Scene& s) { s.link("Real/../..", "Up"); },
     "Up/outside/secret.txt"},
};

class LinksOut : public ::testing::TestWithParam<LinkOut> {};

TEST_P(LinksOut, NothingOutsideIsReadWrittenOrRemoved) {
  Scene s;
  GetParam().setUp(s);
  DiskFiles disk(s.panel());
  const std::string path = s.panel() + "/" + GetParam().path;
  EXPECT_EQ(disk.openForReading(path), nullptr);
  EXPECT_EQ(disk.readAll(path, 1000), std::nullopt);
  try {
    disk.replaceContents(path, "[Password1]\r\nWord=secret\r\n");
    ADD_FAILURE() << "replaced through a link that leads out";
  } catch (const Failure& f) {
    // A write names its file below the folder.
    EXPECT_EQ(f.description(), std::string(GetParam().path) + ": " + kLeadsOut);
  }
  EXPECT_THROW(disk.append(path, "appended\n"), Failure);
  EXPECT_TRUE(disk.exists(path)) << "a link stands there, although it is never followed";
  EXPECT_EQ(readFile(s.outside() + "/secret.txt"), Scene::kOutside);
  EXPECT_EQ(readFile(s.outside() + "/.secret.txt.orlenta-a1B2c3"), Scene::kOutside);
  EXPECT_EQ(disk_test::entriesIn(s.outside()), 2);
  EXPECT_FALSE(linksLeadingOut(s.panel()).empty());
}

INSTANTIATE_TEST_SUITE_P(Confinement, LinksOut, ::testing::ValuesIn(kLinksOut),
                         table_test::rowName);

// Links that stay inside keep working, and a save through one keeps the link.
TEST(Confinement, LinksInsideWork) {
  Scene s;
  s.link("../Real/inside.txt", "Parameter/Program.ini");
  s.link(s.panel() + "/Real", "Log");  // absolute, but inside
  s.link("Real", "Again");
  DiskFiles disk(s.panel());
  EXPECT_EQ(disk.readAll(s.panel() + "/Log/inside.txt", 100), "inside\n");
  EXPECT_EQ(disk.readAll(s.panel() + "/Again/../Real/inside.txt", 100), "inside\n");
  disk.replaceContents(s.panel() + "/Parameter/Program.ini", "new\n");
  EXPECT_TRUE(fs::is_symlink(s.panel() + "/Parameter/Program.ini"));
  EXPECT_EQ(readFile(s.panel() + "/Real/inside.txt"), "new\n");
  disk.append(s.panel() + "/Log/Audit.log", "line\n");
  EXPECT_EQ(readFile(s.panel() + "/Real/Audit.log"), "line\n");
  EXPECT_TRUE(linksLeadingOut(s.panel()).empty());
  EXPECT_EQ(readFile(s.outside() + "/secret.txt"), Scene::kOutside);
}

TEST(Confinement, ALinkLoopFailsInsteadOfSpinning) {
  Scene s;
  s.link("b", "a");
  s.link("a", "b");
  DiskFiles disk(s.panel());
  EXPECT_EQ(disk.openForReading(s.panel() + "/a"), nullptr);
  EXPECT_THROW(disk.replaceContents(s.panel() + "/a", "x"), Failure);
}

// A FIFO, a folder or a device at a file's path is refused at once: opening a FIFO for reading
// or writing would block the panel for good.
TEST(Confinement, OnlyRegularFilesAreOpened) {
  Scene s;
  ASSERT_EQ(::mkfifo((s.panel() + "/fifo").c_str(), 0600), 0);
  s.link("/dev/null", "device");  // a device, reached through a link that leads out
  s.link(s.panel() + "/fifo", "fifo-link");
  fs::create_directories(s.panel() + "/folder");
  DiskFiles disk(s.panel());
  DiskFiles anywhere;
  for (const std::string name : {"fifo", "fifo-link", "folder"}) {
    const std::string path = s.panel() + "/" + name;
    EXPECT_EQ(disk.openForReading(path), nullptr) << name;
    EXPECT_EQ(disk.readAll(path, 100), std::nullopt) << name;
    EXPECT_THROW(disk.append(path, "x\n"), Failure) << name;
    EXPECT_THROW(disk.replaceContents(path, "x"), Failure) << name;
  }
  EXPECT_EQ(anywhere.openForReading("/dev/zero"), nullptr);
  EXPECT_THROW(anywhere.append("/dev/null", "x\n"), Failure);
}

// Folders 0700 and files 0600, set explicitly: a world-writable Log folder would let anyone
// put a link in place of the audit.
TEST(Confinement, WhatThePanelCreatesIsOwnerOnlyUnderAnyUmask) {
  Scene s;
  DiskFiles disk(s.panel());
  const mode_t old = ::umask(0);
  disk.append(s.panel() + "/Log/Deeper/ErrMessages.log", "line\n");
  disk.replaceContents(s.panel() + "/Parameter/Program.ini", "[S]\r\n");
  ::umask(0777);
  disk.append(s.panel() + "/Log2/Audit.log", "line\n");
  ::umask(old);
  EXPECT_EQ(permissions(s.panel() + "/Log"), 0700u);
  EXPECT_EQ(permissions(s.panel() + "/Log/Deeper"), 0700u);
  EXPECT_EQ(permissions(s.panel() + "/Log/Deeper/ErrMessages.log"), 0600u);
  EXPECT_EQ(permissions(s.panel() + "/Parameter/Program.ini"), 0600u);
  EXPECT_EQ(permissions(s.panel() + "/Log2"), 0700u);
  EXPECT_EQ(permissions(s.panel() + "/Log2/Audit.log"), 0600u);
}

TEST(Confinement, CopyKeepsLinksInsideAndRefusesLinksOut) {
  Scene s;
  s.link("../Real/inside.txt", "Parameter/Program.ini");
  s.link(s.panel() + "/Real", "Absolute");
  TempFolder copy;
  EXPECT_EQ(copyPanelFolder(s.panel(), copy.path()), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(copy / "Parameter/Program.ini"));
  EXPECT_EQ(fs::read_symlink(copy / "Parameter/Program.ini"), "../Real/inside.txt");
  EXPECT_EQ(fs::read_symlink(copy / "Absolute"), fs::path(copy.path()) / "Real");
  EXPECT_EQ(readFile(copy / "Absolute/inside.txt"), "inside\n");

  s.link(s.outside(), "Log");
  TempFolder refused;
  const auto why = copyPanelFolder(s.panel(), refused.path());
  ASSERT_TRUE(why);
  EXPECT_NE(why->find("Log"), std::string::npos) << *why;
  EXPECT_EQ(disk_test::entriesIn(refused.path()), 0);
}

}  // namespace
}  // namespace orlenta::runtime
