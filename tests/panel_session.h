#pragma once
// One whole panel on the in-memory platform and a representative operator session on it:
// start, show, select a level, type, finish, toggle two flags, OK, change again, ESC, every
// public operation, terminate. The fault sweep, the secrets test and the hostile-input test
// all run it; each step is one row of `sessionSteps()`.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/variable_names.h"
#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"

namespace orlenta::proof {

// Passwords that must never leave the process variables and Program.ini: one typed by the
// operator, one that only a process variable holds. The input line takes ten characters.
inline const std::string kTypedCanary = "Zq7Xw3Vb";
inline const std::string kVariableCanary = "Jm4Rt8Kp";

inline const std::string kRoot = "/panel";
inline const std::string kDisplayConfig = kRoot + "/Orlenta/Orlenta.ini";
inline const std::string kProgramIni = kRoot + "/Parameter/Program.ini";

// Footer first, "F3" at its top, so that a read that stops early loses "F3" before any
// machine entry: the only not-found message such a read can give is the one for "F3".
inline const std::string kDisplayConfigText =
    "[Footer]\r\nF3=Orlenta\\\r\nF1=Standard\\F1.wmf\r\nF10=Standard\\Save.wmf\r\n"
    "[Machine3]\r\nF1=TRUE\r\nF10=true\r\nF3=TRUE\r\n";

struct Level {
  std::string password;
  bool keyboard, key1, key2, key3;
};

inline const Level kLevels[5] = {
    {"alpha", true, false, false, false},  {"bravo", true, true, false, false},
    {"charlie", false, true, true, false}, {kVariableCanary, true, false, true, true},
    {" echo ", false, false, false, true},
};

inline const char* flagText(int16_t flag) {
  return flag != 0 ? "true" : "false";
}

// Program.ini as a save of these values writes it: the other sections around the five
// password sections stay where they are.
inline std::string programIni(const std::function<Level(int)>& level) {
  std::string text = "[General]\r\nLanguage=de\r\n";
  for (int i = 1; i <= 5; ++i) {
    const Level l = level(i);
    text += "[Password" + std::to_string(i) + "]\r\nWord=" + std::string(trimBlanks(l.password)) +
            "\r\nKeyboard=" + flagText(l.keyboard) + "\r\nKey1=" + flagText(l.key1) +
            "\r\nKey2=" + flagText(l.key2) + "\r\nKey3=" + flagText(l.key3) + "\r\n";
  }
  return text + "[Machine]\r\nSerial=4711\r\n";
}

// The values of an INI text of that shape, by "Section/Key".
inline std::map<std::string, std::string> iniValues(const std::string& text) {
  std::map<std::string, std::string> values;
  std::string section;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 2;
    if (line.size() > 1 && line.front() == '[' && line.back() == ']')
      section = line.substr(1, line.size() - 2);
    else if (const size_t eq = line.find('='); eq != std::string::npos)
      values.emplace(section + "/" + line.substr(0, eq), line.substr(eq + 1));
  }
  return values;
}

// Program.ini as a save of the table writes it over `before`, a file of that shape: the values
// the table knows (read or entered), and the others as `before` holds them.
inline std::string programIniOf(const InstanceState& s, const std::string& before) {
  const auto old = iniValues(before);
  auto flag = [&](int i, uint8_t value, int16_t held, const char* key) {
    if ((s.known(i) & value) != 0) return held != 0;
    auto it = old.find("Password" + std::to_string(i) + "/" + key);
    return it != old.end() && it->second == "true";
  };
  return programIni([&](int i) {
    std::string word = s.Passwort(i);
    if ((s.known(i) & kPasswordValue) == 0) {
      auto it = old.find("Password" + std::to_string(i) + "/Word");
      word = it == old.end() ? "" : it->second;
    }
    return Level{word, flag(i, kKeyboardValue, s.TastaturFreigabe(i), "Keyboard"),
                 flag(i, keySwitchValue(1), s.Schluessel1Freigabe(i), "Key1"),
                 flag(i, keySwitchValue(2), s.Schluessel2Freigabe(i), "Key2"),
                 flag(i, keySwitchValue(3), s.Schluessel3Freigabe(i), "Key3")};
  });
}

// Machine 3, level 5 and resolution 1024, and the passwords and flags of kLevels.
inline void setStartValues(const std::function<void(const std::string&, Variant)>& set) {
  set(vars::kAktuelleMaschine, int16_t{3});
  set(vars::kPasswortStufe, int16_t{5});
  set(vars::kAufloesung, int16_t{1024});
  for (int16_t i = 1; i <= 5; ++i) {
    const Level& l = kLevels[i - 1];
    set(vars::passwort(i), l.password);
    set(vars::tastatur(i), Variant::boolean(l.keyboard));
    set(vars::schluessel(i, 1), Variant::boolean(l.key1));
    set(vars::schluessel(i, 2), Variant::boolean(l.key2));
    set(vars::schluessel(i, 3), Variant::boolean(l.key3));
  }
}

inline const std::string kProgramIniText = programIni([](int i) { return kLevels[i - 1]; });

// The memory file store, keeping every version written and whether each one was the complete
// contents a save of the table at that moment must write.
class VersionedFiles : public FileStore {
 public:
  explicit VersionedFiles(memory::MemoryFiles& inner) : inner_(inner) {}
  std::unique_ptr<LineReader> openForReading(const std::string& path) override {
    return inner_.openForReading(path);
  }
  void replaceContents(const std::string& path, const std::string& contents) override {
    auto it = inner_.files.find(path);
    const std::string before = it == inner_.files.end() ? std::string() : it->second;
    inner_.replaceContents(path, contents);
    versions[path].push_back(contents);
    befores[path] = before;
    if (path == kProgramIni && expected) complete.push_back(contents == expected(before));
  }
  bool exists(const std::string& path) override { return inner_.exists(path); }

