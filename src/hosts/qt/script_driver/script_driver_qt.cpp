#include "hosts/qt/script_driver/script_driver_qt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <fstream>
#include <sstream>

#include "base/cp1252.h"
#include "runtime/files/panel_folder.h"
#include "script/host_dumps.h"

namespace orlenta::qt {

namespace {

// The largest file a dump shows.
constexpr size_t kLargestDump = 64 * 1024 * 1024;

// A press and a release at the widget's centre, as a finger on the panel gives them.
void click(QWidget* widget) {
  const QPointF centre = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

void keyStroke(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// The Qt key of a character typed on the panel's keyboard, as a keyboard sends it.
int qtKeyOfCharacter(char32_t c) {
  if (c >= 'a' && c <= 'z') return Qt::Key_A + static_cast<int>(c - 'a');
  if (c >= 'A' && c <= 'Z') return Qt::Key_A + static_cast<int>(c - 'A');
  if (c >= '0' && c <= '9') return Qt::Key_0 + static_cast<int>(c - '0');
  if (c == ' ') return Qt::Key_Space;
  return Qt::Key_unknown;
}

}  // namespace

void QtScriptDriver::settle() {
  QCoreApplication::processEvents();
}

std::string QtScriptDriver::resolved(const std::string& name) const {
  return host_.runtime().resolve(name).value_or(name);
}

std::optional<std::string> QtScriptDriver::shownPicture(const std::string& path) const {
  if (path.empty()) return std::nullopt;
  const std::string prefix = host_.runtime().folder.root() + "/";
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

void QtScriptDriver::set(const std::string& variable, const Variant& value) {
  // A variable of the controller's is set there, as the machine's program would set it.
  if (auto& c = host_.runtime().controller; c && c->maps(variable))
    return c->writeNow(variable, value);
  host_.variables().assign(variable, value);
  host_.saveVariables();
}

// The host's panel services answer QueryPermission from this variable.
void QtScriptDriver::permit(bool permitted) {
  set(runtime::hostvars::kBearbeitungErlaubt, Variant::boolean(permitted));
}

void QtScriptDriver::fail(const std::string& operation, const std::vector<std::string>& args) {
  script::armFault(host_.faults(), operation, args,
                   [this](const std::string& file) { return resolved(file); });
}

void QtScriptDriver::start() {
  host_.start();
  settle();
}

void QtScriptDriver::show() {
  host_.show();
  settle();
}

void QtScriptDriver::resize(float width, float height) {
  host_.resize(width, height);
  settle();
}

void QtScriptDriver::terminate() {
  host_.terminate();
  settle();
}

void QtScriptDriver::call(identity::MemberId operation, std::vector<Variant>& arguments) {
  host_.control()->invoke(operation, arguments);
  host_.saveVariables();
  settle();
}

// Qt delivers no mouse event to a disabled widget; a hidden one cannot be touched at all.
void QtScriptDriver::touch(const std::string& element, std::optional<int> index) {
  QWidget* w = host_.widget(element, index.value_or(design::kNoIndex));
  if (element == "EingabeZeile") w = host_.inputLine().field();
  if (w == nullptr || !w->isVisible() || !w->isEnabled()) return;
  click(w);
  settle();
}

void QtScriptDriver::type(const std::u32string& text) {
  for (char32_t c : text) {
    keyStroke(host_.keyboardTarget(), qtKeyOfCharacter(c), QString::fromUcs4(&c, 1));
    settle();
  }
}

void QtScriptDriver::press(script::Key key) {
  const script::KeyCodes codes = script::codesOf(key);
  const QString text = codes.keyAscii != 0 ? QString(QChar(codes.keyAscii)) : QString();
  keyStroke(host_.keyboardTarget(), qtKeyOf(codes.keyCode), text);
  settle();
}

std::optional<std::string> QtScriptDriver::screenshot(const std::string& file) {
  settle();
  if (host_.screenshot().save(QString::fromStdString(file), "PNG")) return std::nullopt;
  return "cannot write the file";
}

// The variables the controller holds are shown as it holds them now, in place of the store's.
script::VarsInspection QtScriptDriver::vars() {
  script::VarsInspection in;
  const auto& controller = host_.runtime().controller;
  for (const auto& [name, value] : host_.variables().values())
    if (!controller || !controller->maps(name)) in.vars.emplace_back(name, value);
  if (!controller) return in;
  for (auto& r : controller->readAllNow()) {
    in.vars.emplace_back(r.name, r.value.value_or(Variant()));
    in.controller[r.name] =
        r.value ? script::InController{} : script::InController{std::move(r.unread)};
  }
  return in;
}

script::VarInspection QtScriptDriver::var(const std::string& name) {
  const auto& controller = host_.runtime().controller;
  if (!controller || !controller->maps(name)) return {name, host_.variables().find(name), {}};
  try {
    return {name, controller->readNow(name), script::InController{}};
  } catch (const Failure& f) {
    return {name, std::nullopt, script::InController{f.description()}};
  }
}

script::FileInspection QtScriptDriver::file(const std::string& name) {
  const auto path = host_.runtime().resolve(name);
  if (!path) return {name, false, {}};
  // As the panel reads it: nothing from outside the folder, nothing but a file.
  auto bytes = host_.runtime().disk.readAll(*path, kLargestDump);
  if (!bytes) return {name, false, {}};
  return {name, true, std::move(*bytes)};
}

script::FooterInspection QtScriptDriver::footer() {
  return script::inspectFooter(host_.footer());
}

script::ElementInspection QtScriptDriver::element(const std::string& name,
                                                  std::optional<int> index) {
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
  return {host_.inputLine().shown(), host_.inputLine().length()};
}

script::SurfaceInspection QtScriptDriver::surface() {
  const QtSurface& s = host_.surfaceState();
  return script::inspectSurface(s.width, s.height, shownPicture(s.picture),
                                host_.surface()->figures());
}

script::StateInspection QtScriptDriver::state() {
  return script::StateInspection(host_.control()->state(), host_.context().resolution);
}

script::ReportsInspection QtScriptDriver::reports() {
  return script::inspectReports(host_.reports().reports, host_.reports().closed);
}

script::MessagesInspection QtScriptDriver::messages() {
  return {host_.messages()};
}

}  // namespace orlenta::qt
