#include "hosts/qt/panel_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTimer>

#include "control/shell/identity.h"

namespace orlenta::qt {

namespace {

// The component file's full name: only its name without extension is ever used.
std::string componentFile(const runtime::PanelRuntime& rt) {
  return rt.folder.root() + "/" + identity::kComponentFile;
}

}  // namespace

PanelWindow::PanelWindow(QWidget* parent) : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  setPalette(p);
  setWindowTitle(QStringLiteral("Orlenta"));
}

void PanelWindow::keyPressEvent(QKeyEvent* event) {
  if (const int16_t code = keyCodeOf(event->key()); code != 0 && keyBound) keyBound(code);
  QWidget::keyPressEvent(event);
}

PanelHost::PanelHost(const std::string& folder) : PanelHost(folder, Options{}) {}

PanelHost::PanelHost(const std::string& folder, Options options)
    : rt_(std::make_unique<runtime::PanelRuntime>(folder, options.errorStream,
                                                  std::move(options.variables))),
      env_{*rt_, rt_->languageTexts(), 15, 15, {}, {}, {}, {}},
      component_(componentFile(*rt_)),
      session_(std::make_unique<session::PanelSession>(
          *rt_, session::HostParts{&screen_, &component_, &messages_, &cachedPictures_})) {
  env_.twipsPerPixelX = QtScreenMetrics::screenTwipsPerPixelX();
  env_.twipsPerPixelY = QtScreenMetrics::screenTwipsPerPixelY();
  env_.afterEvent = [this] { session_->afterEvent(); };
  env_.boundKey = [this](int16_t code) { keyBound(code); };
  env_.siblingPictures = &siblingPictures_;
  messages_.answerAtOnce = options.answerMessages;
  messages_.route = options.messageRoute;
  // A save scheduled for when the event loop next runs, for changes made while a modal box
  // holds the handler that made them; the handler's end saves them at the latest.
  rt_->variables->saveWanted = [this] {
    if (saveQueued_) return;
    saveQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          saveQueued_ = false;
          if (rt_) saveVariables();
        },
        Qt::QueuedConnection);
  };
  foldTimer_ = new QTimer(this);
  foldTimer_->setSingleShot(true);
  foldTimer_->setInterval(kFoldAfterQuiet);
  connect(foldTimer_, &QTimer::timeout, this, [this] { foldWhenIdle(); });
  window_ = new PanelWindow(options.parent);
  window_->keyBound = env_.boundKey;
  env_.panelWindow = window_.data();
  messages_.parent = window_.data();
  surfaceWidget_ = new SurfaceWidget(env_, window_.data());
  surface_ = std::make_unique<QtSurface>(env_, *surfaceWidget_);
  createElements();
  window_->resize(surfaceWidget_->size());
  std::array<QWidget*, 5> headings{};
  for (int i = 1; i <= 5; ++i) headings[static_cast<size_t>(i - 1)] = widget("Kopf", i);
  marks_.attach(headings);
  UnknownFlagPainter::Keys keys{};
  for (int i = 1; i <= 5; ++i) {
    auto& column = keys[static_cast<size_t>(i - 1)];
    column = {widget("Tastatur", i), widget("SchlüsselSchalter1", i),
              widget("SchlüsselSchalter2", i), widget("SchlüsselSchalter3", i)};
  }
  unknown_.attach(keys);
  // The window grows with the control's surface; the header tells a controller lost in the
  // event at once, the headings what the controller's image means for their levels, and the
  // flag keys which flags the screen does not know.
  session_->afterSave = [this] {
    // The next event looks at each picture's file once again.
    cachedPictures_.eventEnded();
    siblingPictures_.eventEnded();
    foldLater();
    if (auto* header = dynamic_cast<QtHeader*>(element("Header"))) header->showMachine();
    marks_.paint(session_->levelMarks(), env_.texts);
    unknown_.paint(session_->unknownFlags(), session_->context().resolution.Arabisch != 0);
    if (window_ && surfaceWidget_)
      window_->resize(window_->size().expandedTo(surfaceWidget_->size()));
    if (afterEachEvent) afterEachEvent();
  };
  // The controller's thread wakes the screen's when it has news; what came before the wake
  // was set is taken by the first poll.
  env_.pollController = [this] { session_->pollController(); };
  rt_->setControllerWake([this] { controllerWoke(); });
  controllerWoke();
}

// The controller's thread calls no more once the wake is cleared; a poll still posted goes
// with this object.
PanelHost::~PanelHost() {
  if (session_) {
    rt_->setControllerWake(nullptr);
    env_.pollController = nullptr;
    session_->close();
  }
  delete window_.data();
}

// Everything that leads from the runtime and the session back to the host goes first: the
// wake, the host's part after each step, the message boxes, the save asked for later.
PanelHost::Remains PanelHost::release() {
  if (session_->started()) session_->terminate();
  rt_->setControllerWake(nullptr);
  env_.pollController = nullptr;
  env_.afterEvent = nullptr;
  foldTimer_->stop();
  session_->afterSave = nullptr;
  session_->repaint = nullptr;
  rt_->attach(nullptr);
  rt_->operatorMessages = nullptr;
  rt_->variables->saveWanted = nullptr;
  Remains remains;
  remains.runtime = std::move(rt_);
  remains.session = std::move(session_);
  return remains;
}

