#pragma once
// A session script: one step a line, parsed completely before anything runs.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/variant.h"
#include "control/shell/identity.h"

namespace orlenta::script {

// What a dump or an expectation looks at.
enum class Dump {
  Vars,
  Var,
  File,
  Footer,
  Element,
  Input,
  Surface,
  State,
  Reports,
  Messages,
  Keypad,
  Audit,
  Levels,
  Save
};

struct Query {
  Dump what = Dump::Vars;
  std::string name;          // var NAME, file REL, element NAME
  std::optional<int> index;  // element NAME INDEX
};

// The keys `press` knows.
enum class Key { Enter, Escape, Backspace, Delete, Home, End, Left, Right };

// start, show and terminate.
enum class Lifecycle { Start, Show, Terminate };

struct SetStep {
  std::string name;
  Variant value;
};
struct PermitStep {
  bool permitted;
};
struct FailStep {
  std::string operation;               // GetValue, SetValue, ResolvePath, QueryPermission, ...
  std::vector<std::string> arguments;  // none, or the name; footer: the member and the key
};
struct LifecycleStep {
  Lifecycle what;
};
struct ResizeStep {
  float width, height;  // twips
};
struct TouchStep {
  std::string element;       // "surface" for the control's own surface
  std::optional<int> index;  // Fußzeile: the key number
  std::string key;           // keypad: a character (UTF-8) or a key's name
};
struct TypeStep {
  std::u32string text;  // every character is one of the panel's code page, none is NUL
};
struct PressStep {
  Key key;
};
struct CallStep {
  std::string operation;
  identity::MemberId member;  // as the container dispatches it
  std::vector<Variant> arguments;
};
struct DumpStep {
  Query query;
};
struct ExpectStep {
  Query query;
  std::string field;  // a dotted path, array items by position from 0
  nlohmann::json expected;
};
struct ScreenshotStep {
  std::string file;
};
// The host runs its timers and events for that long, as the panel does between touches.
struct WaitStep {
  std::chrono::milliseconds span;
};

using Action =
    std::variant<SetStep, PermitStep, FailStep, LifecycleStep, ResizeStep, TouchStep, TypeStep,
                 PressStep, CallStep, DumpStep, ExpectStep, ScreenshotStep, WaitStep>;

struct Step {
  int line = 0;
  Action action;
};

struct ScriptError {
  int line = 0;
  std::string reason;
};

struct ParsedScript {
  std::vector<Step> steps;
  std::optional<ScriptError> error;  // set when the script is malformed; steps are then empty
};

// Parses a whole script; any bytes are accepted as input.
ParsedScript parseScript(std::string_view text);

// The keyword of a key or a dump ("Enter", "footer"), as scripts write it.
std::string_view keyName(Key key);
std::string_view dumpName(Dump what);

}  // namespace orlenta::script
