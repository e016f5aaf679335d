/*
 * Carries out script steps on a PanelHost by calling it or sending Qt events to its widgets, and
 * reads its state back as inspection records. Steps that drive the panel end in settle(), so that
 * work they left in the event queue is done before the next step looks at the result. File names
 * are resolved through the runtime on the way in, and picture paths are shortened to the panel
 * folder on the way out. call() and state() work on the control itself, so they need start() to
 * have run and terminate() not to have followed.
 */
#include "qt/script_driver/script_driver_qt.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <fstream>
#include <sstream>

#include "runtime/cp1252.h"
#include "runtime/panel_folder.h"

namespace orlenta::qt {

namespace {

// The largest file a dump shows.
constexpr size_t kLargestDump = 64 * 1024 * 1024;

// A press and a release at the widget's centre, as a finger on the panel gives them.
void click(QWidget* widget) {
  // A widget of 100x40 is hit at (50, 20). The event also needs that point in screen coordinates,
  // hence the mapping below.
  const QPointF centre = QRectF(widget->rect()).center();
  const QPointF global = widget->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // sendEvent() delivers at once, so the press is fully handled before the release is built.
  QApplication::sendEvent(widget, &press);
  // The last button argument is the state after the event: the left button was held during the
  // press, none is held now.
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

void keyStroke(QWidget* target, int key, const QString& text) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  // Press and release go to the same target, even if handling the press moves the focus elsewhere.
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &release);
}

// The Qt key of a character typed on the panel's keyboard, as a keyboard sends it.
int qtKeyOf(char32_t c) {
  // Both cases share one key: 'c' and 'C' give Key_C, and only the event's text tells them apart.
  if (c >= 'a' && c <= 'z') return Qt::Key_A + static_cast<int>(c - 'a');
  if (c >= 'A' && c <= 'Z') return Qt::Key_A + static_cast<int>(c - 'A');
  if (c >= '0' && c <= '9') return Qt::Key_0 + static_cast<int>(c - '0');
  if (c == ' ') return Qt::Key_Space;
  // Any other character, such as 'ä', has no key here and reaches the panel through the event's
  // text alone.
  return Qt::Key_unknown;
}

}  // namespace

void QtScriptDriver::settle() {
  // This also runs the save that the host queues when variables change.
  QCoreApplication::processEvents();
}

std::string QtScriptDriver::resolved(const std::string& name) const {
  // A name the runtime cannot resolve is used as it stands.
  return host_.runtime().resolve(name).value_or(name);
}

