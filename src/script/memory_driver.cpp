#include "script/memory_driver.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "base/cp1252.h"
#include "control/layout/design_layout.h"
#include "model/appearance.h"
#include "runtime/files/language_texts.h"
#include "runtime/files/panel_folder.h"
#include "script/host_dumps.h"

namespace orlenta::script {

namespace {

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
    if (!present) mp_.pictures.missing.insert(fullPath);
    return mp_.pictures.load(fullPath);
  }

 private:
  memory::MemoryPlatform& mp_;
};

MemoryDriver::MemoryDriver()
    : pictures_(std::make_unique<PanelPictures>(mp_)), ctx_([this] {
        Platform p = mp_.platform();
        p.pictures = pictures_.get();
        p.files = &files_;
        return p;
      }()) {}

MemoryDriver::~MemoryDriver() = default;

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
    if (!in) return "cannot read " + it->path().string();
    const std::string rel = it->path().lexically_relative(folder).generic_string();
    mp_.files.files[mp_.panel->root + "/" + rel] = bytes.str();
  }
  if (ec) return "cannot read the folder " + folder.string() + ": " + ec.message();
  return std::nullopt;
}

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
  for (const auto& [name, bytes] : mp_.files.files)
    if (lowered(name) == wanted) actual = name;
  const std::string prefix = mp_.panel->root + "/";
  return actual.starts_with(prefix) ? actual.substr(prefix.size()) : actual;
}

void MemoryDriver::set(const std::string& variable, const Variant& value) {
  mp_.set(variable, value);
}

void MemoryDriver::permit(bool permitted) {
  mp_.panel->permission = permitted;
}

void MemoryDriver::fail(const std::string& operation, const std::vector<std::string>& args) {
  armFault(mp_.faults, operation, args, [this](const std::string& file) { return resolve(file); });
}

// A control started again gets the same site back, as the container created it.
void MemoryDriver::start() {
  if (site_)
    site_->reset();
  else
    site_ = mp_.createSite();
  control_ = std::make_unique<Orlenta>(ctx_, site_->container());
  control_->Initialize();
  afterEvent();
}

// The container repaints after showing and resizing: what was not drawn persistently goes.
void MemoryDriver::show() {
  control_->Show();
  site_->surface.repaint();
  afterEvent();
}

void MemoryDriver::resize(float width, float height) {
  site_->surface.width = width;
  site_->surface.height = height;
  control_->Resize();
  site_->surface.repaint();
  afterEvent();
}

void MemoryDriver::terminate() {
  control_->Terminate();
  control_.reset();
  afterEvent();
}

void MemoryDriver::call(identity::MemberId operation, std::vector<Variant>& arguments) {
  control_->invoke(operation, arguments);
  afterEvent();
}

void MemoryDriver::touch(const std::string& element, std::optional<int> index) {
  const int i = index.value_or(design::kNoIndex);
  if (element == "surface") {
    control_->Click();
  } else if (element == "EingabeZeile") {
    site_->input->touch();
  } else if (element == "Fußzeile") {
    if (site_->footer->enabled() && site_->footer->visible())
      site_->footer->touch(static_cast<int16_t>(i));
  } else if (element == "PasswortAusgabe") {
    site_->label(element, i).touch();
  } else {
    site_->key(element, i).touch();
  }
  afterEvent();
}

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
    if (auto* key = focusedKey(); key != nullptr && code) key->keyPress(*code);
  }
  afterEvent();
}

// The key goes to the focused key; a key the screen's design binds to a runtime key (the
// cursor keys) also actuates that one.
void MemoryDriver::press(Key k) {
  const KeyCodes c = codesOf(k);
  if (auto* key = focusedKey()) key->keyDown(c.keyCode);
  if (c.keyAscii != 0)
    if (auto* key = focusedKey()) key->keyPress(c.keyAscii);
  for (const runtime::KeyBinding& b : runtime::kKeyBindings)
    if (b.keyCode == c.keyCode) site_->key(std::string(b.element), b.index).touch();
  afterEvent();
}

void MemoryDriver::afterEvent() {
  if (!files_.takeFailure()) return;
  runtime::tellNotSaved(mp_.messages, notSavedText());
}

// The failed-save text of the loaded folder's language file, as the Qt host reads it; none
// gives the built-in text.
std::optional<std::string> MemoryDriver::notSavedText() {
  const auto& values = mp_.variables->values;
  const auto it = values.find(runtime::hostvars::kSprache);
  const std::string code = runtime::languageCode(it == values.end() ? nullptr : &it->second);
  try {
    return runtime::LanguageTexts::read(mp_.files, resolve(runtime::languageFile(code)))
        .text(runtime::kNotSavedText);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> MemoryDriver::screenshot(const std::string&) {
  return "the in-memory platform has no screen to capture";
}

VarsInspection MemoryDriver::vars() {
  VarsInspection in;
  for (const auto& [name, value] : mp_.variables->values) in.vars.emplace_back(name, value);
  return in;
}

VarInspection MemoryDriver::var(const std::string& name) {
  const auto& values = mp_.variables->values;
  auto it = values.find(name);
  return {name, it == values.end() ? std::nullopt : std::optional<Variant>(it->second), {}};
}

FileInspection MemoryDriver::file(const std::string& name) {
  const auto& files = mp_.files.files;
  auto it = files.find(resolve(name));
  if (it == files.end()) return {name, false, {}};
  return {name, true, it->second};
}

FooterInspection MemoryDriver::footer() {
  return inspectFooter(*site_->footer);
}

ElementInspection MemoryDriver::element(const std::string& name, std::optional<int> index) {
  return inspectElement(site_->element(name, index.value_or(design::kNoIndex)), index,
                        [this](const std::string& path) { return shownPicture(path); });
}

InputInspection MemoryDriver::input() {
  return {site_->input->shown(), site_->input->model.length()};
}

SurfaceInspection MemoryDriver::surface() {
  const memory::MemorySurface& s = site_->surface;
  return inspectSurface(s.width, s.height, shownPicture(s.picture), s.figures);
}

StateInspection MemoryDriver::state() {
  return StateInspection(control_->state(), ctx_.resolution);
}

ReportsInspection MemoryDriver::reports() {
  return inspectReports(mp_.objects.reports, mp_.objects.closed);
}

MessagesInspection MemoryDriver::messages() {
  return {mp_.messages.shown};
}

}  // namespace orlenta::script
