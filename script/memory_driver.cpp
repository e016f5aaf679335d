/*
 * Runs the control against an in-memory platform, so that a script can drive it and look at the
 * result. loadPanel() copies a folder into memory, and start() creates the site and the control on
 * it. Touches, typed text and keys then go to the site's elements, whose handlers lead into the
 * control. The inspection methods copy what the site, the platform and the control hold at that
 * moment. Those that use the site or the control need start() first and no terminate() since.
 */
#include "script/memory_driver.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "layout/design_layout.h"
#include "runtime/appearance.h"
#include "runtime/cp1252.h"

namespace orlenta::script {

namespace {

// Folds A to Z and leaves other bytes alone, so the bytes of an umlaut in UTF-8 stay intact but
// "Ü" and "ü" do not match.
std::string lowered(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; });
  return s;
}

}  // namespace

// Panel folders come from Windows, where names are matched in any letter case: the control
// asks for "standard\empty_...", the folder is called Standard.
class MemoryDriver::PanelPictures : public PictureLoader {
 public:
  explicit PanelPictures(memory::MemoryPlatform& mp) : mp_(mp) {}
  PicturePtr load(const std::string& fullPath) override {
    const std::string wanted = lowered(fullPath);
    const bool present = std::any_of(mp_.files.files.begin(), mp_.files.files.end(),
                                     [&](const auto& f) { return lowered(f.first) == wanted; });
    // A path that no loaded file matches is entered as missing before the memory loader is asked
    // for it.
    if (!present) mp_.pictures.missing.insert(fullPath);
    return mp_.pictures.load(fullPath);
  }

 private:
  memory::MemoryPlatform& mp_;
};

MemoryDriver::MemoryDriver()
    : pictures_(std::make_unique<PanelPictures>(mp_)), ctx_([this] {
        Platform p = mp_.platform();
        // The context gets the platform's services with this picture loader in place of the
        // platform's own, so pictures_ must be built before ctx_.
        p.pictures = pictures_.get();
        return p;
      }()) {}

// Defined here because PanelPictures is a complete type in this file, which deleting the loader
// needs.
MemoryDriver::~MemoryDriver() = default;

// Returns nullopt on success, otherwise the reason as text. Files read before a failure stay in
// memory.
std::optional<std::string> MemoryDriver::loadPanel(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return "not a folder: " + folder.string();
  fs::recursive_directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty file sets the fail bit of bytes, not of in, so it is loaded with empty contents.
    if (!in) return "cannot read " + it->path().string();
    // The key is the panel root plus the relative path with forward slashes, the same form that
    // resolve() builds.
    const std::string rel = it->path().lexically_relative(folder).generic_string();
    mp_.files.files[mp_.panel->root + "/" + rel] = bytes.str();
  }
  // A failed increment also ends the loop, so the error has to be told apart from a finished walk
  // here.
  if (ec) return "cannot read the folder " + folder.string() + ": " + ec.message();
  return std::nullopt;
}

// "Parameter\Program.ini" becomes the root plus "/Parameter/Program.ini"; the letter case is kept.
std::string MemoryDriver::resolve(const std::string& name) const {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return mp_.panel->root + "/" + path;
}

// Shown with the letter case of the file in the folder, as the panel's path resolution finds it.
std::optional<std::string> MemoryDriver::shownPicture(const std::string& path) const {
  if (path.empty()) return std::nullopt;
  std::string actual = path;
  const std::string wanted = lowered(path);
  // If several names differ in case alone, the last one in the map's order is shown.
  for (const auto& [name, bytes] : mp_.files.files)
    if (lowered(name) == wanted) actual = name;
  const std::string prefix = mp_.panel->root + "/";
  // A path outside the panel root is shown in full.
  return actual.starts_with(prefix) ? actual.substr(prefix.size()) : actual;
}

void MemoryDriver::set(const std::string& variable, const Variant& value) {
  mp_.set(variable, value);
}

void MemoryDriver::permit(bool permitted) {
  mp_.panel->permission = permitted;
}

void MemoryDriver::fail(const std::string& operation, const std::vector<std::string>& args) {
  // resolve() goes along so that a fault on a file can be armed under the full path that the
  // platform uses.
  armFault(mp_.faults, operation, args, [this](const std::string& file) { return resolve(file); });
}

