#include "script/memory_driver.h"

#include <algorithm>
#include <thread>

#include "base/cp1252.h"
#include "base/text_keys.h"
#include "control/layout/design_layout.h"
#include "control/shell/identity.h"
#include "model/appearance.h"
#include "model/display_config_entry.h"
#include "runtime/files/panel_folder.h"
#include "script/host_dumps.h"
#include "script/runtime_dumps.h"

namespace orlenta::script {

// A picture loads when its file can be read from the folder, as on the panel; the in-memory
// picture stands for it, since nothing is drawn.
class MemoryDriver::FolderPictures : public PictureLoader {
 public:
  FolderPictures(runtime::Faults& faults, runtime::DiskFiles& disk)
      : faults_(faults), disk_(disk) {}
  PicturePtr load(const std::string& fullPath) override {
    faults_.check("picture", fullPath);
    if (!disk_.exists(fullPath))
      throw Failure(err::kFileNotFound, standardDescription(err::kFileNotFound), "PictureLoader");
    return std::make_shared<memory::MemoryPicture>(fullPath);
  }

 private:
  runtime::Faults& faults_;
  runtime::DiskFiles& disk_;
};

MemoryDriver::MemoryDriver(const std::string& folder, std::FILE* errorStream)
    : rt_(folder, errorStream),
      pictures_(std::make_unique<FolderPictures>(rt_.faults, rt_.disk)),
      cachedPictures_(std::make_unique<runtime::PictureCache>(*pictures_, &rt_.faults)) {
  // The component file's full name, as the panel's: only its name without extension is used.
  component_.name = rt_.folder.root() + "/" + identity::kComponentFile;
  session_ = std::make_unique<session::PanelSession>(
      rt_, session::HostParts{&screen_, &component_, &messages_, cachedPictures_.get()});
  // The container repaints after showing and resizing: what was not drawn persistently goes.
  session_->repaint = [this] {
    if (site_) site_->surface.repaint();
  };
  session_->afterSave = [this] { followInputLine(); };
}

MemoryDriver::~MemoryDriver() {
  session_->close();
}

std::optional<std::string> MemoryDriver::shownPicture(const std::string& path) const {
  return script::shownPicture(rt_, path);
}

void MemoryDriver::set(const std::string& variable, const Variant& value) {
  setVariable(rt_, variable, value);
}

// The panel services answer QueryPermission from this variable.
void MemoryDriver::permit(bool permitted) {
  set(runtime::hostvars::kBearbeitungErlaubt, Variant::boolean(permitted));
}

void MemoryDriver::fail(const std::string& operation, const std::vector<std::string>& args) {
  armFault(rt_.faults, operation, args,
           [this](const std::string& file) { return rt_.resolve(file).value_or(file); });
}

// A control started again gets the same site back, as the container created it.
void MemoryDriver::start() {
  if (session_->started()) return;
  if (site_)
    site_->reset();
  else
    site_ = std::make_unique<memory::MemorySite>(rt_.faults);
  // The language is the one the variables name when the control starts, as on the Qt host.
  site_->language->texts = rt_.languageTexts();
  if (!keypad_) {
    const auto setting = rt_.variables->find(runtime::kKeypadVariable);
    bool wanted = false;
    try {
      wanted = setting && toBoolean(*setting) != 0;
    } catch (const Failure&) {
      // A setting that names no Boolean leaves the keypad off, as on the panel.
    }
    if (wanted) keypad_.emplace(runtime::KeypadLayout::Full, rt_.language());
  }
  session_->start(site_->container());
}

void MemoryDriver::show() {
  session_->show();
}

void MemoryDriver::resize(float width, float height) {
  site_->surface.width = width;
  site_->surface.height = height;
  session_->resize();
}

void MemoryDriver::terminate() {
  session_->terminate();
}

void MemoryDriver::call(identity::MemberId operation, std::vector<Variant>& arguments) {
  session_->event([&] { session_->control()->invoke(operation, arguments); });
}

void MemoryDriver::touch(const std::string& element, std::optional<int> index) {
  const int i = index.value_or(design::kNoIndex);
  session_->event([&] {
    if (element == "surface") {
      session_->control()->Click();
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
  });
}

memory::MemoryKey* MemoryDriver::focusedKey() {
  const std::string& id = site_->focused;
  if (id.empty()) return nullptr;
  const size_t open = id.find('(');
  if (open == std::string::npos) return &site_->key(id);
  return &site_->key(id.substr(0, open), std::stoi(id.substr(open + 1)));
}

// Every character is an event of its own, as a keyboard gives them.
void MemoryDriver::type(const std::u32string& text) {
  for (char32_t c : text) {
    session_->event([&] {
      const auto code = runtime::cp1252Code(c);
      if (auto* key = focusedKey(); key != nullptr && code) key->keyPress(*code);
    });
  }
}

// The key goes to the focused key; a key the screen's design binds to a runtime key (the
// cursor keys) also actuates that one.
void MemoryDriver::press(Key k) {
  session_->event([&] {
    const KeyCodes c = codesOf(k);
    if (auto* key = focusedKey()) key->keyDown(c.keyCode);
    if (c.keyAscii != 0)
      if (auto* key = focusedKey()) key->keyPress(c.keyAscii);
    for (const runtime::KeyBinding& b : runtime::kKeyBindings)
      if (b.keyCode == c.keyCode) site_->key(std::string(b.element), b.index).touch();
  });
}

void MemoryDriver::followInputLine() {
  const bool shown = keypad_ && site_ != nullptr && site_->input->shown();
  if (shown && !keypadShown_) {
    const auto path = rt_.resolve(runtime::kDisplayConfigFile);
    const auto config = path ? rt_.disk.readAll(*path, 1024 * 1024) : std::nullopt;
    keypad_.emplace(config ? runtime::keypadLayoutOf(*config) : runtime::KeypadLayout::Full,
                    rt_.language());
    keypadLevel_ = session_->control() != nullptr ? session_->control()->state().GewaehlteStufe : 0;
  }
  keypadShown_ = shown;
}

// The keys of the way, each as the operator touches it: a character as typed, the others as
// their keys.
std::optional<std::string> MemoryDriver::touchKeypad(const std::string& name) {
  if (!keypad_) return "the panel has no keypad (Ch-1.param_client<.tastenfeld>)";
  if (!keypadShown_) return "the keypad is not shown";
  const auto path = keypad_->pathTo(name);
  if (path.empty()) return "no key of the keypad gives it";
  using S = runtime::KeypadStroke::Kind;
  for (const runtime::KeypadKey& k : path) {
    const auto stroke = keypad_->press(k);
    if (!stroke) continue;
    switch (stroke->kind) {
      case S::Character:
        type(std::u32string(1, stroke->character));
        break;
      case S::Backspace:
        press(Key::Backspace);
        break;
      case S::Enter:
        press(Key::Enter);
        break;
      case S::Escape:
        press(Key::Escape);
        break;
      case S::Left:
        press(Key::Left);
        break;
      case S::Right:
        press(Key::Right);
        break;
    }
  }
  return std::nullopt;
}

KeypadInspection MemoryDriver::keypad() {
  KeypadInspection in;
  if (!keypad_) return in;
  in.present = true;
  in.shown = keypadShown_;
  in.level = keypadLevel_;
  in.layout = std::string(runtime::keypadLayoutName(keypad_->layout()));
  in.title = runtime::keypadTitle(keypadLevel_, rt_.languageTexts().shown(texts::kKeypadTitle));
  in.page = keypad_->page();
  in.shift = keypad_->shift();
  in.keys = keypad_->allTexts();
  return in;
}

std::optional<std::string> MemoryDriver::screenshot(const std::string&) {
  return "the headless host has no screen to capture";
}

// No event loop and no wake: the host looks for the controller's news itself, as often as
// the panel's would come.
void MemoryDriver::wait(std::chrono::milliseconds span) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + span;
  while (true) {
    session_->pollController();
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return;
    std::this_thread::sleep_for(
        std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(10)));
  }
}