  std::map<std::string, std::vector<std::string>> versions;
  // What each file held before its last write.
  std::map<std::string, std::string> befores;
  // The contents a save must write over what the file held before.
  std::function<std::string(const std::string& before)> expected;
  std::vector<bool> complete;

 private:
  memory::MemoryFiles& inner_;
};

struct Panel {
  Panel()
      : files(mp.files), ctx([this] {
          Platform p = mp.platform();
          p.files = &files;
          return p;
        }()) {
    mp.panel->root = kRoot;
    setStartValues([this](const std::string& n, Variant v) { mp.set(n, std::move(v)); });
    mp.set(vars::kArabisch, int16_t{0});
    mp.set(vars::kHintergrundgrafik, Variant::boolean(false));
    mp.files.files[kDisplayConfig] = kDisplayConfigText;
    mp.files.files[kProgramIni] = kProgramIniText;
    files.expected = [this](const std::string& before) {
      return control ? programIniOf(control->state(), before) : std::string();
    };
    // Every call is named by the whole chain of running procedures, innermost last.
    mp.faults.caller = [this] {
      std::string chain;
      for (const std::string* name : ctx.running) chain += (chain.empty() ? "" : "/") + *name;
      return chain;
    };
  }

  memory::MemoryKey& key(const char* name, int index = design::kNoIndex) {
    return site->key(name, index);
  }
  // The panel's keyboard reaches the control through the key that holds the focus.
  void press(int16_t keyAscii) { key("PseudoTaste").keyPress(keyAscii); }

  memory::MemoryPlatform mp;
  VersionedFiles files;
  Context ctx;
  std::unique_ptr<memory::MemorySite> site;
  std::unique_ptr<Orlenta> control;
  // Touches that need editing permission: each shows the refusal when it is missing.
  int permissionTouches = 0;
};

struct SessionStep {
  const char* name;
  std::function<void(Panel&)> run;
};

inline const std::vector<SessionStep>& sessionSteps() {
  static const std::vector<SessionStep> steps = {
      {"start",
       [](Panel& p) {
         p.site = p.mp.createSite();
         p.control = std::make_unique<Orlenta>(p.ctx, p.site->container());
         p.control->Initialize();
       }},
      {"show",
       [](Panel& p) {
         p.control->Show();
         p.site->surface.repaint();
       }},
      {"resize",
       [](Panel& p) {
         p.site->surface.width = 1000;
         p.control->Resize();
       }},
      {"select level 2",
       [](Panel& p) {
         ++p.permissionTouches;
         p.site->label("PasswortAusgabe", 2).touch();
       }},
      {"type",
       [](Panel& p) {
         for (char c : kTypedCanary) p.press(static_cast<int16_t>(c));
         p.press(8);
         p.press(static_cast<int16_t>(kTypedCanary.back()));
         p.key("PseudoTaste").keyDown(36);
         p.key("PseudoTaste").keyDown(35);
         p.key("Cursor", 0).touch();
         p.key("Cursor", 1).touch();
       }},
      {"finish", [](Panel& p) { p.press(13); }},
      {"toggle two flags",
       [](Panel& p) {
         p.permissionTouches += 2;
         p.key("Tastatur", 1).touch();
         p.key("SchlüsselSchalter2", 3).touch();
       }},
      {"OK", [](Panel& p) { p.site->footer->touch(10); }},
      {"change again",
       [](Panel& p) {
         ++p.permissionTouches;
         p.key("SchlüsselSchalter3", 5).touch();
       }},
      {"ESC", [](Panel& p) { p.site->footer->touch(11); }},
      {"focus",
       [](Panel& p) {
         p.control->Click();
         p.key("PseudoTaste").loseFocus();
       }},
      {"FußzeileFreigabe",
       [](Panel& p) {
         int16_t off = kFalse, on = kTrue;
         p.control->FußzeileFreigabe(off);
         p.control->FußzeileFreigabe(on);
       }},
      {"Rahmen",
       [](Panel& p) {
         Variant x1 = int16_t{0}, y1 = 2235.0f, x2 = 19200.0f;
         int16_t y2 = 13695;
         p.control->Rahmen(x1, y1, x2, y2);
       }},
      {"WerteLesen", [](Panel& p) { p.control->WerteLesen(); }},
      {"KeyClick",
       [](Panel& p) {
         int16_t index = 2, kennung = 1;
         p.control->KeyClick(index, kennung);
       }},
      {"WerteSchreiben", [](Panel& p) { p.control->WerteSchreiben(); }},
      {"terminate", [](Panel& p) { p.control->Terminate(); }},
  };
  return steps;
}

// What one run of the session left behind.
struct SessionResult {
  std::vector<std::string> escaped;  // steps a failure or other exception left
  std::vector<size_t> stepStart;     // index of each step's first platform call
};

// Runs every step; `beforeStep` may arm faults or look at the panel between steps.
inline SessionResult runSession(Panel& p, const std::function<void(size_t)>& beforeStep = nullptr) {
  SessionResult r;
  const auto& steps = sessionSteps();
  for (size_t k = 0; k < steps.size(); ++k) {
    if (beforeStep) beforeStep(k);
    r.stepStart.push_back(p.mp.faults.calls().size());
    try {
      steps[k].run(p);
    } catch (const std::exception& e) {
      r.escaped.push_back(std::string(steps[k].name) + ": " + e.what());
    } catch (...) {
      r.escaped.push_back(steps[k].name);
    }
  }
  return r;
}

}  // namespace orlenta::proof