void MemoryDriver::start() {
  // The site comes first because the control is built on its container and binds its handlers to
  // the elements there.
  site_ = mp_.createSite();
  control_ = std::make_unique<Orlenta>(ctx_, site_->container());
  control_->Initialize();
}

// The container repaints after showing and resizing: what was not drawn persistently goes.
void MemoryDriver::show() {
  control_->Show();
  site_->surface.repaint();
}

void MemoryDriver::resize(float width, float height) {
  // The surface has its new size before the control is told of it.
  site_->surface.width = width;
  site_->surface.height = height;
  control_->Resize();
  site_->surface.repaint();
}

void MemoryDriver::terminate() {
  control_->Terminate();
  // The control must go before the site, since its destructor puts empty handlers into the site's
  // elements.
  control_.reset();
  site_.reset();
}

// The operation may write to the arguments: a by-reference entry is replaced when its value
// changed.
void MemoryDriver::call(identity::MemberId operation, std::vector<Variant>& arguments) {
  control_->invoke(operation, arguments);
}

void MemoryDriver::touch(const std::string& element, std::optional<int> index) {
  const int i = index.value_or(design::kNoIndex);
  if (element == "surface") {
    control_->Click();
  } else if (element == "EingabeZeile") {
    site_->input->touch();
  } else if (element == "Fußzeile") {
    // A touch on a disabled or hidden footer is dropped here. The index is the number of the
    // footer key.
    if (site_->footer->enabled() && site_->footer->visible())
      site_->footer->touch(static_cast<int16_t>(i));
  } else if (element == "PasswortAusgabe") {
    site_->label(element, i).touch();
  } else {
    site_->key(element, i).touch();
  }
}

// An id such as "Tastatur(3)" splits into the name and index 3, where stoi stops at the closing
// bracket. An id without a bracket is a key without an index. Null means that nothing has the
// focus.
memory::MemoryKey* MemoryDriver::focusedKey() {
  const std::string& id = site_->focused;
  if (id.empty()) return nullptr;
  const size_t open = id.find('(');
  if (open == std::string::npos) return &site_->key(id);
  return &site_->key(id.substr(0, open), std::stoi(id.substr(open + 1)));
}

void MemoryDriver::type(const std::u32string& text) {
  for (char32_t c : text) {
    const auto code = runtime::cp1252Code(c);
    // The focus is looked up again for each character, because a key press can move it. Characters
    // that have no code in cp1252 are skipped.
    if (auto* key = focusedKey(); key != nullptr && code) key->keyPress(*code);
  }
}

namespace {

// The KeyDown code of a key and its KeyPress character (0: none), as the panel's keyboard
// gives them.
struct KeyCodes {
  int16_t keyCode, keyAscii;
};

KeyCodes codesOf(Key k) {
  namespace vk = runtime::vk;
  switch (k) {
    case Key::Enter:
      return {vk::kReturn, 13};
    case Key::Escape:
      return {vk::kEscape, 27};
    case Key::Backspace:
      return {vk::kBack, 8};
    case Key::Delete:
      return {vk::kDelete, 0};
    case Key::Home:
      return {vk::kHome, 0};
    case Key::End:
      return {vk::kEnd, 0};
    case Key::Left:
      return {vk::kLeft, 0};
    case Key::Right:
      return {vk::kRight, 0};
  }
  // Reached by a value outside the enumeration; 0 as the character means that no KeyPress follows.
  return {0, 0};
}

}  // namespace

// The key goes to the focused key; a key the screen's design binds to a runtime key (the
// cursor keys) also actuates that one.
void MemoryDriver::press(Key k) {
  const KeyCodes c = codesOf(k);
  if (auto* key = focusedKey()) key->keyDown(c.keyCode);
  // The focus is read again because the KeyDown handler may have moved it. Delete and the cursor
  // keys have no character, so they stop at KeyDown.
  if (c.keyAscii != 0)
    if (auto* key = focusedKey()) key->keyPress(c.keyAscii);
  // The bound key is touched whatever has the focus, even when nothing has.
  for (const runtime::KeyBinding& b : runtime::kKeyBindings)
    if (b.keyCode == c.keyCode) site_->key(std::string(b.element), b.index).touch();
}

