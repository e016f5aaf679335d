#include <orlenta/panel_widget.h>

#include <QLabel>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/variable_names.h"
#include "control/instance/instance.h"
#include "hosts/qt/panel_host.h"
#include "hosts/qt/widget/finishing_panels.h"
#include "session/application_permission.h"

namespace orlenta {

namespace {

Q_LOGGING_CATEGORY(panelReports, "orlenta.panel")

// A folder is a panel folder when it holds the screen's process variables or its own display
// configuration; the widget creates nothing in any other.
std::optional<QString> noPanelFolder(const QString& folder) {
  std::error_code ec;
  const std::filesystem::path root = folder.toStdString();
  if (!std::filesystem::is_directory(root, ec))
    return QStringLiteral("Panel folder not found: %1").arg(folder);
  if (std::filesystem::exists(root / "Parameter" / "Variables.txt", ec) ||
      std::filesystem::exists(root / "Orlenta" / "Orlenta.ini", ec))
    return std::nullopt;
  return QStringLiteral(
             "No panel folder (neither Parameter/Variables.txt nor Orlenta/Orlenta.ini): %1")
      .arg(folder);
}

}  // namespace

// The operator's messages to the application's handler, from the event loop: never inside a
// call the application made.
struct MessageToApplication : qt::MessageRoute {
  QPointer<PanelWidget> widget;
  std::function<void(const QString&)> handler;
  void tell(const std::string& text) override {
    if (!widget || !handler) return;
    QMetaObject::invokeMethod(
        widget.data(), [handler = handler, text = qt::shown(text)] { handler(text); },
        Qt::QueuedConnection);
  }
};

struct PanelWidget::Session {
  Session(const Options& o) : options(o) { messageRoute.handler = o.message; }
  Options options;
  MessageToApplication messageRoute;
  std::unique_ptr<qt::PanelHost> host;
  bool startQueued = false;
  // As the application was last told.
  bool pending = false;
  bool saving = false;
  // The control's own change flag, and the saves the runtime had collected, at the last look.
  bool edited = false;
  uint64_t saves = 0;
  // The operator's changes went into a save that is not committed yet (or failed, and goes
  // again with the next).
  bool handedOver = false;
  // The runtime's outcomes not yet told, in order: nullopt for saved(), else why it failed.
  std::vector<std::optional<QString>> outcomes;
  int level = 0;
  bool online = true;
  // A level asked for while changes were pending; 0: none.
  int wantedLevel = 0;
  // Inside a notice from the host: a restart of the control waits for the event loop.
  int inNotice = 0;
  QSize hint;

