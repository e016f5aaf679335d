#pragma once
// What a driver tells about the panel for each kind of dump: plain data, turned into JSON in
// one place (dump_json.h), so that every driver prints exactly the same dumps.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/variant.h"
#include "control/instance/instance.h"
#include "control/support/context.h"

namespace orlenta::script {

// A variable that lives in the machine's controller: dumped with its value there, or why the
// controller did not give it.
struct InController {
  std::optional<std::string> unread;
};

struct VarsInspection {
  std::vector<std::pair<std::string, Variant>> vars;  // any order; dumped sorted by name
  std::map<std::string, InController> controller;     // those of `vars` in the controller
};

struct VarInspection {
  std::string name;
  std::optional<Variant> value;  // nullopt: not in the store
  std::optional<InController> controller;
};

struct FileInspection {
  std::string name;  // as the script gave it
  bool exists = false;
  std::string bytes;
};

struct FooterKeyInspection {
  int key = 0;
  bool enabled = false;
  int32_t code = 0;
  int32_t colour = 0;
  std::string picture;  // the file name the control gave the key
};

struct FooterInspection {
  std::vector<FooterKeyInspection> keys;  // 1 to 11
};

struct ElementInspection {
  std::string name;
  std::optional<int> index;
  bool line = false;
  // Left, Top, Width, Height in twips; for lines X1, Y1, X2, Y2.
  std::array<Variant, 4> geometry;
  bool enabled = true;
  bool visible = true;
  // Each only where the element has it.
  std::optional<std::string> caption;
  std::optional<std::string> text;  // a language-text key
  // The picture shown, below the panel folder with "/" separators; nullopt inside: none.
  std::optional<std::optional<std::string>> picture;
  std::optional<Variant> fontSize;
  std::optional<std::string> fontClass;
  std::optional<Variant> alignment;
};

// The input line's state; it never tells its text.
struct InputInspection {
  bool visible = false;
  size_t length = 0;
  std::string prompt;  // what the line asks for, as shown (UTF-8); empty for nothing
};

// The on-screen keypad: whether the panel has one, whether it stands, for which level, its
// layout, its title and the texts of every key on every page (model/keypad_model.h).
struct KeypadInspection {
  bool present = false;
  bool shown = false;
  int level = 0;
  std::string layout = "full";
  std::string title;
  size_t page = 0;
  bool shift = false;
  std::vector<std::string> keys;
};

struct FigureInspection {
  bool rectangle = false;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t colour = 0;
};

struct SurfaceInspection {
  float width = 0, height = 0;
  std::optional<std::string> picture;     // below the panel folder, as for elements
  std::vector<FigureInspection> figures;  // in the order drawn
};

// The instance state without the passwords, and the process-wide resolution values.
struct StateInspection {
  StateInspection(const InstanceState& s, const ResolutionValues& values)
      : state(s), resolution(values) {
    // Passwords never reach a dump, not even a copy that is not printed.
    state.Passwort.fill(std::string());
  }
  InstanceState state;
  ResolutionValues resolution;
};

struct ReportInspection {
  double number = 0;
  std::string description, source, text;
  bool created = false;
};

struct ReportsInspection {
  std::vector<ReportInspection> reports;
  int closed = 0;  // CloseMe calls
};

struct MessagesInspection {
  std::vector<std::string> messages;
};

// The change audit of the folder, every file in order, without the time stamps, which no
// script can know.
struct AuditRecordInspection {
  std::string machine, level, variable;
  bool password = false;
  std::string old, value;
  bool overwrote = false;
  std::optional<std::string> operatorName;
};
struct AuditInspection {
  std::vector<AuditRecordInspection> records;
  size_t unreadable = 0;  // lines that cannot be read
};

// Where the panel's latest save stands ("committed", ...: saveStepName), nullopt before the
// first, and whether one is yet to be committed or to fail.
struct SaveInspection {
  std::optional<std::string> step;
  bool saving = false;
};

// What the controller's image means for the five levels, as the session marks them for the
// headings ("none", "unread", "moved"), and what the header says of the controller.
struct LevelsInspection {
  std::array<std::string, 5> marks;  // levels 1 to 5
  bool reading = false;
  bool offline = false;
};

}  // namespace orlenta::script
