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
}

PanelSession::~PanelSession() {
  close();
}

void PanelSession::close() noexcept {
  if (closed_) return;
  closed_ = true;
  control_.reset();
  // No message box while the host goes: a last failure goes to standard error.
  rt_.attach(nullptr);
  rt_.saveVariables();
  rt_.operatorMessages = nullptr;
  rt_.faults.caller = nullptr;
}

bool PanelSession::start(ContainerSite site) {
  if (control_) return true;
  control_ = std::make_unique<Orlenta>(ctx_, site);
  control_->Initialize();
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
  return afterEvent();
}

bool PanelSession::afterEvent() noexcept {
  const bool saved = rt_.saveVariables();
  if (afterSave) {
    try {
      afterSave();
    } catch (...) {
      // The host's own painting: the save has gone through.
    }
  }
  return saved;
}

}  // namespace orlenta::session
