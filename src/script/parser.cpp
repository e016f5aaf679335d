/*
 * Turns the text of a script into a list of typed steps, or into one error that names its line.
 * Each line that is neither blank nor a '#' line is parsed by its first word: set and expect work
 * on the raw line, the other steps on its split words. A parser at whatever depth reports a bad
 * line by throwing Malformed, which parseScript catches. Nothing runs here: names, counts, ranges
 * and the order of start and terminate are checked before a driver sees the first step.
 */
#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <utility>

#include "base/cp1252.h"
#include "control/layout/design_layout.h"
#include "model/footer_model.h"
#include "script/script.h"
#include "script/values.h"
#include "script/words.h"

namespace orlenta::script {

namespace {

using Words = std::vector<Word>;

// Read both ways, by name for press and by value in keyName. The first match wins, so a name or a
// key listed twice would hide its later entry.
constexpr std::array<std::pair<std::string_view, Key>, 8> kKeys = {{
    {"Enter", Key::Enter},
    {"Escape", Key::Escape},
    {"Backspace", Key::Backspace},
    {"Delete", Key::Delete},
    {"Home", Key::Home},
    {"End", Key::End},
    {"Left", Key::Left},
    {"Right", Key::Right},
}};

// The size is written out: an entry too many does not compile, but a size raised without its entry
// leaves one with an empty name. parseQuery looks up the script's word here, and dumpName gives
// the word back for messages.
constexpr std::array<std::pair<std::string_view, Dump>, 14> kDumps = {{
    {"vars", Dump::Vars},
    {"var", Dump::Var},
    {"file", Dump::File},
    {"footer", Dump::Footer},
    {"element", Dump::Element},
    {"input", Dump::Input},
    {"surface", Dump::Surface},
    {"state", Dump::State},
    {"reports", Dump::Reports},
    {"messages", Dump::Messages},
    {"keypad", Dump::Keypad},
    {"audit", Dump::Audit},
    {"levels", Dump::Levels},
    {"save", Dump::Save},
}};

// The longest `wait`: an hour, as the longest ScanMs.
constexpr int kLongestWait = 3600000;

// The keypad's keys that are no character, as `touch keypad` names them.
constexpr std::array<std::string_view, 7> kKeypadKeys = {"Enter",   "Escape", "Backspace", "Shift",
                                                         "Symbols", "Left",   "Right"};

constexpr std::array<std::string_view, 5> kFooterMembers = {"enabled", "code", "colour", "picture",
                                                            "readcolour"};

// The elements an operator can touch; the others are no targets on the panel.
constexpr std::array<std::string_view, 7> kTouchable = {
    "PasswortAusgabe",    "Tastatur", "SchlüsselSchalter1", "SchlüsselSchalter2",
    "SchlüsselSchalter3", "Cursor",   "EingabeZeile"};

// The messages in parseTouch and parseFail spell the range out as text and do not follow this
// constant.
constexpr int kFooterKeys = runtime::FooterModel::kKeys;

// Exact, case-sensitive match. The result points into the table, so the table has to outlive it;
// the constexpr tables above do.
template <class Table>
auto lookup(const Table& table, std::string_view name) -> const typename Table::value_type* {
  for (const auto& entry : table)
    if (entry.first == name) return &entry;
  return nullptr;
}

// The counts include the step's own name: "type TEXT" is two words.
void expectCount(const Words& w, size_t least, size_t most, std::string_view usage) {
  if (w.size() < least || w.size() > most) throw Malformed("usage: " + std::string(usage));
}

// A design element's index in a script, or nullopt when the word is absent.
std::optional<int> indexAt(const Words& w, size_t at) {
  if (at >= w.size()) return std::nullopt;
  return parseWhole(w[at], "index");
}

// The first find alone decides; the later ones only choose the message. A name unknown without an
// index and at 0 and 1 is reported as no element at all, otherwise the index is blamed as wrong or
// absent.
void checkElement(const std::string& name, std::optional<int> index) {
  if (design::find(name, index.value_or(design::kNoIndex)) != nullptr) return;
  if (design::find(name) == nullptr && design::find(name, 0) == nullptr &&
      design::find(name, 1) == nullptr)
    throw Malformed("no element named " + shown(name));
  throw Malformed(index ? "no element " + shown(name) + " " + std::to_string(*index)
                        : "element " + shown(name) + " needs an index");
}

// Reads the words from `from` up to, but not including, `to`; `step` only words the messages. dump
// passes all its words, expect stops before its field.
Query parseQuery(const Words& w, size_t from, size_t to, std::string_view step) {
  if (from >= to) throw Malformed(std::string(step) + " needs what to look at");
  const auto* dump = lookup(kDumps, w[from].text);
  // A quoted word is refused even when its text is the name of a dump.
  if (w[from].quoted || dump == nullptr)
    throw Malformed("nothing to " + std::string(step) + " named " + shown(w[from].text));
  Query q{dump->second, {}, std::nullopt};
  // The dump's own name is not counted. In "expect element Tastatur 1 F = 2" the field F is word
  // 4, so from is 1, to is 4 and args is 2. The check above keeps the subtraction from wrapping.
  const size_t args = to - from - 1;
  const std::string usage = std::string(step) + " " + w[from].text;
  switch (q.what) {
    case Dump::Var:
    case Dump::File:
      if (args != 1) throw Malformed(usage + " needs one name");
      q.name = w[from + 1].text;
      break;
    case Dump::Element:
      if (args < 1 || args > 2) throw Malformed(usage + " needs NAME [INDEX]");
      q.name = w[from + 1].text;
      if (args == 2) q.index = parseWhole(w[from + 2], "index");
      checkElement(q.name, q.index);
      break;
    default:
      if (args != 0) throw Malformed(usage + " takes no arguments");
      break;
  }
  return q;
}

// A character in quotes, one of the panel's code page, or a key by its name.
Action parseTouchKeypad(const Words& w) {
  expectCount(w, 3, 3, "touch keypad KEY (a character in quotes, or Enter, Escape, ...)");
  TouchStep t{"keypad", std::nullopt, w[2].text};
  if (w[2].quoted) {
    // The length is taken after conversion, where each character is one byte: "ä" is two bytes in
    // UTF-8 but one here. The step keeps the UTF-8 text.
    const auto code = runtime::isValidUtf8(t.key) ? runtime::utf8ToCp1252(t.key) : std::nullopt;
    if (!code || code->size() != 1 || code->front() == '\0')
      throw Malformed("touch keypad: " + shown(t.key) + " is not one character of the code page");
    return t;
  }
  // Quoting tells the two kinds apart: a bare a is no key name, and a quoted "Enter" is five
  // characters, so both are refused.
  if (std::find(kKeypadKeys.begin(), kKeypadKeys.end(), t.key) == kKeypadKeys.end())
    throw Malformed("touch keypad: no key named " + shown(t.key) + " (quote a character)");
  return t;
}

Action parseTouch(const Words& w) {
  // Only the bare word means the on-screen keypad. A quoted one goes on to the element checks and
  // fails there, so a step whose element is "keypad" always carries a checked key, which the
  // runner relies on.
  if (w.size() >= 2 && w[1].text == "keypad" && !w[1].quoted) return parseTouchKeypad(w);
  expectCount(w, 2, 3, "touch ELEMENT [INDEX]");
  TouchStep t{w[1].text, indexAt(w, 2), {}};
  if (t.element == "surface" || t.element == "EingabeZeile") {
    if (t.index) throw Malformed(t.element + " takes no index");
    return t;
  }
  if (t.element == "Fußzeile") {
    // The index is required. The range also lets the in-memory driver narrow the number to 16 bits
    // without loss.
    if (!t.index || *t.index < 1 || *t.index > kFooterKeys)
      throw Malformed("Fußzeile needs a key number from 1 to 11");
    return t;
  }
  bool touchable = false;
  for (std::string_view name : kTouchable) touchable = touchable || name == t.element;
  if (!touchable) throw Malformed(shown(t.element) + " cannot be touched");
  checkElement(t.element, t.index);
  return t;
}

// The panel's keyboard types characters of its code page, Windows-1252.
Action parseType(const Words& w) {
  expectCount(w, 2, 2, "type TEXT (quote a text with blanks)");
  if (!runtime::isValidUtf8(w[1].text)) throw Malformed("type: the text is not UTF-8");
  const auto codes = runtime::utf8ToCp1252(w[1].text);
  if (!codes || codes->find('\0') != std::string::npos)
    throw Malformed("type: a character that the panel's keyboard cannot type");
  TypeStep t;
  // Each byte becomes one character again, so the driver can send the text as one key event a
  // character.
  for (char code : *codes) t.text += runtime::cp1252Character(static_cast<unsigned char>(code));
  return t;
}

// The operation decides how many arguments are allowed; they are gathered first, and a throw
// discards them.
Action parseFail(const Words& w) {
  if (w.size() < 2) throw Malformed("usage: fail OPERATION [ARGUMENT]");
  FailStep f{w[1].text, {}};
  for (size_t i = 2; i < w.size(); ++i) f.arguments.push_back(w[i].text);
  const std::string& op = f.operation;
  if (op == "GetValue" || op == "SetValue" || op == "ResolvePath" || op == "picture" ||
      op == "write") {
    expectCount(w, 2, 3, "fail " + op + " [NAME]");
  } else if (op == "QueryPermission") {
    expectCount(w, 2, 2, "fail QueryPermission");
  } else if (op == "footer") {
    // At least three words, so arguments[0] exists below. In "fail footer code 3" the key is
    // checked as a number but handed on as the text "3".
    expectCount(w, 3, 4, "fail footer MEMBER [KEY]");
    bool member = false;
    for (std::string_view m : kFooterMembers) member = member || m == f.arguments[0];
    if (!member) throw Malformed("no footer member " + shown(f.arguments[0]));
    if (w.size() == 4) {
      const int key = parseWhole(w[3], "key");
      if (key < 1 || key > kFooterKeys) throw Malformed("footer keys are numbered 1 to 11");
    }
  } else {
    throw Malformed("no platform operation " + shown(op) + " to fail");
  }
  return f;
}

Action parseCall(const Words& w) {
  if (w.size() < 2) throw Malformed("usage: call OPERATION [VALUE...]");
  const identity::Member* op = identity::findMember(w[1].text);
  if (op == nullptr) throw Malformed("no public operation " + shown(w[1].text));
  // The count must match exactly. The size check above keeps the unsigned subtraction from
  // wrapping.
  if (w.size() - 2 != op->arguments)
    throw Malformed(w[1].text + " takes " + std::to_string(op->arguments) + " values");
  // The member's id is stored with the name, so that the runner can call it without a second
  // lookup.
  CallStep c{w[1].text, op->id, {}};
  for (size_t i = 2; i < w.size(); ++i) c.arguments.push_back(parseValue(w[i]));
  return c;
}

float parseTwips(const Word& word) {
  const double v = parseNumber(word, "size");
  // Checked before the cast, since converting a double beyond the range of float is undefined. The
  // limit holds for both signs.
  if (std::fabs(v) > FLT_MAX) throw Malformed("size out of range: " + shown(word.text));
  return static_cast<float>(v);
}

// set NAME = VALUE: the name is everything between "set " and the first " = ".
Action parseSet(std::string_view rest) {
  // The first " = " splits, so a name may hold blanks, and a quoted value may hold " = " itself:
  // set a b = "x = y" names the variable a b.
  const size_t equals = rest.find(" = ");
  if (equals == std::string_view::npos) throw Malformed("usage: set NAME = VALUE");
  const std::string name(rest.substr(0, equals));
  if (name.empty()) throw Malformed("set needs a variable name");
  const Words value = splitWords(rest.substr(equals + 3));
  if (value.size() != 1) throw Malformed("set needs exactly one value after \" = \"");
  return SetStep{name, parseValue(value[0])};
}

// The JSON parser builds its values without recursion, but comparing and printing them
// recurses: a bounded depth keeps any script from exhausting the stack.
void checkNesting(std::string_view json) {
  // 64 levels pass, the 65th opening bracket throws. Unbalanced brackets are not judged here; the
  // JSON parser that runs next rejects them.
  constexpr int kDeepest = 64;
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and brackets inside it stay uncounted.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if ((c == '[' || c == '{') && ++depth > kDeepest) {
      throw Malformed("JSON value nested too deeply");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

// expect WHAT [...] FIELD = JSON: the JSON is the rest of the line as it stands.
Action parseExpect(std::string_view line) {
  // The split has to end at a bare "=", whose end offset marks where the JSON begins in the raw
  // line.
  const Words w = splitWords(line, true);
  if (w.empty() || w.back().quoted || w.back().text != "=")
    throw Malformed("usage: expect WHAT [...] FIELD = JSON");
  // The field is the word before "=". The shortest form, "expect vars F = 1", has four words up to
  // "=", which gives 2; "expect =" gives 0 and is refused.
  const size_t field = w.size() - 2;
  if (field < 2) throw Malformed("expect needs what to look at and a field");
  ExpectStep e{parseQuery(w, 1, field, "expect"), w[field].text, {}};
  if (e.field.empty()) throw Malformed("expect needs a field");
  std::string_view json = line.substr(w.back().end);
  while (!json.empty() && isBlank(json.front())) json.remove_prefix(1);
  while (!json.empty() && isBlank(json.back())) json.remove_suffix(1);
  if (json.empty()) throw Malformed("expect needs a JSON value after \"=\"");
  // Has to come before the parse, so that no deeply nested value is ever built or compared.
  checkNesting(json);
  // With exceptions off, bad JSON comes back as a discarded value instead of a throw that
  // parseScript would not catch.
  e.expected = nlohmann::json::parse(json, nullptr, false);
  if (e.expected.is_discarded()) throw Malformed("not a JSON value: " + shown(json));
  return e;
}

// Needs at least one word; parseScript skips blank lines before they get here.
Action parseWords(const Words& w) {
  const std::string& step = w[0].text;
  if (w[0].quoted) throw Malformed("a step begins with its name, not a quoted word");
  if (step == "start" || step == "show" || step == "terminate") {
    expectCount(w, 1, 1, step + " takes no arguments");
    return LifecycleStep{step == "start"  ? Lifecycle::Start
                         : step == "show" ? Lifecycle::Show
                                          : Lifecycle::Terminate};
  }
  if (step == "permit") {
    if (w.size() != 2 || (w[1].text != "yes" && w[1].text != "no"))
      throw Malformed("usage: permit yes | permit no");
    return PermitStep{w[1].text == "yes"};
  }
  if (step == "fail") return parseFail(w);
  if (step == "resize") {
    expectCount(w, 3, 3, "resize WIDTH HEIGHT");
    return ResizeStep{parseTwips(w[1]), parseTwips(w[2])};
  }
  if (step == "touch") return parseTouch(w);
  if (step == "type") return parseType(w);
  if (step == "press") {
    expectCount(w, 2, 2, "press KEY");
    const auto* key = lookup(kKeys, w[1].text);
    if (key == nullptr) throw Malformed("no key named " + shown(w[1].text));
    return PressStep{key->second};
  }
  if (step == "call") return parseCall(w);
  if (step == "dump") return DumpStep{parseQuery(w, 1, w.size(), "dump")};
  if (step == "wait") {
    expectCount(w, 2, 2, "wait MS");
    const int ms = parseWhole(w[1], "wait");
    if (ms < 0 || ms > kLongestWait)
      throw Malformed("wait takes 0 to " + std::to_string(kLongestWait) + " milliseconds");
    return WaitStep{std::chrono::milliseconds(ms)};
  }
  if (step == "screenshot") {
    expectCount(w, 2, 2, "screenshot FILE");
    return ScreenshotStep{w[1].text};
  }
  // Reached when no space follows set, as when it stands alone; the usage helps more than "unknown
  // step".
  if (step == "set") throw Malformed("usage: set NAME = VALUE");
  throw Malformed("unknown step " + shown(step));
}

// Expects a line without leading blanks. set is taken from the raw text because its name may hold
// blanks that splitting would lose.
Action parseLine(std::string_view line) {
  if (line.starts_with("set ")) return parseSet(line.substr(4));
  // expect is split on its own: its JSON may hold anything.
  if (line.starts_with("expect") && (line.size() == 6 || isBlank(line[6])))
    return parseExpect(line);
  return parseWords(splitWords(line));
}

// Steps that reach the control or its elements, which the in-memory driver uses without asking
// whether they exist. Dumps such as vars or reports can be read before start. A new step or dump
// counts as needing no control until it is listed here.
bool needsControl(const Action& action) {
  if (const auto* l = std::get_if<LifecycleStep>(&action)) return l->what != Lifecycle::Start;
  if (std::holds_alternative<ResizeStep>(action) || std::holds_alternative<TouchStep>(action) ||
      std::holds_alternative<TypeStep>(action) || std::holds_alternative<PressStep>(action) ||
      std::holds_alternative<CallStep>(action) || std::holds_alternative<ScreenshotStep>(action))
    return true;
  const Query* q = nullptr;
  if (const auto* d = std::get_if<DumpStep>(&action)) q = &d->query;
  if (const auto* e = std::get_if<ExpectStep>(&action)) q = &e->query;
  if (q == nullptr) return false;
  switch (q->what) {
    case Dump::Footer:
    case Dump::Element:
    case Dump::Input:
    case Dump::Surface:
    case Dump::State:
    case Dump::Keypad:
      return true;
    default:
      return false;
  }
}

// The container creates the control before anything else reaches it, and only once at a time.
void checkOrder(const Action& action, bool& started) {
  // `started` follows the script as it will run, which is possible because steps run once each, in
  // the order of the text.
  if (const auto* l = std::get_if<LifecycleStep>(&action)) {
    if (l->what == Lifecycle::Start) {
      if (started) throw Malformed("start: the control is already started");
      started = true;
      return;
    }
  }
  // Tested before the flag is cleared, so terminate itself still needs a started control. After it
  // a touch is refused, while another start is allowed.
  if (needsControl(action) && !started) throw Malformed("the control is not started here");
  if (const auto* l = std::get_if<LifecycleStep>(&action); l && l->what == Lifecycle::Terminate)
    started = false;
}

}  // namespace

// An empty view for a key that is not in the table.
std::string_view keyName(Key key) {
  for (const auto& [name, k] : kKeys)
    if (k == key) return name;
  return {};
}

// The runner uses this to write a query back in the message of a failed expectation.
std::string_view dumpName(Dump what) {
  for (const auto& [name, d] : kDumps)
    if (d == what) return name;
  return {};
}

// All or nothing: the first bad line ends the parse, and the result then holds the error and no
// steps.
ParsedScript parseScript(std::string_view text) {
  ParsedScript script;
  bool started = false;
  int number = 0;
  // Editors on Windows like to begin a UTF-8 file with a byte order mark.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty()) {
    // Counted before blank and '#' lines are skipped, so the number is the one an editor shows.
    ++number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line break is taken whole. A break at the very end adds no further
    // line, since the rest is then empty.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Lines may end in CR LF. The CR has to go before the test for an empty line, and must not end
    // up in a value.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    try {
      Step step{number, parseLine(line)};
      // Checked before the step is added, with the flag carried from line to line.
      checkOrder(step.action, started);
      script.steps.push_back(std::move(step));
    } catch (const Malformed& m) {
      // Drops the steps parsed so far, so that a script with a mistake near its end does not run
      // halfway.
      script.steps.clear();
      script.error = ScriptError{number, m.what()};
      return script;
    }
  }
  return script;
}

}  // namespace orlenta::script
