/*
 * Hosts the control in a Qt window: it builds an element for each design entry, joins the runtime
 * with the Qt services, and takes the control through its life. The constructor prepares window,
 * surface and elements; start() then creates the control on them, and terminate() or the
 * destructor removes it. Elements, surface and host share env_, whose callbacks lead back here:
 * afterEvent saves the variables and fits the window, and boundKey turns a key code into a touch.
 */
#include "qt/panel_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>

#include "shell/identity.h"

namespace orlenta::qt {

namespace {

std::string elementId(std::string_view name, int index) {
  std::string id(name);
  if (index != design::kNoIndex) id += "(" + std::to_string(index) + ")";
  return id;
}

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
  // Code 0 marks a key without a KeyDown code and is not passed on. keyBound is empty until the
  // host sets it, hence the test before the call.
  if (const int16_t code = keyCodeOf(event->key()); code != 0 && keyBound) keyBound(code);
  QWidget::keyPressEvent(event);
}

PanelHost::PanelHost(const std::string& folder) : PanelHost(folder, Options{}) {}

PanelHost::PanelHost(const std::string& folder, Options options)
    : rt_(folder),
      env_{rt_, rt_.languageTexts(), 15, 15, {}, {}},
      component_(componentFile(rt_)),
      ctx_([this] {
        // Starts from the runtime's own services and replaces the four that Qt provides here; the
        // others stay those of rt_.
        Platform p = rt_.platform();
        p.screen = &screen_;
        p.component = &component_;
        p.messages = &messages_;
        p.pictures = &cachedPictures_;
        return p;
      }()) {
  // The elements and the surface receive env_ when they are built, so the real scale must replace
  // the initial 15 before that.
  env_.twipsPerPixelX = QtScreenMetrics::screenTwipsPerPixelX();
  env_.twipsPerPixelY = QtScreenMetrics::screenTwipsPerPixelY();
  env_.afterEvent = [this] { afterEvent(); };
  env_.boundKey = [this](int16_t code) { keyBound(code); };
  env_.siblingPictures = &siblingPictures_;
  rt_.objects.errorStream = options.errorStream;
  // ctx_ is asked when the caller is wanted, not now, so the answer is the procedure running at
  // that moment.
  rt_.faults.caller = [this] { return ctx_.currentProcedure(); };
  messages_.answerAtOnce = options.answerMessages;
  // A save scheduled for when the event loop next runs, for changes made while a modal box
  // holds the handler that made them; the handler's end saves them at the latest.
  rt_.variables->saveWanted = [this] {
    // Several changes before the event loop runs share one save: the first queues it, the rest
    // return here.
    if (saveQueued_) return;
    saveQueued_ = true;
    // With this as the context object, Qt drops a call that is still queued when the host is
    // destroyed.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before saving, so that a change made during the save queues another one.
          saveQueued_ = false;
          saveVariables();
        },
        Qt::QueuedConnection);
  };
  window_ = new PanelWindow(options.parent);
  window_->keyBound = env_.boundKey;
  messages_.parent = window_.data();
  surfaceWidget_ = new SurfaceWidget(env_, window_.data());
  surface_ = std::make_unique<QtSurface>(env_, *surfaceWidget_);
  // The elements' widgets become children of surfaceWidget_, which must therefore exist by now.
  createElements();
  window_->resize(surfaceWidget_->size());
}

PanelHost::~PanelHost() {
  // The control goes first because it works on the elements and on ctx_. The save after it catches
  // variables changed by its destruction, and the window is deleted last, taking its child widgets
  // along. Terminate() is not called on this path.
  control_.reset();
  saveVariables();
  delete window_.data();
}

void PanelHost::createElements() {
  QWidget* parent = surfaceWidget_;
  for (const design::Element& d : design::elements()) {
    std::unique_ptr<QtElement> e;
    switch (d.kind) {
      case design::Kind::RuntimeKey:
        e = std::make_unique<QtKey>(env_, d, parent);
        break;
      case design::Kind::Label:
        e = std::make_unique<QtLabel>(env_, d, parent);
        break;
      case design::Kind::Image:
        e = std::make_unique<QtImage>(env_, d, parent);
        break;
      case design::Kind::InputLine: {
        auto line = std::make_unique<QtInputLine>(env_, d, parent);
        // input_ and footer_ keep the concrete type for site() and widget(). They own nothing; the
        // element belongs to elements_ after the move.
        input_ = line.get();
        e = std::move(line);
        break;
      }
      case design::Kind::Footer: {
        auto footer = std::make_unique<QtFooter>(env_, d, parent);
        footer_ = footer.get();
        e = std::move(footer);
        break;
      }
      case design::Kind::Header:
        e = std::make_unique<QtHeader>(env_, d, parent);
        break;
      case design::Kind::RuntimeText:
        e = std::make_unique<QtText>(env_, d, parent);
        break;
      case design::Kind::Line:
        e = std::make_unique<QtLine>(env_, d, parent);
        break;
      case design::Kind::VarInput:
        e = std::make_unique<QtVarInput>(env_, d, parent);
        break;
      case design::Kind::LanguageSelector:
        e = std::make_unique<QtLanguage>(env_, d);
        break;
    }
    e->applyAll();
    elements_[elementId(d.name, d.index)] = std::move(e);
  }
}

