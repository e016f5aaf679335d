/*
 * Plays a script's steps on a running panel host and reports what the host then holds. A step
 * calls the host or sends Qt events to its widgets, and then has the posted events processed, so
 * that the next step or inspection meets their results. The inspections gather their answers from
 * the session, the runtime, the elements and the keypad. The keypad exists for the driver only
 * after start has attached it, so touchKeypad refuses and keypad reports none before that.
 */
#include "hosts/qt/script_driver/script_driver_qt.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <fstream>
#include <sstream>

#include "base/cp1252.h"
#include "runtime/files/panel_folder.h"
#include "script/host_dumps.h"
#include "script/runtime_dumps.h"

namespace orlenta::qt {

namespace {

// sendEvent handles each event before it returns, so the press is fully dealt with before the
// release is sent, and both events can live on the stack.
void keyStroke(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

}  // namespace

// Handles what is pending and returns without waiting, so a timer not yet due does not fire here;
// wait is there for that.
void QtScriptDriver::deliverPosted() {
  QCoreApplication::processEvents();
}

// A name the runtime cannot resolve is passed on unchanged instead of failing.
std::string QtScriptDriver::resolved(const std::string& name) const {
  return host_.runtime().resolve(name).value_or(name);
}

std::optional<std::string> QtScriptDriver::shownPicture(const std::string& path) const {
  return script::shownPicture(host_.runtime(), path);
}

void QtScriptDriver::set(const std::string& variable, const Variant& value) {
  script::setVariable(host_.runtime(), variable, value);
}

// The host's panel services answer QueryPermission from this variable.
void QtScriptDriver::permit(bool permitted) {
  set(runtime::hostvars::kBearbeitungErlaubt, Variant::boolean(permitted));
}

// The picture loader, for one, checks its fault against a full path, so armFault gets resolved()
// as the means to turn a file name into one.
void QtScriptDriver::fail(const std::string& operation, const std::vector<std::string>& args) {
  script::armFault(host_.faults(), operation, args,
                   [this](const std::string& file) { return resolved(file); });
}

void QtScriptDriver::start() {
  // A later start keeps the keypad already attached. The pointer is null, and attachKeypad is
  // asked again, when there was none or Qt has destroyed it since.
  if (keypad_.isNull()) keypad_ = attachKeypad(host_, false);
  host_.start();
  deliverPosted();
}

void QtScriptDriver::show() {
  host_.show();
  deliverPosted();
}

void QtScriptDriver::resize(float width, float height) {
  host_.resize(width, height);
  deliverPosted();
}

void QtScriptDriver::terminate() {
  host_.terminate();
  deliverPosted();
}

// An event as any other: the session's step after it marks the levels and lets the host
// paint, as on the headless host.
void QtScriptDriver::call(identity::MemberId operation, std::vector<Variant>& arguments) {
  host_.session().event([&] { host_.control()->invoke(operation, arguments); });
  deliverPosted();
}

// Qt delivers no mouse event to a disabled widget; a hidden one cannot be touched at all.
void QtScriptDriver::touch(const std::string& element, std::optional<int> index) {
  // Without an index the lookup uses kNoIndex. For the input line the touch must land on the field
  // that handles the mouse, whatever the lookup gave.
  QWidget* w = host_.widget(element, index.value_or(design::kNoIndex));
  if (element == "EingabeZeile") w = host_.inputLine().field();
  // An unknown, hidden or disabled element makes the step do nothing; the script gets no error
  // from it.
  if (w == nullptr || !w->isVisible() || !w->isEnabled()) return;
  touchAtCentre(w);
  deliverPosted();
}

void QtScriptDriver::type(const std::u32string& text) {
  for (char32_t c : text) {
    // The target is asked for anew at each character, because handling the one before may have
    // moved it. fromUcs4 turns a character above U+FFFF into the two UTF-16 units Qt expects.
    keyStroke(host_.keyboardTarget(), qtKeyOfCharacter(c), QString::fromUcs4(&c, 1));
    deliverPosted();
  }
}

void QtScriptDriver::press(script::Key key) {
  const script::KeyCodes codes = script::codesOf(key);
  // A key without a character, whose keyAscii is 0, is sent with empty text, so a widget can tell
  // it from typed input.
  const QString text = codes.keyAscii != 0 ? QString(QChar(codes.keyAscii)) : QString();
  keyStroke(host_.keyboardTarget(), qtKeyOf(codes.keyCode), text);
  deliverPosted();
}

// Each key of the way is touched as the operator touches it, with a real click on its button.
std::optional<std::string> QtScriptDriver::touchKeypad(const std::string& name) {
  if (keypad_.isNull()) return "the panel has no keypad (Ch-1.param_client<.tastenfeld>)";
  if (!keypad_->isVisible()) return "the keypad is not shown";
  const std::vector<std::string> path = keypad_->pathTo(name);
  if (path.empty()) return "no key of the keypad gives it";
  // Each button is looked up just before its touch, since the touch before it may have changed
  // what the keypad shows. If one is missing on the way, the earlier touches stand and are not
  // undone.
  for (const std::string& text : path) {
    QPushButton* button = keypad_->key(QString::fromStdString(text));
    if (button == nullptr || !button->isVisible()) return "no button " + text + " on the keypad";
    touchAtCentre(button);
    deliverPosted();
  }
  return std::nullopt;
}

// The event loop runs: the controller thread's wake, the header's timer and every other.
void QtScriptDriver::wait(std::chrono::milliseconds span) {
  // The timer is set before exec, which blocks here while it handles events until the timer quits
  // the loop. Handlers therefore run inside this call.
  QEventLoop loop;
  QTimer::singleShot(span, &loop, &QEventLoop::quit);
  loop.exec();
}

bool QtScriptDriver::settleController() {
  // The result is taken before the posted events run, so it tells how the settling itself ended.
  const bool settled = host_.session().settleController();
  deliverPosted();
  return settled;
}

script::LevelsInspection QtScriptDriver::levels() {
  return script::inspectLevels(host_.session());
}

script::SaveInspection QtScriptDriver::save() {
  return script::inspectSave(host_.runtime());
}

script::AuditInspection QtScriptDriver::audit() {
  return script::inspectAudit(host_.runtime());
}

script::KeypadInspection QtScriptDriver::keypad() {
  script::KeypadInspection in;
  // Without a keypad the inspection goes back with its default values, and present is set only
  // past this point.
  if (keypad_.isNull()) return in;
  const runtime::KeypadModel& model = keypad_->model();
  in.present = true;
  in.shown = keypad_->isVisible();
  in.level = keypad_->level();
  in.layout = std::string(runtime::keypadLayoutName(model.layout()));
  in.title = keypad_->title()->text().toStdString();
  in.page = model.page();
  in.shift = model.shift();
  in.keys = model.allTexts();
  return in;
}

std::optional<std::string> QtScriptDriver::screenshot(const std::string& file) {
  // Layout and paint still pending from the last step are handled first, so the image shows its
  // outcome. The file name is used as given, not resolved, and an empty result means success.
  deliverPosted();
  if (host_.screenshot().save(QString::fromStdString(file), "PNG")) return std::nullopt;
  return "cannot write the file";
}

script::VarsInspection QtScriptDriver::vars() {
  return script::inspectVars(host_.runtime());
}

script::VarInspection QtScriptDriver::var(const std::string& name) {
  return script::inspectVar(host_.runtime(), name);
}

script::FileInspection QtScriptDriver::file(const std::string& name) {
  return script::inspectFile(host_.runtime(), name);
}

script::FooterInspection QtScriptDriver::footer() {
  return script::inspectFooter(host_.footer());
}

script::ElementInspection QtScriptDriver::element(const std::string& name,
                                                  std::optional<int> index) {
  // An element the host does not know gives an inspection holding just the name and index asked
  // for, not an error.
  const QtElement* e = host_.element(name, index.value_or(design::kNoIndex));
  if (e == nullptr) {
    script::ElementInspection none;
    none.name = name;
    none.index = index;
    return none;
  }
  return script::inspectElement(*e, index,
                                [this](const std::string& path) { return shownPicture(path); });
}

script::InputInspection QtScriptDriver::input() {
  return {host_.inputLine().shown(), host_.inputLine().length(),
          runtime::displayText(host_.inputLine().prompt)};
}

script::SurfaceInspection QtScriptDriver::surface() {
  const QtSurface& s = host_.surfaceState();
  // Size and picture come from the surface's model, but the figures from the widget, which alone
  // knows which of them a repaint has not yet lost.
  return script::inspectSurface(s.width, s.height, shownPicture(s.picture),
                                host_.surface()->figures());
}

script::StateInspection QtScriptDriver::state() {
  return script::StateInspection(host_.control()->state(), host_.context().resolution);
}

script::ReportsInspection QtScriptDriver::reports() {
  return script::inspectReports(host_.reports());
}

script::MessagesInspection QtScriptDriver::messages() {
  return {host_.messages()};
}

}  // namespace orlenta::qt