void PanelHost::controllerWoke() {
  if (pollQueued_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        pollQueued_ = false;
        if (!session_) return;
        // A save's outcome from the writer is no news of the controller's: the host's part
        // hears of it here.
        if (!session_->pollController() && afterEachEvent && session_->context().running.empty())
          afterEachEvent();
      },
      Qt::QueuedConnection);
}

void PanelHost::createElements() {
  QWidget* parent = surfaceWidget_;
  auto make = [this, parent]<class E>() {
    return
        [this, parent](const design::Element& d) { return std::make_unique<E>(env_, d, parent); };
  };
  runtime::ElementMakers<QtElement> m;
  m.key = make.template operator()<QtKey>();
  m.label = make.template operator()<QtLabel>();
  m.image = make.template operator()<QtImage>();
  m.inputLine = make.template operator()<QtInputLine>();
  m.footer = make.template operator()<QtFooter>();
  m.header = make.template operator()<QtHeader>();
  m.text = make.template operator()<QtText>();
  m.line = make.template operator()<QtLine>();
  m.varInput = make.template operator()<QtVarInput>();
  m.languageSelector = [this](const design::Element& d) {
    return std::make_unique<QtLanguage>(env_, d);
  };
  elements_ = std::make_unique<runtime::ElementTable<QtElement>>(m);
  // Each element's widget is found by its name and index ("PasswortAusgabe(2)").
  for (const auto& [id, e] : *elements_) {
    e->applyAll();
    if (e->widget() != nullptr) e->widget()->setObjectName(QString::fromStdString(id));
  }
  input_ = dynamic_cast<QtInputLine*>(element("EingabeZeile"));
  footer_ = dynamic_cast<QtFooter*>(element("Fußzeile"));
  for (int key = 1; key <= runtime::FooterModel::kKeys; ++key)
    if (QWidget* button = footer_ ? footer_->button(key) : nullptr)
      button->setObjectName(QString::fromStdString(runtime::elementId("Fußzeile", key)));
  surfaceWidget_->setObjectName(QStringLiteral("surface"));
}

ContainerSite PanelHost::site() {
  return {surface_.get(), elements_->hosted()};
}

QtElement* PanelHost::element(const std::string& name, int index) const {
  return elements_->find(name, index);
}

QWidget* PanelHost::widget(const std::string& name, int index) const {
  if (name == "Fußzeile" && index != design::kNoIndex) return footer_->button(index);
  if (name == "surface") return surfaceWidget_;
  QtElement* e = element(name, index);
  return e ? e->widget() : nullptr;
}

QWidget* PanelHost::window() const {
  return window_.data();
}

QWidget* PanelHost::keyboardTarget() const {
  QWidget* focus = QApplication::focusWidget();
  return focus && window_ && window_->isAncestorOf(focus) ? focus : surfaceWidget_;
}

void PanelHost::start() {
  if (session_->started()) return;
  // The language is the one the variables name when the control starts.
  env_.texts = rt_->languageTexts();
  // A container starts every control on elements and a surface as it created them.
  if (used_) surface_->reset();
  for (const auto& [id, e] : *elements_) {
    if (used_) e->reset();
    e->applyAll();
  }
  used_ = true;
  session_->start(site());
}

void PanelHost::show() {
  window_->resize(window_->size().expandedTo(surfaceWidget_->size()));
  window_->show();
  // A window of the application's is the application's to activate.
  if (window_->isWindow()) window_->activateWindow();
  session_->show();
}

void PanelHost::resize(float widthTwips, float heightTwips) {
  surfaceWidget_->resize(env_.px(widthTwips), env_.py(heightTwips));
  session_->resize();
}

void PanelHost::terminate() {
  session_->terminate();
}

QImage PanelHost::screenshot() const {
  return surfaceWidget_->grab().toImage();
}

bool PanelHost::saveVariables() {
  const bool saved = rt_->saveVariables();
  if (saved) foldLater();
  return saved;
}

// A grown journal is folded once the panel has been quiet for a while, so that neither an OK
// nor the next start pays for it.
void PanelHost::foldLater() {
  // The save just handed over may be what makes the journal due: it is asked again then.
  if (rt_->idleFoldDue() || rt_->saving()) foldTimer_->start();
}

void PanelHost::foldWhenIdle() {
  if (!session_) return;
  // Not in the middle of a handler (a message box runs the event loop): later.
  if (!session_->context().running.empty() || rt_->saving()) {
    foldTimer_->start();
    return;
  }
  rt_->foldIfDue();
}

void PanelHost::keyBound(int16_t keyCode) {
  for (const runtime::KeyBinding& b : runtime::kKeyBindings)
    if (b.keyCode == keyCode)
      if (auto* key = dynamic_cast<QtKey*>(element(std::string(b.element), b.index)))
        key->actuate();
}

}  // namespace orlenta::qt