ContainerSite PanelHost::site() {
  ContainerSite site;
  site.surface = surface_.get();
  HostedElements& el = site.elements;
  // element() gives null for a name the design lacks, and dynamic_cast passes null on, so such an
  // entry is null in the site rather than an error here.
  auto plain = [&](const char* name, int i = design::kNoIndex) { return element(name, i); };
  auto key = [&](const char* name, int i = design::kNoIndex) {
    return dynamic_cast<QtKey*>(element(name, i));
  };
  auto label = [&](const char* name, int i) { return dynamic_cast<QtLabel*>(element(name, i)); };
  for (int i = 0; i <= 5; ++i) {
    el.VeLinie(i) = plain("VeLinie", i);
    el.HoLinie(i) = plain("HoLinie", i);
  }
  for (int i = 1; i <= 5; ++i) {
    el.Kopf(i) = label("Kopf", i);
    el.PasswortAusgabe(i) = label("PasswortAusgabe", i);
    el.Beschriftung(i) = plain("Beschriftung", i);
    el.Tastatur(i) = key("Tastatur", i);
    el.SchlüsselSchalter1(i) = key("SchlüsselSchalter1", i);
    el.SchlüsselSchalter2(i) = key("SchlüsselSchalter2", i);
    el.SchlüsselSchalter3(i) = key("SchlüsselSchalter3", i);
  }
  el.Cursor(0) = key("Cursor", 0);
  el.Cursor(1) = key("Cursor", 1);
  el.BeschImage = dynamic_cast<QtImage*>(plain("BeschImage"));
  el.EingabeZeile = input_;
  el.Header = plain("Header");
  el.Pseudo = plain("Pseudo");
  el.Fußzeile = footer_;
  el.Überschrift = plain("Überschrift");
  el.PseudoTaste = key("PseudoTaste");
  el.VWLanguage = dynamic_cast<QtLanguage*>(plain("VWLanguage"));
  return site;
}

QtElement* PanelHost::element(const std::string& name, int index) const {
  auto it = elements_.find(elementId(name, index));
  return it == elements_.end() ? nullptr : it->second.get();
}

QWidget* PanelHost::widget(const std::string& name, int index) const {
  // An index on the footer means one of its keys, 1 to 11, and not an element of its own: 3 gives
  // the third button, 12 gives null. Without an index the footer's whole widget is found below.
  if (name == "Fußzeile" && index != design::kNoIndex)
    return index >= 1 && index <= 11 ? footer_->button(index) : nullptr;
  if (name == "surface") return surfaceWidget_;
  QtElement* e = element(name, index);
  return e ? e->widget() : nullptr;
}

QWidget* PanelHost::window() const {
  return window_.data();
}

QWidget* PanelHost::keyboardTarget() const {
  QWidget* focus = QApplication::focusWidget();
  // Focus outside this window, or none at all, sends the keys to the surface instead.
  return focus && window_ && window_->isAncestorOf(focus) ? focus : surfaceWidget_;
}

void PanelHost::start() {
  // A second start while a control exists changes nothing; after terminate() a new control can be
  // started.
  if (control_) return;
  // The language is the one the variables name when the control starts.
  env_.texts = rt_.languageTexts();
  // The elements were first shown with the texts loaded at construction, so they are shown again
  // before the control sees them.
  for (auto& [id, e] : elements_) e->applyAll();
  control_ = std::make_unique<Orlenta>(ctx_, site());
  control_->Initialize();
  afterEvent();
}

void PanelHost::show() {
  window_->resize(window_->size().expandedTo(surfaceWidget_->size()));
  window_->show();
  window_->activateWindow();
  if (control_) control_->Show();
  afterEvent();
}

void PanelHost::resize(float widthTwips, float heightTwips) {
  // The widget takes its new size first, so that the control's Resize() runs against it.
  surfaceWidget_->resize(env_.px(widthTwips), env_.py(heightTwips));
  if (control_) control_->Resize();
  afterEvent();
}

void PanelHost::terminate() {
  if (!control_) return;
  // Terminate() needs the living control; the final afterEvent() then saves what it and the
  // destruction changed.
  control_->Terminate();
  control_.reset();
  afterEvent();
}

QImage PanelHost::screenshot() const {
  return surfaceWidget_->grab().toImage();
}

bool PanelHost::saveVariables() {
  return rt_.saveVariables();
}

void PanelHost::afterEvent() {
  saveVariables();
  // The window only grows: at 800x600 with a surface of 1000x500 it becomes 1000x600. Nothing is
  // resized once either widget is gone.
  if (window_ && surfaceWidget_)
    window_->resize(window_->size().expandedTo(surfaceWidget_->size()));
}

void PanelHost::keyBound(int16_t keyCode) {
  // The search does not stop at the first match, so a code bound to several keys actuates each of
  // them. A binding whose element is missing or is no key is passed over.
  for (const runtime::KeyBinding& b : runtime::kKeyBindings)
    if (b.keyCode == keyCode)
      if (auto* key = dynamic_cast<QtKey*>(element(std::string(b.element), b.index)))
        key->actuate();
}

}  // namespace orlenta::qt
