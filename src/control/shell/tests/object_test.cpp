#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/variable_names.h"
#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta {
namespace {

using identity::MemberId;

std::string reportFor(const std::string& procedure) {
  return "###U:### ###B:false### ###F:0###" + procedure;
}

// The panel's state that every instance starts from: 1280 pixels, operator level 5 with
// editing permitted, machine 2.
void panelState(memory::MemoryPlatform& mp) {
  mp.set(vars::kAufloesung, int16_t{1280});
  mp.set(vars::kPasswortStufe, int16_t{5});
  mp.set(vars::kAktuelleMaschine, int16_t{2});
  for (int16_t i = 1; i <= 5; ++i) mp.set(vars::passwort(i), "pw" + std::to_string(i));
}

// One control on its own site, created and started by its container.
struct Control {
  Control(memory::MemoryPlatform& mp, Context& ctx)
      : site(mp.createSite()), ctl(ctx, site->container()) {
    ctl.Initialize();
  }
  memory::MemoryKey& key(const char* name, int i = design::kNoIndex) { return site->key(name, i); }
  const InstanceState& s() const { return ctl.state(); }

  std::unique_ptr<memory::MemorySite> site;
  Orlenta ctl;
};

class ObjectTest : public ::testing::Test {
 protected:
  ObjectTest() {
    panelState(mp);
    c = std::make_unique<Control>(mp, ctx);
    c->ctl.WerteLesen();
    mp.faults.clearCalls();
  }

