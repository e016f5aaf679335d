#include <orlenta/panel_widget.h>

#include <QLabel>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "base/failure.h"
#include "base/variable_names.h"
#include "control/instance/instance.h"
#include "hosts/qt/panel_host.h"
#include "hosts/qt/widget/finishing_panels.h"

namespace orlenta {

namespace {

Q_LOGGING_CATEGORY(panelReports, "orlenta.panel")

}  // namespace

struct PanelWidget::Session {
  std::unique_ptr<qt::PanelHost> host;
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
    : QWidget(parent), session_(std::make_unique<Session>()) {
  setObjectName(QStringLiteral("orlentaPanel"));
  try {
    qt::PanelHost::Options hostOptions;
    hostOptions.answerMessages = options.answerMessages;
    hostOptions.errorStream = nullptr;
    hostOptions.parent = this;
    // A widget that went from the folder a moment ago may still be finishing its save: the
    // folder is this one's once that has ended.
    qt::finishing::waitFor(options.panelFolder.toStdString());
    session_->host =
        std::make_unique<qt::PanelHost>(options.panelFolder.toStdString(), hostOptions);
  } catch (const Failure& f) {
    error_ = QString::fromStdString(f.description());
  } catch (const std::exception& e) {
    error_ = QString::fromLocal8Bit(e.what());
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
  host.runtime().received.copy = [report = options.report](const std::string& line) {
    const QString text = QString::fromStdString(line).trimmed();
    if (!report) {
      qCWarning(panelReports).noquote() << text;
      return;
    }
    try {
      report(text);
    } catch (const std::exception& e) {
      // The log file holds the report; the handler's own text says what went wrong with it.
      qCWarning(panelReports).noquote() << "report handler failed:" << e.what() << "-" << text;
    } catch (...) {
      qCWarning(panelReports).noquote() << "report handler failed:" << text;
    }
  };
  // Outcomes are told after the step that brought them, in order with the properties.
  host.runtime().saved = [this] { heard(std::nullopt); };
  host.runtime().saveFailed = [this](const std::string& reason) {
    heard(QString::fromStdString(reason));
  };
  // After every step of the session and every poll between events (the controller went off or
  // came back, a save came back from the controller or the writer).
  host.afterEachEvent = [this] { afterEvent(); };
  host.window()->move(0, 0);
  host.start();
  host.show();
}

// The GUI thread waits for no save: the control terminates, its last changes go into a save,
// every Qt object goes here, and the runtime carries the save to its outcome on a thread of
// its own. The application hears nothing more from a widget that goes; what the finish
// reports goes to the folder's error log.
PanelWidget::~PanelWidget() {
  if (!session_->host) return;
  qt::PanelHost& host = *session_->host;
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
  if (s.inNotice > 0) {
    QMetaObject::invokeMethod(
        this, [this] { afterEvent(); }, Qt::QueuedConnection);
    return;
  }
  applyLevel();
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
  if (began) told.push_back([this] { emit savingChanged(session_->saving = true); });
  for (std::optional<QString>& failure : std::exchange(s.outcomes, {}))
    told.push_back([this, failure = std::move(failure)] {
      if (failure)
        emit saveFailed(*failure);
      else
        emit saved();
    });
  if (look.pending != s.pending)
    told.push_back([this, p = look.pending] { emit pendingChanged(session_->pending = p); });
  if (!look.saving && (s.saving || began))
    told.push_back([this] { emit savingChanged(session_->saving = false); });
  if (level != s.level)
    told.push_back([this, level] { emit levelChanged(session_->level = level); });
  if (online != s.online)
    told.push_back([this, online] { emit controllerOnlineChanged(session_->online = online); });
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
