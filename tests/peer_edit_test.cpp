// Another program's edit of Program.ini while the panel saves: the save's copy of its keys is
// merged into the file as it stands when the copy is written, so that the edit (a section of
// its own, a key of a section the panel does not write) stays beside the save's keys, with a
// slow controller holding the save for a while and with the file store alone.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/controller_panel.h"
#include "tests/save_agreement.h"

namespace orlenta::proof {
namespace {

constexpr const char* kOthers = "[General]\r\nLanguage=de\r\n[Machine]\r\nSerial=4711\r\n";

// What the other program does: a new section, and a key of another changed; written whole
// beside the file and renamed over it, as an editor does.
void peerEdits(const fs::path& ini) {
  std::string text = readFile(ini);
  const size_t serial = text.find("Serial=4711");
  ASSERT_NE(serial, std::string::npos) << text;
  text.replace(serial, 11, "Serial=4712");
  text += "[Peer]\r\nHost=10.0.0.2\r\n";
  writeFile(ini.string() + ".peer", text);
  fs::rename(ini.string() + ".peer", ini);
}

// The peer's edit and the rest of the file the panel does not write, as they must stand.
void expectPeerEditKept(const std::map<std::string, std::string>& values) {
  EXPECT_EQ(values.count("Peer/Host") ? values.at("Peer/Host") : "(none)", "10.0.0.2");
  EXPECT_EQ(values.count("Machine/Serial") ? values.at("Machine/Serial") : "(none)", "4712");
  EXPECT_EQ(values.count("General/Language") ? values.at("General/Language") : "(none)", "de");
}

TEST(PeerEdit, AnEditDuringASlowControllersSaveStaysBesideTheSavesKeys) {
  ControllerProcess controller(kExampleMap, kSampleValues, 0, {"--delay", "300"});
  ControllerFolder f(mapFor(controller.port()));
  const fs::path ini = f.folder / "Parameter/Program.ini";
  writeFile(ini, kOthers);
  ControllerPanel panel(f.folder.path());
  panel.changePassword(2, "geheim");
  panel.session.event([&] { panel.site->footer->touch(10); });
  ASSERT_TRUE(panel.rt.controller->busy());
  peerEdits(ini);
  // Still under way: the copy follows the controller's outcome, taken between events.
  ASSERT_TRUE(panel.rt.controller->busy());
  ASSERT_EQ(readFile(ini).find("geheim"), std::string::npos);

  panel.settle();
  ASSERT_FALSE(panel.rt.saving());
  const std::map<std::string, std::string> values = iniValues(readFile(ini));
  expectPeerEditKept(values);
  EXPECT_EQ(values.count("Password2/Word") ? values.at("Password2/Word") : "(none)", "geheim");
  EXPECT_EQ(Client(controller.port()).password(2), "geheim");
  EXPECT_TRUE(panel.mp.messages.shown.empty());
}

TEST(PeerEdit, AnEditBetweenTwoOksOfTheFileStoreStaysBesideTheSecondsKeys) {
  const TempFolder work;
  const agreement::PanelFiles f = agreement::madePanelFolder(work / "panel");
  const std::string before = readFile(f.programIni());
  DiskPanel panel(f.root.string());
  // Level 2's key switch 1 goes off, then level 1's keyboard (save_agreement.h).
  agreement::stepAndSave(panel);
  ASSERT_TRUE(panel.rt.settle(std::chrono::seconds(10)) && panel.rt.lastSaveSucceeded());
  ASSERT_NE(readFile(f.programIni()), before);
  peerEdits(f.programIni());
  agreement::stepAndSave(panel);
  ASSERT_TRUE(panel.rt.settle(std::chrono::seconds(10)) && panel.rt.lastSaveSucceeded());

  const std::map<std::string, std::string> values = iniValues(readFile(f.programIni()));
  expectPeerEditKept(values);
  EXPECT_EQ(values.at("Password2/Key1"), "false");
  EXPECT_EQ(values.at("Password1/Keyboard"), "false");
  EXPECT_EQ(values.at("Password1/Word"), "alpha");
}

}  // namespace
}  // namespace orlenta::proof
