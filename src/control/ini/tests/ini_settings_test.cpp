// What CloseIni hands the file store besides the new contents: the settings OutputIni stored
// since the open, so that a store that writes later can merge them into the file as it stands.

#include <vector>

#include "control/ini/tests/ini_fixture.h"

namespace orlenta::ini {
namespace {

// The in-memory files, keeping the settings of every INI write that reached them.
class SettingsKept : public FileStore {
 public:
  explicit SettingsKept(FileStore& files) : files_(files) {}
  std::unique_ptr<LineReader> openForReading(const std::string& path) override {
    return files_.openForReading(path);
  }
  void replaceContents(const std::string& path, const std::string& contents) override {
    files_.replaceContents(path, contents);
  }
  void replaceIniFile(const std::string& path, const std::string& contents,
                      const std::vector<IniSetting>& settings) override {
    tried.push_back(settings);
    files_.replaceContents(path, contents);
  }
  bool exists(const std::string& path) override { return files_.exists(path); }

  std::vector<std::vector<IniSetting>> tried;

 private:
  FileStore& files_;
};

class IniSettingsTest : public IniTest {
 protected:
  Platform withSettingsKept() {
    Platform p = mp.platform();
    p.files = &kept;
    return p;
  }

  SettingsKept kept{mp.files};
  Context keeping{withSettingsKept()};
};

TEST_F(IniSettingsTest, CloseHandsOverWhatEachOutputStoredInCallOrder) {
  file() = "[Password1]\r\nWord=old\r\nKey1=false\r\n";
  ASSERT_TRUE(OpenIni(keeping, kPath, false, false));
  OutputIni(keeping, "  new  ", "PASSWORD1", "word");
  OutputIni(keeping, Variant::boolean(true), "Password1", "Key1");
  OutputIni(keeping, "x", "Password1", "Wo=rd");  // refused: stores nothing
  OutputIni(keeping, 2.5, "Password2", "Key2");
  OutputIni(keeping, "again", "PASSWORD1", "word");
  EXPECT_EQ(mp.reports().size(), 1u);
  CloseIni(keeping);

  const std::vector<IniSetting> expected = {{"PASSWORD1", "word", "new"},
                                            {"Password1", "Key1", "true"},
                                            {"Password2", "Key2", "2.5"},
                                            {"PASSWORD1", "word", "again"}};
  ASSERT_EQ(kept.tried.size(), 1u);
  EXPECT_EQ(kept.tried[0], expected);
  EXPECT_EQ(file(), "[Password1]\r\nWord=again\r\nKey1=true\r\n[Password2]\r\nKey2=2.5\r\n");
}

TEST_F(IniSettingsTest, AFailedWriteHandsTheSameSettingsToTheRetryAndAnOpenForgetsThem) {
  file() = "[S]\r\nk=old\r\n";
  ASSERT_TRUE(OpenIni(keeping, kPath, false, false));
  OutputIni(keeping, "new", "S", "k");
  mp.faults.failNext("write", kPath);
  EXPECT_THROW(CloseIni(keeping), Failure);
  EXPECT_EQ(iniTablesOf(keeping).IniOffen, kTrue);
  CloseIni(keeping);
  ASSERT_EQ(kept.tried.size(), 2u);
  EXPECT_EQ(kept.tried[1], kept.tried[0]);
  EXPECT_EQ(kept.tried[1], (std::vector<IniSetting>{{"S", "k", "new"}}));

  ASSERT_TRUE(OpenIni(keeping, kPath, false, false));
  EXPECT_TRUE(iniTablesOf(keeping).settings.empty());
  OutputIni(keeping, "newer", "S", "k2");
  CloseIni(keeping);
  ASSERT_EQ(kept.tried.size(), 3u);
  EXPECT_EQ(kept.tried[2], (std::vector<IniSetting>{{"S", "k2", "newer"}}));
}

}  // namespace
}  // namespace orlenta::ini
