/*
 * Builds a control instance on the in-memory platform and gives tests the means to act on it and
 * look at it. The constructor seeds state and variables, binds the elements' events to the
 * handlers, runs WerteLesen and then clears the recorded writes and calls. Tests act through
 * touch, type and enter, which travel through the bound events, and judge by state(), reads() and
 * snapshot(). Seeded values follow simple formulas in the level number, so expected values can be
 * computed the same way.
 */
#pragma once
// A control instance on the in-memory platform after start-up and show, with every element's
// event bound to its handler, so that a test can touch and type as an operator does.
// Operator at level 3 with editing permitted; columns 4 and 5 disabled as start-up leaves them.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/variable_names.h"
#include "control/editing/editing.h"
#include "control/settings/settings.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta {

// The bound handlers capture `this`, so a Screen has to stay where it was constructed.
struct Screen {
  explicit Screen(bool bound = true) {
    ctx.resolution.AufloesungText = "1280";
    InstanceState& s = in.s;
    s.BildPfad = "Bilder\\";
    s.AktuelleMaschine = 3;
    s.AktuelleStufe = 3;
    s.BearbeitungErlaubt = kTrue;
    s.FussTasten(1) = {"F1.gif", kTrue};
    s.FussTasten(10) = {"F10.gif", kTrue};
    // Each key gets a colour of its own, 0x101 for key 1 up to 0x10B for key 11, so a test can
    // tell a restored colour from the grey of the OK and ESC mode.
    for (int n = 1; n <= 11; ++n) footerKey(n).colour = 0x100 + n;
    for (int16_t i = 1; i <= 5; ++i) {
      mp.set(vars::passwort(i), "pw" + std::to_string(i));
      // Tastatur is true for levels 1, 3 and 5. Switch k is true only for level k, so levels 4 and
      // 5 have no switch set.
      mp.set(vars::tastatur(i), Variant::boolean(i % 2 == 1));
      for (int k = 1; k <= 3; ++k) mp.set(vars::schluessel(i, k), Variant::boolean(k == i));
    }
    for (int i = 4; i <= 5; ++i) {
      for (const char* name : kToggleArrays) site->key(name, i).setEnabled(false);
      site->label("PasswortAusgabe", i).setEnabled(false);
      site->label("PasswortAusgabe", i).setCaption("#####");
    }
    if (bound) bind();
    int16_t off = kFalse;
    FußzeileFreigabe(in, off);
    WerteLesen(in);
    // Cleared last, so that the counts in a test hold only what the test itself caused and not the
    // reading done here.
    mp.variables->writes.clear();
    mp.faults.clearCalls();
  }

  static constexpr const char* kToggleArrays[] = {"Tastatur", "SchlüsselSchalter1",
                                                  "SchlüsselSchalter2", "SchlüsselSchalter3"};

  // n is the index without a shift: key 10 is keys[10].
  memory::MemoryFooter::Key& footerKey(int n) { return site->footer->keys[static_cast<size_t>(n)]; }
  memory::MemoryKey& key(const char* name, int i) { return site->key(name, i); }
  memory::MemoryLabel& passwordLabel(int i) { return site->label("PasswortAusgabe", i); }
  memory::MemoryKey& pseudoTaste() { return site->key("PseudoTaste"); }

  // Typing on the panel's keyboard, which reaches the control through the focus key.
  void type(const std::string& text) {
    // The step through unsigned char keeps a byte above 127 positive where char is signed: 0xFC
    // arrives as 252, not as -4.
    for (char c : text) pseudoTaste().keyPress(static_cast<int16_t>(static_cast<unsigned char>(c)));
  }
  void enter() { pseudoTaste().keyPress(13); }
  void backspace() { pseudoTaste().keyPress(8); }

  // "Viewing", "Entering" or "Pending", told apart as the editing states are.
  std::string state() const {
    // The open line is asked first, so an entry counts as "Entering" whether or not a change is
    // already pending. The fourth text names a combination that is none of the three states, so a
    // comparison with a state name fails visibly.
    if (site->input->shown()) return "Entering";
    if (in.s.Geaendert == kFalse) return "Viewing";
    return in.s.OkEscAktiv != 0 ? "Pending" : "Changed without OK and ESC";
  }

  size_t reads() const {
    size_t n = 0;
    // Adds 1 for each recorded GetValue call since the calls were last cleared.
    for (const memory::Call& c : mp.faults.calls()) n += c.operation == "GetValue";
    return n;
  }