  // Makes the control report one failure, under "UserControl_Click".
  void oneReport(Control& control) {
    mp.faults.failNext("call", "PseudoTaste.SetFocus");
    control.ctl.Click();
  }
  std::vector<std::string> reportTexts() { return mp.reportTexts(); }

  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
  std::unique_ptr<Control> c;
};

// ---- every hosted element's event reaches its handler, with the element's own index ----

TEST_F(ObjectTest, ToggleKeysSwitchTheFlagOfTheirOwnLevel) {
  struct Array {
    const char* name;
    Indexed<int16_t, 1, 5> InstanceState::*flags;
  };
  const Array arrays[] = {{"Tastatur", &InstanceState::TastaturFreigabe},
                          {"SchlüsselSchalter1", &InstanceState::Schluessel1Freigabe},
                          {"SchlüsselSchalter2", &InstanceState::Schluessel2Freigabe},
                          {"SchlüsselSchalter3", &InstanceState::Schluessel3Freigabe}};
  for (const Array& a : arrays) {
    for (int i = 1; i <= 5; ++i) {
      SCOPED_TRACE(std::string(a.name) + "(" + std::to_string(i) + ")");
      c->key(a.name, i).raiseClick();
      for (int j = 1; j <= 5; ++j) EXPECT_EQ((c->s().*a.flags)(j), j <= i ? kTrue : kFalse);
    }
  }
  EXPECT_EQ(c->s().Geaendert, kTrue);
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(ObjectTest, PasswordEntryThroughTheFocusKey) {
  memory::MemoryKey& pseudo = c->key("PseudoTaste");
  c->site->label("PasswortAusgabe", 4).raiseClick();
  EXPECT_EQ(c->s().GewaehlteStufe, 4);
  ASSERT_TRUE(c->site->input->shown());

  pseudo.keyDown(35, 0);  // End
  pseudo.keyPress('x');   // a change: KeyClick
  EXPECT_EQ(c->s().Geaendert, kTrue);
  c->site->key("Cursor", 0).raiseClick();  // cursor left
  c->site->key("Cursor", 1).raiseClick();  // cursor right
  pseudo.keyPress(13);                     // Enter ends the entry
  EXPECT_EQ(c->site->input->keys, (std::vector<int16_t>{2014, 'x', 2020, 2022, 1013}));
  EXPECT_EQ(c->s().Passwort(4), "pw4x");
  EXPECT_FALSE(c->site->input->shown());
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(ObjectTest, FocusReturnsToTheFocusKey) {
  const std::vector<std::pair<const char*, std::function<void()>>> events{
      {"PseudoTaste LostFocus", [&] { c->key("PseudoTaste").loseFocus(); }},
      {"surface Click", [&] { c->ctl.Click(); }},
      {"EingabeZeile Click",
       [&] {
         c->site->label("PasswortAusgabe", 1).raiseClick();
         c->site->focused.clear();
         c->site->input->touch();
       }},
  };
  for (const auto& [name, raise] : events) {
    SCOPED_TRACE(name);
    c->site->focused.clear();
    raise();
    EXPECT_EQ(c->site->focused, "PseudoTaste");
  }
}

// OK saves what is pending, ESC discards it.
TEST_F(ObjectTest, FooterKeysOkAndEsc) {
  c->key("Tastatur", 2).raiseClick();
  c->site->footer->raiseTasteClick(10);
  EXPECT_EQ(mp.variables->values[vars::tastatur(2)], Variant::boolean(true));
  EXPECT_EQ(c->s().Geaendert, kFalse);

  c->key("Tastatur", 3).raiseClick();
  c->site->footer->raiseTasteClick(11);
  EXPECT_EQ(c->s().TastaturFreigabe(3), kFalse);
  EXPECT_EQ(c->s().Geaendert, kFalse);
}

// ---- the five operations, late-bound by member id ----

struct Call {
  const char* name;
  int32_t member;
  std::vector<Variant> args;
  bool enabledBefore;                  // footer key 11, for the footer rows
  std::function<bool(Control&)> took;  // whether the operation ran; false before the call
  std::vector<double> reports;         // the failure numbers reported
};

// Arguments are converted to the operation's types first; one that does not convert is
// reported under the operation's name and the operation does not run.
TEST_F(ObjectTest, InvokeByMemberId) {
  auto exitKey = [](Control& k) { return k.site->footer->keys[11].enabled; };
  const std::vector<Call> calls{
      {"FußzeileFreigabe False as text",
       0x60030000,
       {Variant("False")},
       true,
       [&](Control& k) { return !exitKey(k); },
       {}},
      {"FußzeileFreigabe True", 0x60030000, {Variant::boolean(true)}, false, exitKey, {}},
      {"FußzeileFreigabe Null",
       0x60030000,
       {Variant::null()},
       true,
       [&](Control& k) { return !exitKey(k); },
       {err::kInvalidNull}},
      {"KeyClick",
       0x6003000C,
       {int16_t{1}, 7.0},
       false,
       [](Control& k) { return k.s().Geaendert == kTrue; },
       {}},
      {"KeyClick with an Index that names no number",
       0x6003000C,
       {Variant("eins"), int16_t{1}},
       false,
       [](Control& k) { return k.s().Geaendert == kTrue; },
       {err::kTypeMismatch}},
      {"KeyClick beyond 16 bits",
       0x6003000C,
       {int16_t{1}, int32_t{40000}},
       false,
       [](Control& k) { return k.s().Geaendert == kTrue; },
       {err::kOverflow}},
      {"Rahmen",
       0x60030001,
       {int16_t{0}, 2235.0f, Variant("19200"), 13695.0},
       false,
       [](Control& k) { return k.site->surface.figures.size() == 6; },
       {}},
      {"Rahmen with y2 beyond 16 bits",
       0x60030001,
       {int16_t{0}, int16_t{0}, int16_t{9}, 40000.0},
       false,
       [](Control& k) { return !k.site->surface.figures.empty(); },
       {err::kOverflow}},
      {"WerteLesen",
       0x60030002,
       {},
       false,
       [](Control& k) { return k.s().Passwort(1) == "neu"; },
       {}},
      {"WerteLesen with an argument",
       0x60030002,
       {int16_t{1}},
       false,
       [](Control& k) { return k.s().Passwort(1) == "neu"; },
       {450}},
      {"WerteSchreiben",
       0x60030003,
       {},
       false,
       // Nothing was read: it writes nothing and says so.
       [&](Control&) { return !mp.messages.shown.empty(); },
       {}},
      {"an id that is no member",
       0x60030004,
       {int16_t{1}},
       false,
       [&](Control&) { return !mp.faults.calls().empty(); },
       {}},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.name);
    const bool runs = call.reports.empty() && call.member != 0x60030004;
    Control k(mp, ctx);
    k.site->footer->keys[11].enabled = call.enabledBefore;
    mp.set(vars::passwort(1), "neu");
    mp.variables->writes.clear();
    mp.reports().clear();
    mp.faults.clearCalls();
    ASSERT_FALSE(call.took(k));

    std::vector<Variant> args = call.args;
    k.ctl.invoke(static_cast<MemberId>(call.member), args);
    EXPECT_EQ(call.took(k), runs);
    EXPECT_EQ(args, call.args);  // by reference, and left as they were
    std::vector<double> numbers;
    for (const memory::Report& r : mp.reports()) {
      numbers.push_back(r.number);
      const std::string name = call.name;
      EXPECT_EQ(r.text, reportFor(name.substr(0, name.find(' '))));
    }
    EXPECT_EQ(numbers, call.reports);
    mp.set(vars::passwort(1), "pw1");
  }
}

// A modal step of the platform (a message box, a picture loaded from a slow disk) lets other
// events through: handlers and operations then run inside another handler.
TEST_F(ObjectTest, OperationsAndHandlersRunInsideAnotherHandler) {
  int reentered = 0;
  mp.faults.caller = [&] {
    if (reentered == 0 && ctx.currentProcedure() == "Tastatur_Click") {
      ++reentered;
      int16_t on = kTrue, one = 1, y2 = 13695;
      Variant x1 = int16_t{0}, y1 = int16_t{2235}, x2 = int16_t{19200};
      c->ctl.WerteSchreiben();
      c->ctl.FußzeileFreigabe(on);
      c->ctl.KeyClick(one, one);
      c->ctl.Rahmen(x1, y1, x2, y2);
      c->ctl.WerteLesen();
      c->key("SchlüsselSchalter1", 2).raiseClick();
      c->key("PseudoTaste").loseFocus();
    }
    return ctx.currentProcedure();
  };
  c->key("Tastatur", 1).raiseClick();
  mp.faults.caller = nullptr;

  EXPECT_EQ(reentered, 1);
  EXPECT_TRUE(ctx.running.empty());
  EXPECT_TRUE(mp.reports().empty());
  EXPECT_EQ(c->site->surface.figures.size(), 6u);
  EXPECT_EQ(c->s().Schluessel1Freigabe(2), kTrue);
  EXPECT_EQ(c->s().OkEscAktiv, kTrue);
  // The outer handler finished with its own last step: the key shows the flag it set.
  EXPECT_EQ(c->key("Tastatur", 1).picture, "/panel/Key_1280.gif");
}

// ---- termination ----

TEST_F(ObjectTest, TerminationWithoutReportsLeavesTheServerAlone) {
  c->ctl.Terminate();
  EXPECT_EQ(mp.objects.serversCreated, 0);
  EXPECT_EQ(mp.objects.closed, 0);
  EXPECT_TRUE(mp.faults.calls().empty());
}

TEST_F(ObjectTest, TerminationClosesAndReleasesTheServer) {
  oneReport(*c);
  std::weak_ptr<ErrMessageServer> server = ctx.reporter.ErrServer;
  c->ctl.Terminate();
  EXPECT_EQ(mp.objects.closed, 1);
  EXPECT_EQ(ctx.reporter.ErrServer, nullptr);
  EXPECT_TRUE(server.expired());
  EXPECT_EQ(ctx.reporter.ErrAnzahl, 1);  // never reset
}

// A CloseMe that fails is reported, to the server still held; it is released all the same.
TEST_F(ObjectTest, TerminationReleasesTheServerWhenCloseMeFails) {
  oneReport(*c);
  mp.faults.failNext("CloseMe");
  c->ctl.Terminate();
  EXPECT_EQ(ctx.reporter.ErrServer, nullptr);
  EXPECT_EQ(mp.objects.serversCreated, 1);
  ASSERT_EQ(mp.reports().size(), 2u);
  EXPECT_EQ(mp.reports()[1].text, reportFor("UserControl_Terminate"));
  EXPECT_EQ(mp.reports()[1].server, 1);
  EXPECT_FALSE(mp.reports()[1].created);
}

TEST_F(ObjectTest, AReportAfterATerminationStartsANewServer) {
  Control second(mp, ctx);
  oneReport(*c);
  c->ctl.Terminate();
  oneReport(second);
  ASSERT_EQ(mp.reports().size(), 2u);
  EXPECT_EQ(mp.reports()[1].server, 2);
  EXPECT_TRUE(mp.reports()[1].created);
  second.ctl.Terminate();
  EXPECT_EQ(mp.objects.closed, 2);
}

// The first instance's termination already closed the server: the second has nothing to close
// and starts no server only to say so.
TEST_F(ObjectTest, SecondTerminationAfterTheServerWasReleased) {
  Control second(mp, ctx);
  oneReport(*c);
  c->ctl.Terminate();
  second.ctl.Terminate();
  EXPECT_EQ(mp.objects.serversCreated, 1);
  EXPECT_EQ(mp.objects.closed, 1);
  EXPECT_EQ(reportTexts(), std::vector<std::string>{reportFor("UserControl_Click")});
}

// A host may keep the elements after the control is gone and start a new control on them.
TEST_F(ObjectTest, ElementsOutliveTheControl) {
  std::unique_ptr<memory::MemorySite> site = std::move(c->site);
  c.reset();
  mp.faults.clearCalls();
  site->key("Tastatur", 1).raiseClick();
  site->label("PasswortAusgabe", 1).raiseClick();
  site->key("Cursor", 0).raiseClick();
  site->key("PseudoTaste").keyPress('a');
  site->key("PseudoTaste").keyDown(36);
  site->key("PseudoTaste").loseFocus();
  site->footer->raiseTasteClick(10);
  site->input->model.key(1013);
  EXPECT_TRUE(mp.faults.calls().empty());

  Orlenta next(ctx, site->container());
  next.Initialize();
  site->key("Tastatur", 1).raiseClick();
  EXPECT_EQ(next.state().TastaturFreigabe(1), kTrue);
}

// ---- two instances in one process ----

TEST_F(ObjectTest, TwoInstancesShareTheProcessState) {
  const ResolutionValues first = ctx.resolution;
  Control second(mp, ctx);
  EXPECT_EQ(ctx.resolution.FaktorX, first.FaktorX);
  EXPECT_EQ(ctx.resolution.AufloesungText, first.AufloesungText);

  // A start-up on a changed panel recomputes the values for every instance.
  mp.set(vars::kAufloesung, int16_t{1024});
  Control third(mp, ctx);
  c->ctl.Resize();
  EXPECT_EQ(c->site->surface.width, 15360);
  EXPECT_EQ(c->site->surface.height, 11520);

  // The instance state is each one's own.
  c->key("Tastatur", 1).raiseClick();
  EXPECT_EQ(c->s().TastaturFreigabe(1), kTrue);
  EXPECT_EQ(second.s().TastaturFreigabe(1), kFalse);
  EXPECT_EQ(second.s().Geaendert, kFalse);

  // The reporter is shared: the second instance's report goes to the server of the first.
  oneReport(*c);
  oneReport(second);
  ASSERT_EQ(mp.reports().size(), 2u);
  EXPECT_EQ(mp.reports()[1].server, 1);
  EXPECT_FALSE(mp.reports()[1].created);
  EXPECT_EQ(ctx.reporter.ErrAnzahl, 2);
}

}  // namespace
}  // namespace orlenta
