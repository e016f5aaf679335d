// A whole session on the in-memory panel: the container starts and shows the control, an
// operator at level 3 changes a password and a flag and saves with OK, then changes more and
// throws it away with ESC.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/variable_names.h"
#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta {
namespace {

const std::string kDisplayConfig = "/panel/Orlenta/Orlenta.ini";
const std::string kProgramIni = "/panel/Parameter/Program.ini";

std::string lines(std::initializer_list<std::string> list) {
  std::string text;
  for (const std::string& line : list) text += line + "\r\n";
  return text;
}

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    mp.set(vars::kAufloesung, int16_t{1280});
    mp.set(vars::kPasswortStufe, int16_t{3});
    mp.set(vars::kAktuelleMaschine, int16_t{1});
    for (int16_t i = 1; i <= 5; ++i) {
      mp.set(vars::passwort(i), "pw" + std::to_string(i));
      mp.set(vars::tastatur(i), Variant::boolean(true));
      for (int k = 1; k <= 3; ++k) mp.set(vars::schluessel(i, k), Variant::boolean(false));
    }
    mp.files.files[kDisplayConfig] =
        lines({"[Machine1]", "F1=TRUE", "F10=TRUE", "[Footer]", "F1=Standard\\F_Back_1280.gif",
               "F3=Orlenta\\", "F10=Standard\\F_Save_1280.gif"});
  }

  memory::MemoryFooter::Key& footerKey(int n) { return site->footer->keys[static_cast<size_t>(n)]; }
  // The panel's keyboard reaches the control through whichever key holds the focus.
  memory::MemoryKey& focused() { return site->key(site->focused); }
  void type(const std::string& text) {
    for (char c : text) focused().keyPress(static_cast<int16_t>(static_cast<unsigned char>(c)));
  }
  void expectNormalFooter() {
    EXPECT_TRUE(footerKey(1).enabled);
    EXPECT_FALSE(footerKey(2).enabled);
    EXPECT_EQ(footerKey(10).picture, "Standard\\F_Save_1280.gif");
    EXPECT_EQ(footerKey(10).code, 1110);
    EXPECT_TRUE(footerKey(10).enabled);
    EXPECT_EQ(footerKey(11).picture, "Standard\\F_Exit_1280.gif");
    EXPECT_EQ(footerKey(11).code, 1111);
    EXPECT_TRUE(footerKey(11).enabled);
  }
  void expectOkEscFooter() {
    EXPECT_EQ(footerKey(10).picture, "Standard\\OK.wmf");
    EXPECT_EQ(footerKey(10).code, 10000);
    EXPECT_TRUE(footerKey(10).enabled);
    EXPECT_EQ(footerKey(11).picture, "Standard\\ESC.wmf");
    EXPECT_TRUE(footerKey(11).enabled);
  }

  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
  std::unique_ptr<memory::MemorySite> site = mp.createSite();
  std::unique_ptr<Orlenta> ctl = std::make_unique<Orlenta>(ctx, site->container());
};

TEST_F(SessionTest, ChangeSaveAndDiscard) {
  ctl->Initialize();
  ctl->Show();
  site->surface.repaint();

  // The screen as shown: the frame kept, the levels above the operator's locked.
  EXPECT_EQ(site->surface.figures.size(), 6u);
  EXPECT_EQ(site->label("PasswortAusgabe", 4).caption(), "#####");
  EXPECT_FALSE(site->label("PasswortAusgabe", 4).enabled());
  EXPECT_EQ(site->key("Tastatur", 1).picture, "/panel/Orlenta/Key_1280.gif");
  EXPECT_EQ(footerKey(3).picture, "");  // key 3 is not in use on machine 1
  expectNormalFooter();
  ASSERT_EQ(site->focused, "PseudoTaste");

  // Level 2 gets a new password, typed on the panel's keyboard.
  site->label("PasswortAusgabe", 2).touch();
  ASSERT_TRUE(site->input->shown());
  EXPECT_FALSE(footerKey(11).enabled);
  focused().keyDown(35, 0);  // End
  type("\b\b");
  type("x&1");
  type("\r");
  EXPECT_FALSE(site->input->shown());
  EXPECT_EQ(ctl->state().Passwort(2), "px&1");
  expectOkEscFooter();

  // And level 1 loses its keyboard.
  site->key("Tastatur", 1).touch();
  EXPECT_EQ(site->key("Tastatur", 1).picture, "/panel/Orlenta/SoftKey_1280.gif");
  EXPECT_EQ(mp.variables->values[vars::tastatur(1)], Variant::boolean(true));  // not yet saved

  // Level 4 is above the operator's: its keys stay out of reach.
  site->key("Tastatur", 4).touch();
  site->label("PasswortAusgabe", 4).touch();
  EXPECT_FALSE(site->input->shown());

  mp.variables->writes.clear();
  site->footer->touch(10);  // OK
  EXPECT_EQ(mp.variables->values[vars::passwort(2)], Variant("px&1"));
  EXPECT_EQ(mp.variables->values[vars::tastatur(1)], Variant::boolean(false));
  EXPECT_EQ(mp.variables->writes.size(), 25u);  // five levels, five variables each
  // Created from nothing: five sections of five keys, level 1 first.
  std::string file;
  for (int i = 1; i <= 5; ++i) {
    const std::string n = std::to_string(i);
    file += lines({"[Password" + n + "]", "Word=" + (i == 2 ? std::string("px&1") : "pw" + n),
                   std::string("Keyboard=") + (i == 1 ? "false" : "true"), "Key1=false",
                   "Key2=false", "Key3=false"});
  }
  EXPECT_EQ(mp.files.files[kProgramIni], file);
  expectNormalFooter();
  EXPECT_EQ(ctl->state().Geaendert, kFalse);

  // More changes, thrown away with ESC: the process variables are the settings again.
  const auto writes = mp.variables->writes.size();
  site->label("PasswortAusgabe", 3).touch();
  type("zz\r");
  site->key("SchlüsselSchalter2", 3).touch();
  EXPECT_EQ(ctl->state().Passwort(3), "pw3zz");
  EXPECT_EQ(ctl->state().Schluessel2Freigabe(3), kTrue);
  expectOkEscFooter();
  site->footer->touch(11);  // ESC
  EXPECT_EQ(ctl->state().Passwort(3), "pw3");
  EXPECT_EQ(ctl->state().Schluessel2Freigabe(3), kFalse);
  EXPECT_EQ(site->key("SchlüsselSchalter2", 3).picture, "/panel/standard/empty_1280.gif");
  EXPECT_EQ(mp.variables->writes.size(), writes);
  EXPECT_EQ(mp.files.files[kProgramIni], file);
  expectNormalFooter();

  EXPECT_TRUE(mp.reports().empty());
  EXPECT_TRUE(mp.messages.shown.empty());
  ctl->Terminate();
  ctl.reset();
  EXPECT_EQ(mp.objects.serversCreated, 0);
}

}  // namespace
}  // namespace orlenta
