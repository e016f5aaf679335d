#pragma once
// Session scripts on the Qt host: every step as the panel would get it, with real Qt mouse and
// key events on the panel's widgets, and every dump from what the host's elements hold.

#include <QPointer>
#include <chrono>
#include <string>

#include "hosts/qt/keypad.h"
#include "hosts/qt/panel_host.h"
#include "script/script_driver.h"

namespace orlenta::qt {

class QtScriptDriver : public script::ScriptDriver {
 public:
  // The host should answer message boxes at once (PanelHost::Options::answerMessages).
  explicit QtScriptDriver(PanelHost& host) : host_(host) {}

  void set(const std::string& variable, const Variant& value) override;
  void permit(bool permitted) override;
  void fail(const std::string& operation, const std::vector<std::string>& arguments) override;

  void start() override;
  void show() override;
  void resize(float width, float height) override;
  void terminate() override;
  void call(identity::MemberId operation, std::vector<Variant>& arguments) override;

  void touch(const std::string& element, std::optional<int> index) override;
  void type(const std::u32string& text) override;
  void press(script::Key key) override;
  std::optional<std::string> touchKeypad(const std::string& key) override;
  std::optional<std::string> screenshot(const std::string& file) override;
  void wait(std::chrono::milliseconds span) override;
  bool settleController() override;

  script::VarsInspection vars() override;
  script::VarInspection var(const std::string& name) override;
  script::FileInspection file(const std::string& name) override;
  script::FooterInspection footer() override;
  script::ElementInspection element(const std::string& name, std::optional<int> index) override;
  script::InputInspection input() override;
  script::SurfaceInspection surface() override;
  script::StateInspection state() override;
  script::ReportsInspection reports() override;
  script::MessagesInspection messages() override;
  script::KeypadInspection keypad() override;
  script::AuditInspection audit() override;
  script::LevelsInspection levels() override;
  script::SaveInspection save() override;

 private:
  // A full path below the panel folder as the dumps show it ("Orlenta/Key_1280.gif").
  std::optional<std::string> shownPicture(const std::string& path) const;
  std::string resolved(const std::string& name) const;
  // Lets Qt deliver what the step posted (layout, paint, focus) before the next step.
  void deliverPosted();

  PanelHost& host_;
  // The keypad, when the panel's setting asks for one at the first start; the screen owns it.
  QPointer<Keypad> keypad_;
};

}  // namespace orlenta::qt