  // What the save of the operator's changes means now for the application.
  struct SaveLook {
    bool handedNow = false;  // this step handed them over (OK), or a failed one again
    bool saving = false;
    bool pending = false;
  };
  SaveLook lookAtSave(const runtime::PanelRuntime& rt, bool editedNow);
};

// OK is the step that ends the control's changes with a save; ESC ends them without one. The
// save's outcome is when the runtime has none left under way: committed, or failed (its
// changes then go again with the next save, as a save of their own).
PanelWidget::Session::SaveLook PanelWidget::Session::lookAtSave(const runtime::PanelRuntime& rt,
                                                                bool editedNow) {
  SaveLook look;
  look.handedNow = rt.savesCollected() != saves && ((edited && !editedNow) || handedOver);
  edited = editedNow;
  saves = rt.savesCollected();
  if (look.handedNow) handedOver = true;
  if (handedOver && !rt.saving() && rt.saveStep() != runtime::SaveStep::Failed) handedOver = false;
  look.saving = handedOver && rt.saving();
  look.pending = editedNow || handedOver;
  return look;
}

PanelWidget::PanelWidget(const Options& options, QWidget* parent)
    : QWidget(parent), session_(std::make_unique<Session>(options)) {
  setObjectName(QStringLiteral("orlentaPanel"));
  if (auto why = noPanelFolder(options.panelFolder)) {
    error_ = *why;
  } else {
    try {
      qt::PanelHost::Options hostOptions;
      hostOptions.answerMessages = options.answerMessages;
      hostOptions.errorStream = nullptr;
      hostOptions.parent = this;
      if (options.message) hostOptions.messageRoute = &session_->messageRoute;
      hostOptions.variables = options.variables;
      // A widget that went from the folder a moment ago may still be finishing its save: the
      // folder is this one's once that has ended.
      qt::finishing::waitFor(options.panelFolder.toStdString());
      session_->host =
          std::make_unique<qt::PanelHost>(options.panelFolder.toStdString(), hostOptions);
      runtime::PanelRuntime& rt = session_->host->runtime();
      if (options.permission)
        rt.objects.embed(nullptr, std::make_shared<runtime::ApplicationPermission>(
                                      rt.services, options.permission, rt.faults));
    } catch (const Failure& f) {
      error_ = QString::fromStdString(f.description());
    } catch (const std::exception& e) {
      error_ = QString::fromLocal8Bit(e.what());
    }
  }
  if (!session_->host) {
    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(error_, this);
    message->setObjectName(QStringLiteral("orlentaPanelError"));
    message->setWordWrap(true);
    layout->addWidget(message);
    return;
  }
  qt::PanelHost& host = *session_->host;
  session_->messageRoute.widget = this;
  host.runtime().received.copy = [this](const std::string& line) { report(line); };
  // Outcomes are told after the step that brought them, in order with the properties.
  host.runtime().saved = [this] { heard(std::nullopt); };
  host.runtime().saveFailed = [this](const std::string& reason) {
    heard(QString::fromStdString(reason));
  };
  // After every step of the session and every poll between events (the controller went off or
  // came back, a save came back from the controller or the writer).
  host.afterEachEvent = [this] { afterEvent(); };
  host.window()->move(0, 0);
  // The keyboard focus is the application's to give: by a touch on the panel or setFocus,
  // which hand it to the key that takes the operator's keys; never by the window's activation
  // or the tab chain.
  QWidget* keys = host.widget("PseudoTaste");
  keys->setFocusPolicy(Qt::ClickFocus);
  setFocusPolicy(Qt::ClickFocus);
  setFocusProxy(keys);
}

// Every report reaches the application on the GUI thread, whichever thread made it.
void PanelWidget::report(const std::string& line) {
  const auto deliver = [this, text = QString::fromStdString(line).trimmed()] {
    const auto& handler = session_->options.report;
    if (!handler) {
      qCWarning(panelReports).noquote() << text;
      return;
    }
    try {
      handler(text);
    } catch (const std::exception& e) {
      // The log file holds the report; the handler's own text says what went wrong.
      qCWarning(panelReports).noquote() << "report handler failed:" << e.what() << "-" << text;
    } catch (...) {
      qCWarning(panelReports).noquote() << "report handler failed:" << text;
    }
  };
  if (QThread::currentThread() == thread())
    deliver();
  else
    QMetaObject::invokeMethod(this, deliver, Qt::QueuedConnection);
}

void PanelWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Session& s = *session_;
  if (!s.host || s.startQueued) return;
  s.startQueued = true;
  QMetaObject::invokeMethod(
      this, [this] { startScreen(); }, Qt::QueuedConnection);
}

// The container's start and first show, from the event loop: what they tell the operator
// comes after the application's own call has returned.
void PanelWidget::startScreen() {
  Session& s = *session_;
  ++s.inNotice;
  s.host->start();
  s.host->show();
  --s.inNotice;
  afterEvent();
}

void PanelWidget::save() {
  pressFooterKey(kOkKey);
}

void PanelWidget::discard() {
  pressFooterKey(kEscKey);
}

void PanelWidget::reload() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        Session& s = *session_;
        if (!s.host || !s.host->control()) return;
        const InstanceState& state = s.host->control()->state();
        if (state.OkEscAktiv == kTrue) {
          pressFooterKey(kEscKey);
          return;
        }
        s.host->control()->WerteLesen();
        afterEvent();
      },
      Qt::QueuedConnection);
}

// OK and ESC are footer keys 10 and 11 while changes are pending; a key the screen does not
// offer now (the operator is typing a password, nothing is pending) does nothing.
void PanelWidget::pressFooterKey(int key) {
  QMetaObject::invokeMethod(
      this,
      [this, key] {
        Session& s = *session_;
        if (!s.host || !s.host->control()) return;
        if (s.host->control()->state().OkEscAktiv != kTrue) return;
        if (QPushButton* button = s.host->footer().button(key); button && button->isEnabled())
          button->click();
      },
      Qt::QueuedConnection);
}

// The GUI thread waits for no save: the control terminates, its last changes go into a save,
// every Qt object goes here, and the runtime carries the save to its outcome on a thread of
// its own. The application hears nothing more from a widget that goes; what the finish
// reports goes to the folder's error log.
PanelWidget::~PanelWidget() {
  if (!session_->host) return;
  qt::PanelHost& host = *session_->host;
  if (host.control() && host.control()->state().Geaendert == kTrue) {
    try {
      host.runtime().objects.createErrMessageServer()->ErrMessage(
          0, "Changes not saved: discarded as the screen closed", "PanelWidget", "~PanelWidget",
          false);
    } catch (...) {
      // The log refused it; the changes go all the same.
    }
  }
  host.afterEachEvent = nullptr;
  host.runtime().saved = nullptr;
  host.runtime().saveFailed = nullptr;
  host.terminate();
  host.runtime().received.copy = nullptr;
  qt::PanelHost::Remains remains = host.release();
  // The window's widgets go while the runtime they were made for is still here.
  session_->host.reset();
  qt::finishing::finish(std::move(remains));
}