std::optional<std::string> MemoryDriver::screenshot(const std::string&) {
  // A text is a failure here, as with loadPanel(), so a script that asks for a picture is told why
  // there is none.
  return "the in-memory platform has no screen to capture";
}

VarsInspection MemoryDriver::vars() {
  VarsInspection in;
  for (const auto& [name, value] : mp_.variables->values) in.vars.emplace_back(name, value);
  return in;
}

// A variable that was never set gives nullopt, which keeps it apart from one set to Empty.
VarInspection MemoryDriver::var(const std::string& name) {
  const auto& values = mp_.variables->values;
  auto it = values.find(name);
  return {name, it == values.end() ? std::nullopt : std::optional<Variant>(it->second)};
}

FileInspection MemoryDriver::file(const std::string& name) {
  const auto& files = mp_.files.files;
  auto it = files.find(resolve(name));
  // The flag tells a missing file from an empty one, as both have empty contents.
  if (it == files.end()) return {name, false, {}};
  return {name, true, it->second};
}

FooterInspection MemoryDriver::footer() {
  FooterInspection in;
  // Slot 0 of the array is unused, so the count starts at 1.
  for (int k = 1; k <= 11; ++k) {
    const auto& key = site_->footer->keys[static_cast<size_t>(k)];
    in.keys.push_back({k, key.enabled, key.code, key.colour, key.picture});
  }
  return in;
}

ElementInspection MemoryDriver::element(const std::string& name, std::optional<int> index) {
  const int i = index.value_or(design::kNoIndex);
  // Null when the design has no such element; it is then treated as neither a line nor a runtime
  // text.
  const design::Element* d = design::find(name, i);
  memory::MemoryElement& e = site_->element(name, i);
  ElementInspection in;
  in.name = name;
  in.index = index;
  in.line = d != nullptr && d->kind == design::Kind::Line;
  // A line has other geometry members than the rest, so in.line must be set before they are
  // chosen.
  const auto& members = geometryMembers(in.line);
  for (size_t m = 0; m < members.size(); ++m) in.geometry[m] = e.property(members[m]);
  in.enabled = e.enabled();
  in.visible = e.visible();
  // An Empty property leaves its field unset, so the dump can tell it from an empty text.
  if (const Variant v = e.property("Caption"); !v.isEmpty()) in.caption = dumpedText(v);
  if (const Variant v = e.property("Text"); !v.isEmpty()) in.text = dumpedText(v);
  if (const auto* key = dynamic_cast<memory::MemoryKey*>(&e))
    in.picture = shownPicture(key->picture);
  if (const auto* image = dynamic_cast<memory::MemoryImage*>(&e))
    in.picture = shownPicture(image->picture);
  if (const auto* font = e.font()) {
    auto it = font->properties.find("Size");
    if (it != font->properties.end()) in.fontSize = it->second;
  }
  if (d != nullptr && d->kind == design::Kind::RuntimeText)
    in.fontClass = dumpedText(e.property("FontClass"));
  if (const Variant v = e.property("Alignment"); !v.isEmpty()) in.alignment = v;
  return in;
}

InputInspection MemoryDriver::input() {
  return {site_->input->shown(), site_->input->model.length()};
}

SurfaceInspection MemoryDriver::surface() {
  const memory::MemorySurface& s = site_->surface;
  SurfaceInspection in{s.width, s.height, shownPicture(s.picture), {}};
  for (const auto& f : s.figures)
    in.figures.push_back({f.rectangle, f.x1, f.y1, f.x2, f.y2, f.colour});
  return in;
}

StateInspection MemoryDriver::state() {
  // The constructor of StateInspection blanks the passwords in what it holds.
  return StateInspection(control_->state(), ctx_.resolution);
}

ReportsInspection MemoryDriver::reports() {
  ReportsInspection in;
  for (const auto& r : mp_.objects.reports)
    in.reports.push_back({r.number, r.description, r.source, r.text, r.created});
  in.closed = mp_.objects.closed;
  return in;
}

MessagesInspection MemoryDriver::messages() {
  return {mp_.messages.shown};
}

}  // namespace orlenta::script
