// The caches in front of picture loading and path resolution: a file decoded or a name
// resolved once is taken from the cache while its files stay, and read anew once they change.

#include <gtest/gtest.h>

#include <filesystem>

#include "base/failure.h"
#include "base/tests/test_folders.h"
#include "runtime/files/panel_folder.h"
#include "runtime/files/picture_cache.h"

namespace orlenta::runtime {
namespace {

namespace fs = std::filesystem;
using disk_test::writeFile;

struct CountedPicture : Picture {
  CountedPicture(std::string p, int n) : where(std::move(p)), number(n) {}
  const std::string& path() const override { return where; }
  std::string where;
  int number;
};

// Counts its loads; a file that is not there fails as a host's loader does.
class CountingLoader : public PictureLoader {
 public:
  PicturePtr load(const std::string& fullPath) override {
    if (!fs::exists(fullPath)) throw failure(err::kFileNotFound);
    ++reads;
    if (disk_test::readFile(fullPath) == "WMF") throw Failure(481, "Invalid picture", "Loader");
    return std::make_shared<CountedPicture>(fullPath, ++loads);
  }
  int loads = 0;
  int reads = 0;
};

int numberOf(const PicturePtr& p) {
  return static_cast<const CountedPicture&>(*p).number;
}

class Caches : public ::testing::Test {
 protected:
  // A picture replaced the way a panel builder's copy does: a new file renamed over it.
  void replace(const std::string& path, const std::string& bytes) {
    writeFile(path + ".new", bytes);
    fs::rename(path + ".new", path);
  }
  disk_test::TempFolder folder;
  CountingLoader loader;
  Faults faults;
  // The folder was made a moment ago: a tick of nothing lets the cache keep it at once.
  PictureCache cache{loader, &faults, std::chrono::nanoseconds(0)};
};

// Within one event a picture's file is looked at once; the next event sees a change.
TEST_F(Caches, AnEventLooksAtEachFileOnce) {
  const std::string key = folder / "Key_1280.gif";
  const std::string gone = folder / "F_none.gif";
  writeFile(key, "GIF89a one");
  cache.eventEnded();
  EXPECT_EQ(numberOf(cache.load(key)), 1);
  EXPECT_EQ(cache.find(gone), nullptr);
  replace(key, "GIF89a two, longer");
  writeFile(gone, "GIF89a now there");
  EXPECT_EQ(numberOf(cache.load(key)), 1);
  EXPECT_EQ(cache.find(gone), nullptr);
  cache.eventEnded();
  EXPECT_EQ(numberOf(cache.load(key)), 2);
  EXPECT_NE(cache.find(gone), nullptr);
}

TEST_F(Caches, APictureIsDecodedOnceUntilItsFileChanges) {
  const std::string key = folder / "Key_1280.gif";
  writeFile(key, "GIF89a one");
  EXPECT_EQ(numberOf(cache.load(key)), 1);
  EXPECT_EQ(numberOf(cache.load(key)), 1);
  replace(key, "GIF89a two");
  EXPECT_EQ(numberOf(cache.load(key)), 2);
  fs::remove(key);
  EXPECT_THROW(cache.load(key), Failure);
  EXPECT_EQ(cache.find(key), nullptr);
  EXPECT_EQ(loader.loads, 2);
}

TEST_F(Caches, AFileThatCannotBeDecodedIsTriedAgainOnlyOnceItChanges) {
  const std::string ok = folder / "OK.wmf";
  writeFile(ok, "WMF");
  EXPECT_THROW(cache.load(ok), Failure);
  try {
    cache.load(ok);
    ADD_FAILURE();
  } catch (const Failure& f) {
    EXPECT_EQ(f.number(), 481);
  }
  EXPECT_EQ(loader.reads, 1);
  replace(ok, "GIF89a");
  EXPECT_NE(cache.find(ok), nullptr);
  EXPECT_EQ(loader.reads, 2);
}

TEST_F(Caches, APictureFromTheCacheStillMeetsItsFault) {
  const std::string key = folder / "Key_1280.gif";
  writeFile(key, "GIF89a");
  cache.load(key);
  faults.failNext("picture", key);
  EXPECT_THROW(cache.load(key), Failure);
  EXPECT_EQ(numberOf(cache.load(key)), 1);
}

TEST_F(Caches, AFileChangedJustNowIsNotKept) {
  PictureCache careful(loader, nullptr);
  const std::string key = folder / "Key_1280.gif";
  writeFile(key, "GIF89a");
  careful.load(key);
  careful.load(key);
  EXPECT_EQ(loader.loads, 2);
}

TEST_F(Caches, ANameIsResolvedAgainOnceAFolderOnItsWayChanges) {
  fs::create_directories(folder / "Standard");
  writeFile(folder / "Standard/Empty_1280.gif", "x");
  const PanelFolder panel(folder.path(), std::chrono::nanoseconds(0));
  EXPECT_EQ(panel.resolve("standard\\EMPTY_1280.gif"), folder / "Standard/Empty_1280.gif");
  fs::rename(folder / "Standard", folder / "Old");
  fs::create_directories(folder / "STANDARD");
  writeFile(folder / "STANDARD/empty_1280.GIF", "x");
  EXPECT_EQ(panel.resolve("standard\\EMPTY_1280.gif"), folder / "STANDARD/empty_1280.GIF");
}

TEST_F(Caches, ANameInAFolderChangedJustNowIsNotKept) {
  fs::create_directories(folder / "Standard");
  writeFile(folder / "Standard/a.gif", "x");
  const PanelFolder panel(folder.path());
  EXPECT_EQ(panel.resolve("Standard\\A.GIF"), folder / "Standard/a.gif");
  fs::remove(folder / "Standard/a.gif");
  writeFile(folder / "Standard/A.gif", "x");
  EXPECT_EQ(panel.resolve("Standard\\A.GIF"), folder / "Standard/A.gif");
}

}  // namespace
}  // namespace orlenta::runtime