bool PanelWidget::isValid() const {
  return session_->host != nullptr;
}

QString PanelWidget::errorString() const {
  return error_;
}

QSize PanelWidget::sizeHint() const {
  if (!session_->host) return QWidget::sizeHint();
  return session_->host->surface()->size();
}

QSize PanelWidget::minimumSizeHint() const {
  // The screen is laid out at its design size and does not reflow: any less cuts keys off.
  if (!session_->host) return QWidget::minimumSizeHint();
  return sizeHint();
}

int PanelWidget::level() const {
  return session_->level;
}

bool PanelWidget::pending() const {
  return session_->pending;
}

bool PanelWidget::saving() const {
  return session_->saving;
}

bool PanelWidget::controllerOnline() const {
  return session_->online;
}

void PanelWidget::setLevel(int level) {
  Session& s = *session_;
  if (!s.host || level < kFirstLevel || level > kLastLevel) return;
  s.wantedLevel = level == s.level ? 0 : level;
  if (s.wantedLevel == 0 || s.pending) return;
  // The control starts again with the new level on the next turn of the event loop, outside
  // the application's call.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (session_->wantedLevel != 0 && !session_->pending) applyLevel();
      },
      Qt::QueuedConnection);
}

// The control reads the operator's level when it starts: the level variable is set and the
// control started again, which nothing pending can lose.
void PanelWidget::applyLevel() {
  Session& s = *session_;
  const int level = std::exchange(s.wantedLevel, 0);
  qt::PanelHost& host = *s.host;
  ++s.inNotice;
  // The application's setting, as --level is: saved, and no change of the operator's to audit.
  host.variables().assign(vars::kPasswortStufe, Variant(static_cast<int16_t>(level)));
  // Not started yet: the start reads it.
  if (!host.started()) {
    --s.inNotice;
    return;
  }
  host.terminate();
  host.start();
  host.show();
  --s.inNotice;
  afterEvent();
}

// Inside the runtime's poll: told once the step or the poll has ended, at the latest from the
// event loop.
void PanelWidget::heard(std::optional<QString> failure) {
  session_->outcomes.push_back(std::move(failure));
  QMetaObject::invokeMethod(
      this, [this] { afterEvent(); }, Qt::QueuedConnection);
}

void PanelWidget::afterEvent() {
  Session& s = *session_;
  if (!s.host || !s.host->control() || s.inNotice > 0) return;
  runtime::PanelRuntime& rt = s.host->runtime();
  const InstanceState& state = s.host->control()->state();
  const Session::SaveLook look = s.lookAtSave(rt, state.Geaendert == kTrue);
  const int level = state.AktuelleStufe;
  const bool online = !rt.controllerOffline();

  // In the header's order, each state set as it is told; a save that came back within its
  // own step is still told as one that began.
  std::vector<std::function<void()>> told;
  const bool began = (look.saving || look.handedNow) && !s.saving;
  if (began) told.push_back([this] { Q_EMIT savingChanged(session_->saving = true); });
  for (std::optional<QString>& failure : std::exchange(s.outcomes, {}))
    told.push_back([this, failure = std::move(failure)] {
      if (failure)
        Q_EMIT saveFailed(*failure);
      else
        Q_EMIT saved();
    });
  if (look.pending != s.pending)
    told.push_back([this, p = look.pending] { Q_EMIT pendingChanged(session_->pending = p); });
  if (!look.saving && (s.saving || began))
    told.push_back([this] { Q_EMIT savingChanged(session_->saving = false); });
  if (level != s.level)
    told.push_back([this, level] { Q_EMIT levelChanged(session_->level = level); });
  if (online != s.online)
    told.push_back([this, online] { Q_EMIT controllerOnlineChanged(session_->online = online); });
  // A slot may delete the widget (deleteLater() is the safe way): nothing of it is touched then.
  const QPointer<PanelWidget> alive(this);
  ++s.inNotice;
  for (const std::function<void()>& tell : told) {
    tell();
    if (!alive) return;
  }
  --s.inNotice;
  if (const QSize hint = sizeHint(); hint != s.hint) {
    s.hint = hint;
    updateGeometry();
  }
  if (!look.pending && s.wantedLevel != 0)
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (session_->wantedLevel != 0 && !session_->pending) applyLevel();
        },
        Qt::QueuedConnection);
}

void PanelWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (session_->host) session_->host->window()->resize(event->size().expandedTo(sizeHint()));
}

}  // namespace orlenta