std::optional<std::string> QtScriptDriver::shownPicture(const std::string& path) const {
  if (path.empty()) return std::nullopt;
  // The closing slash keeps a neighbouring folder from matching: with root /panel,
  // /panel/pics/a.bmp becomes pics/a.bmp, while /panel2/a.bmp stays whole. An empty path means
  // that no picture is shown.
  const std::string prefix = host_.runtime().folder.root() + "/";
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

void QtScriptDriver::set(const std::string& variable, const Variant& value) {
  host_.variables().assign(variable, value);
  // Saved at once, since no widget event follows that would do it.
  host_.saveVariables();
}

// The host's panel services answer QueryPermission from this variable.
void QtScriptDriver::permit(bool permitted) {
  set(runtime::hostvars::kBearbeitungErlaubt, Variant::boolean(permitted));
}

void QtScriptDriver::fail(const std::string& operation, const std::vector<std::string>& args) {
  // File arguments are resolved like any other name, so a script can name a file as the panel does
  // and still match the full path given to a check.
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
  // The call goes straight to the control and not through a widget event, so the variables are
  // saved here.
  host_.saveVariables();
  settle();
}

// Qt delivers no mouse event to a disabled widget; a hidden one cannot be touched at all.
void QtScriptDriver::touch(const std::string& element, std::optional<int> index) {
  QWidget* w = host_.widget(element, index.value_or(design::kNoIndex));
  // Touches on the input line must land on its inner field, not on the element's outer widget.
  if (element == "EingabeZeile") w = host_.inputLine().field();
  // A touch that cannot land is no error. isVisible() is also false as long as the window has not
  // been shown, so touches before show() do nothing.
  if (w == nullptr || !w->isVisible() || !w->isEnabled()) return;
  click(w);
  settle();
}

void QtScriptDriver::type(const std::u32string& text) {
  for (char32_t c : text) {
    // The target is looked up for each character, because the one before may have moved the focus.
    keyStroke(host_.keyboardTarget(), qtKeyOf(c), QString::fromUcs4(&c, 1));
    settle();
  }
}

void QtScriptDriver::press(script::Key key) {
  struct Stroke {
    int key;
    const char* text;
  };
  // Stands for a key the switch does not name: an unknown key without text.
  Stroke s{Qt::Key_unknown, ""};
  switch (key) {
    case script::Key::Enter:
      // Enter, Escape and Backspace carry a control character, from which KeyPress codes are
      // taken. The keys with an empty text can give a KeyDown only.
      s = {Qt::Key_Return, "\r"};
      break;
    case script::Key::Escape:
      s = {Qt::Key_Escape, "\x1b"};
      break;
    case script::Key::Backspace:
      s = {Qt::Key_Backspace, "\b"};
      break;
    case script::Key::Delete:
      s = {Qt::Key_Delete, ""};
      break;
    case script::Key::Home:
      s = {Qt::Key_Home, ""};
      break;
    case script::Key::End:
      s = {Qt::Key_End, ""};
      break;
    case script::Key::Left:
      s = {Qt::Key_Left, ""};
      break;
    case script::Key::Right:
      s = {Qt::Key_Right, ""};
      break;
  }
  keyStroke(host_.keyboardTarget(), s.key, QString::fromLatin1(s.text));
  settle();
}

std::optional<std::string> QtScriptDriver::screenshot(const std::string& file) {
  // Pending changes are worked off first so that the picture shows them. The result is empty on
  // success and the reason on failure.
  settle();
  if (host_.screenshot().save(QString::fromStdString(file), "PNG")) return std::nullopt;
  return "cannot write the file";
}

script::VarsInspection QtScriptDriver::vars() {
  script::VarsInspection in;
  for (const auto& [name, value] : host_.variables().values()) in.vars.emplace_back(name, value);
  return in;
}

script::VarInspection QtScriptDriver::var(const std::string& name) {
  return {name, host_.variables().find(name)};
}

script::FileInspection QtScriptDriver::file(const std::string& name) {
  const auto path = host_.runtime().resolve(name);
  // A name that does not resolve and a file that cannot be read look the same to the script: not
  // there, with no content.
  if (!path) return {name, false, {}};
  // As the panel reads it: nothing from outside the folder, nothing but a file.
  auto bytes = host_.runtime().disk.readAll(*path, kLargestDump);
  if (!bytes) return {name, false, {}};
  return {name, true, std::move(*bytes)};
}

script::FooterInspection QtScriptDriver::footer() {
  script::FooterInspection in;
  for (int k = 1; k <= 11; ++k) {
    const QtFooter::Key& key = host_.footer().key(k);
    in.keys.push_back({k, key.enabled, key.code, key.colour, key.picture});
  }
  return in;
}

script::ElementInspection QtScriptDriver::element(const std::string& name,
                                                  std::optional<int> index) {
  script::ElementInspection in;
  in.name = name;
  in.index = index;
  QtElement* e = host_.element(name, index.value_or(design::kNoIndex));
  // An unknown element yields a record with only its name and index filled in.
  if (e == nullptr) return in;
  in.line = e->design().kind == design::Kind::Line;
  const auto& members = script::geometryMembers(in.line);
  // Lines are described by other geometry members than the remaining elements, so the list depends
  // on in.line and slot m takes its m-th member.
  for (size_t m = 0; m < members.size(); ++m) in.geometry[m] = e->property(members[m]);
  const Variant enabled = e->property("Enabled"), visible = e->property("Visible");
  // An element that has no such property counts as enabled, and likewise as visible below; only a
  // value that is present can say otherwise.
  in.enabled = enabled.isEmpty() || e->flag("Enabled");
  in.visible = visible.isEmpty() || e->flag("Visible");
  // Properties that are empty stay out of the record, so a missing caption differs from one set to
  // an empty text.
  if (const Variant v = e->property("Caption"); !v.isEmpty()) in.caption = script::dumpedText(v);
  if (const Variant v = e->property("Text"); !v.isEmpty()) in.text = script::dumpedText(v);
  if (const auto picture = e->pictureShown()) in.picture = shownPicture(*picture);
  if (const auto* font = e->font()) {
    auto it = font->properties.find("Size");
    // A font without a Size entry leaves fontSize unset.
    if (it != font->properties.end()) in.fontSize = it->second;
  }
  if (e->design().kind == design::Kind::RuntimeText)
    in.fontClass = script::dumpedText(e->property("FontClass"));
  if (const Variant v = e->property("Alignment"); !v.isEmpty()) in.alignment = v;
  return in;
}

script::InputInspection QtScriptDriver::input() {
  return {host_.inputLine().shown(), host_.inputLine().length()};
}

script::SurfaceInspection QtScriptDriver::surface() {
  const QtSurface& s = host_.surfaceState();
  // The figures start empty and are copied one by one below, so the record does not change when
  // the surface is drawn on later.
  script::SurfaceInspection in{s.width, s.height, shownPicture(s.picture), {}};
  for (const Figure& f : host_.surface()->figures())
    in.figures.push_back({f.rectangle, f.x1, f.y1, f.x2, f.y2, f.colour});
  return in;
}

script::StateInspection QtScriptDriver::state() {
  return script::StateInspection(host_.control()->state(), host_.context().resolution);
}

script::ReportsInspection QtScriptDriver::reports() {
  script::ReportsInspection in;
  for (const auto& r : host_.reports().reports)
    in.reports.push_back({r.number, r.description, r.source, r.text, r.created});
  in.closed = host_.reports().closed;
  return in;
}

script::MessagesInspection QtScriptDriver::messages() {
  return {host_.messages()};
}

}  // namespace orlenta::qt