  std::vector<std::string> reportTexts() const {
    std::vector<std::string> texts;
    for (const memory::Report& r : mp.objects.reports) texts.push_back(r.text);
    return texts;
  }

  // Everything an operator, the runtime or the file could notice, focus aside.
  std::string snapshot() {
    // Two snapshots are compared as whole strings. Writes, files, messages and reports enter as
    // counts, so a test that expects a particular message or report checks its text separately.
    // Reads are not included; reads() covers them.
    std::ostringstream o;
    const InstanceState& s = in.s;
    o << "Geaendert " << s.Geaendert << " OkEscAktiv " << s.OkEscAktiv << " GewaehlteStufe "
      << s.GewaehlteStufe << " Starttext " << s.entryStartText << "\n";
    for (int i = 1; i <= 5; ++i) {
      o << "level " << i << ": " << s.Passwort(i) << " " << s.TastaturFreigabe(i) << " "
        << s.Schluessel1Freigabe(i) << " " << s.Schluessel2Freigabe(i) << " "
        << s.Schluessel3Freigabe(i) << " |";
      for (const char* name : kToggleArrays)
        o << " " << key(name, i).enabled() << " " << key(name, i).picture;
      o << " | " << passwordLabel(i).enabled() << " " << passwordLabel(i).caption() << "\n";
    }
    for (int n = 1; n <= 11; ++n) {
      const auto& k = footerKey(n);
      o << "F" << n << " " << k.enabled << " " << k.code << " " << k.colour << " " << k.picture
        << " saved " << s.TastenFarben(n) << "\n";
    }
    o << "input " << site->input->shown() << " '" << site->input->model.text() << "' keys "
      << site->input->keys.size() << "\n";
    o << "writes " << mp.variables->writes.size() << " files " << mp.files.writes << " messages "
      << mp.messages.shown.size() << " reports " << mp.objects.reports.size() << "\n";
    return o.str();
  }

  // The order of these members matters: ctx and site are made from mp, and in is made from ctx and
  // site. Destruction runs the other way round, so in goes before what it was built on.
  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
  std::unique_ptr<memory::MemorySite> site = mp.createSite();
  Instance in{ctx, site->container()};

 private:
  template <class Handler>
  void bindArray(const char* name, Handler handler) {
    for (int16_t i = 1; i <= 5; ++i)
      site->key(name, i).onClick([this, handler, i] {
        int16_t index = i;
        handler(in, index);
      });
  }

  void bind() {
    for (int16_t i = 1; i <= 5; ++i)
      passwordLabel(i).onClick([this, i] {
        int16_t index = i;
        PasswortAusgabe_Click(in, index);
      });
    bindArray("Tastatur", Tastatur_Click);
    bindArray("SchlüsselSchalter1", SchlüsselSchalter1_Click);
    bindArray("SchlüsselSchalter2", SchlüsselSchalter2_Click);
    bindArray("SchlüsselSchalter3", SchlüsselSchalter3_Click);
    // The cursor keys are indexed 0 and 1, unlike the level arrays, which start at 1.
    for (int16_t i = 0; i <= 1; ++i)
      site->key("Cursor", i).onClick([this, i] {
        int16_t index = i;
        Cursor_Click(in, index);
      });
    site->input->onAenderung([this] { EingabeZeile_Aenderung(in); });
    site->input->onEnde([this](std::string& text) { EingabeZeile_Ende(in, text); });
    site->input->onClick([this] { EingabeZeile_Click(in); });
    site->footer->onTasteClick([this](int16_t& number) { Fußzeile_TasteClick(in, number); });
    pseudoTaste().onKeyDown(
        [this](int16_t& code, int16_t& shift) { PseudoTaste_KeyDown(in, code, shift); });
    pseudoTaste().onKeyPress([this](int16_t& ascii) { PseudoTaste_KeyPress(in, ascii); });
    pseudoTaste().onLostFocus([this] { PseudoTaste_LostFocus(in); });
  }
};

// The full report text expected when a step of `procedure` fails. The name is the handler's own
// function name, since the handlers pass __func__ to their Procedure.
inline std::string reportFor(const std::string& procedure) {
  return "###U:### ###B:false### ###F:0###" + procedure;
}

}  // namespace orlenta