bool MemoryDriver::settleController() {
  return session_->settleController();
}

VarsInspection MemoryDriver::vars() {
  return inspectVars(rt_);
}

VarInspection MemoryDriver::var(const std::string& name) {
  return inspectVar(rt_, name);
}

FileInspection MemoryDriver::file(const std::string& name) {
  return inspectFile(rt_, name);
}

FooterInspection MemoryDriver::footer() {
  return inspectFooter(*site_->footer);
}

ElementInspection MemoryDriver::element(const std::string& name, std::optional<int> index) {
  return inspectElement(site_->element(name, index.value_or(design::kNoIndex)), index,
                        [this](const std::string& path) { return shownPicture(path); });
}

InputInspection MemoryDriver::input() {
  return {site_->input->shown(), site_->input->model.length(),
          runtime::displayText(site_->input->prompt)};
}

SurfaceInspection MemoryDriver::surface() {
  const memory::MemorySurface& s = site_->surface;
  return inspectSurface(s.width, s.height, shownPicture(s.picture), s.figures);
}

StateInspection MemoryDriver::state() {
  return StateInspection(session_->control()->state(), session_->context().resolution);
}

ReportsInspection MemoryDriver::reports() {
  return inspectReports(rt_.received);
}

MessagesInspection MemoryDriver::messages() {
  return {messages_.shown};
}

}  // namespace orlenta::script
