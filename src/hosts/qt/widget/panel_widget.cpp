#include <orlenta/panel_widget.h>

#include <QLabel>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <exception>

#include "base/failure.h"
#include "base/variable_names.h"
#include "control/instance/instance.h"
#include "hosts/qt/panel_host.h"

namespace orlenta {

namespace {

Q_LOGGING_CATEGORY(panelReports, "orlenta.panel")

}  // namespace

struct PanelWidget::Session {
  std::unique_ptr<qt::PanelHost> host;
  bool pending = false;
  int level = 0;
  bool online = true;
  // A level asked for while changes were pending; 0: none.
  int wantedLevel = 0;
  // Inside a notice from the host: a restart of the control waits for the event loop.
  int inNotice = 0;
  QSize hint;
};

PanelWidget::PanelWidget(const Options& options, QWidget* parent)
    : QWidget(parent), session_(std::make_unique<Session>()) {
  setObjectName(QStringLiteral("orlentaPanel"));
  try {
    qt::PanelHost::Options hostOptions;
    hostOptions.answerMessages = options.answerMessages;
    hostOptions.errorStream = nullptr;
    hostOptions.parent = this;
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
  host.runtime().saved = [this] {
    ++session_->inNotice;
    emit saved();
    --session_->inNotice;
  };
  host.runtime().saveFailed = [this](const std::string& reason) {
    ++session_->inNotice;
    emit saveFailed(QString::fromStdString(reason));
    --session_->inNotice;
  };
  // After every step of the session, also when the controller's thread brought news (the
  // controller went off or came back, a save came back): the host's wake polls for it.
  host.afterEachEvent = [this] { afterEvent(); };
  host.window()->move(0, 0);
  host.start();
  host.show();
}

PanelWidget::~PanelWidget() {
  if (!session_->host) return;
  qt::PanelHost& host = *session_->host;
  // The application hears nothing more from a widget that goes.
  host.afterEachEvent = nullptr;
  host.runtime().saved = nullptr;
  host.runtime().saveFailed = nullptr;
  host.terminate();
  session_->host.reset();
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
  host.runtime().audited->SetValue(vars::kPasswortStufe, Variant(static_cast<int16_t>(level)));
  host.terminate();
  host.start();
  host.show();
  --s.inNotice;
  afterEvent();
}

void PanelWidget::afterEvent() {
  Session& s = *session_;
  if (!s.host || !s.host->control() || s.inNotice > 0) return;
  const InstanceState& state = s.host->control()->state();
  const bool pending = state.Geaendert == kTrue;
  if (pending != s.pending) {
    s.pending = pending;
    emit pendingChanged(pending);
  }
  if (state.AktuelleStufe != s.level) {
    s.level = state.AktuelleStufe;
    emit levelChanged(s.level);
  }
  const bool online = !s.host->runtime().controllerOffline();
  if (online != s.online) {
    s.online = online;
    emit controllerOnlineChanged(online);
  }
  if (const QSize hint = sizeHint(); hint != s.hint) {
    s.hint = hint;
    updateGeometry();
  }
  if (!pending && s.wantedLevel != 0)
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
