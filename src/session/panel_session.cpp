#include "session/panel_session.h"

namespace orlenta::session {

namespace {

Platform platformOf(runtime::PanelRuntime& rt, const HostParts& host) {
  Platform p = rt.platform();
  p.screen = host.screen;
  p.component = host.component;
  p.messages = host.messages;
  p.pictures = host.pictures;
  return p;
}

}  // namespace

PanelSession::PanelSession(runtime::PanelRuntime& rt, HostParts host)
    : rt_(rt), ctx_(platformOf(rt, host)) {
  rt_.attach(&ctx_);
  rt_.operatorMessages = host.messages;
  rt_.faults.caller = [this] { return ctx_.currentProcedure(); };
  marks_.fill(LevelMark::None);
  unknown_.fill(0);
  rt_.startController();
}

PanelSession::~PanelSession() {
  close();
}

void PanelSession::close() noexcept {
  if (closed_) return;
  // Set first, so the destructor's call after an explicit close does nothing.
  closed_ = true;
  control_.reset();
  // No message box while the host goes: a last failure goes to standard error.
  rt_.attach(nullptr);
  rt_.saveVariables();
  rt_.stopController();
  rt_.operatorMessages = nullptr;
  // The callback captures this session, and the runtime lives on after it.
  rt_.faults.caller = nullptr;
}

bool PanelSession::start(ContainerSite site) {
  if (control_) return true;
  control_ = std::make_unique<Orlenta>(ctx_, site);
  {
    // What the start-up sets is the application's, as the host's options are.
    const runtime::AuditedVariables::ApplicationsOwn own(*rt_.audited);
    control_->Initialize();
  }
  return afterEvent();
}

bool PanelSession::show() {
  if (control_) control_->Show();
  if (repaint) repaint();
  return afterEvent();
}

bool PanelSession::resize() {
  if (control_) control_->Resize();
  if (repaint) repaint();
  return afterEvent();
}

bool PanelSession::terminate() {
  if (!control_) return true;
  control_->Terminate();
  control_.reset();
  // Without a control followController returns early, so old marks would stay.
  marks_.fill(LevelMark::None);
  return afterEvent();
}

bool PanelSession::afterEvent() noexcept {
  const bool saved = rt_.saveVariables();
  followController(false);
  hostStep();
  return saved;
}

void PanelSession::hostStep() noexcept {
  if (control_ && control_->state().shown)
    unknown_ = session::unknownFlags(control_->state());
  else
    unknown_.fill(0);
  if (!afterSave) return;
  try {
    afterSave();
  } catch (...) {
    // The host's own painting: the save has gone through.
  }
}

bool PanelSession::pollController() noexcept {
  if (closed_) return false;
  const runtime::ModbusVariables::News news = rt_.pollController();
  if (!news.any()) return false;
  // News of the link alone passes false: marks are refreshed, nothing is read again.
  followController(news.values);
  hostStep();
  return true;
}

bool PanelSession::settleController(std::chrono::milliseconds within) noexcept {
  const bool settled = rt_.settle(within);
  pollController();
  return settled;
}

bool PanelSession::settleController() noexcept {
  return settleController(rt_.longestSave());
}

// An entry open in the input line waits as much as a change does.
bool PanelSession::changesWait() const {
  const InstanceState& s = control_->state();
  if (s.Geaendert != kFalse) return true;
  Dispatch* line = control_->instance().el.EingabeZeile;
  try {
    return line != nullptr && toBoolean(line->get("Visible")) != kFalse;
  } catch (...) {
    // An unreadable Visible counts as no open entry.
    return false;
  }
}

void PanelSession::followController(bool valuesMoved) noexcept {
  // An application's own variables: read again when they changed and no change waits.
  if (!rt_.controller && rt_.master && control_ && valuesMoved && !changesWait()) {
    event([&] { control_->WerteLesen(); });
    return;
  }
  if (!rt_.controller || !control_) return;
  try {
    LiveLevels live = liveLevels(*rt_.controller, changesWait());
    // Before the first show the screen has nothing to follow (not even its key pictures'
    // folder): the show reads what the scans brought.
    if (live.reread && valuesMoved && control_->state().shown) {
      event([&] { control_->WerteLesen(); });
      return;  // its own step marks the levels
    }
    marks_ = live.marks;
  } catch (...) {
  }
}

}  // namespace orlenta::session
