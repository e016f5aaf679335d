/*
 * Checks how PanelFolder turns a name written with either slash and in any letter case into a full
 * path spelled as on the disk, and where that matching stops.
 */
#include "runtime/files/panel_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/files/tests/panel_folder_fixture.h"

namespace orlenta::runtime {
namespace {

namespace fs = std::filesystem;

// A part with no match keeps its spelling: standard\new.ini finds only its folder and gives
// Standard/new.ini.
TEST_F(TempFolder, ResolvePathMatchesFoldersAndFilesWithoutRegardToCase) {
  PanelFolder folder(root.string() + "/");
  const std::pair<const char*, const char*> cases[] = {
      {"standard\\empty_1280.gif", "Standard/Empty_1280.gif"},
      {"STANDARD\\EMPTY_1280.GIF", "Standard/Empty_1280.gif"},
      {"Standard/Empty_1280.gif", "Standard/Empty_1280.gif"},
      {"standard\\new.ini", "Standard/new.ini"},
      {"Missing\\Sub\\File.txt", "Missing/Sub/File.txt"},
      {"Standard\\..\\Parameter\\.\\Program.ini", "Parameter/Program.ini"},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(folder.resolve(name), (root / expected).string()) << name;
}

// Letter case is matched only inside: a folder behind a link that leads out is never listed.
TEST_F(TempFolder, ResolvePathMatchesCaseOnlyInsideThePanelFolder) {
  const fs::path outside = root.string() + "-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "File.TXT") << "x";
  fs::create_symlink(outside, root / "Ext");
  fs::create_symlink("Standard", root / "Inside");
  PanelFolder folder(root.string());
  // The link Ext is itself an entry of the panel folder and so gets its case, but file.txt stays
  // as asked although File.TXT is there.
  EXPECT_EQ(folder.resolve("ext\\file.txt"), (root / "Ext/file.txt").string());
  EXPECT_EQ(folder.resolve("inside\\empty_1280.GIF"), (root / "Inside/Empty_1280.gif").string());
  fs::remove_all(outside);
}

}  // namespace
}  // namespace orlenta::runtime
