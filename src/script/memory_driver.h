#pragma once
// The headless host: one control on a panel folder's runtime, as on the Qt host (the files of
// the folder, the variable journal, the audit, the controller), with the in-memory screen,
// message boxes, pictures and elements in place of widgets. Scripts run on it without a screen;
// what a script changes reaches the folder's files. Pictures load when their file is in the
// folder, so a folder with a missing picture shows the same message as on the panel.

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hosts/memory/memory_platform.h"
#include "model/keypad_model.h"
#include "runtime/files/picture_cache.h"
#include "script/runtime_dumps.h"
#include "script/script_driver.h"
#include "session/panel_runtime.h"
#include "session/panel_session.h"

namespace orlenta::script {

class MemoryDriver : public ScriptDriver {
 public:
  // The folder is written as the panel writes it: give it a copy. Throws a Failure when the
  // folder cannot be used, as the panel's runtime does. Reports go to the folder's log and
  // to `errorStream` (nullptr: the log only).
  explicit MemoryDriver(const std::string& folder, std::FILE* errorStream = nullptr);
  ~MemoryDriver() override;

  // The runtime and the messages shown, for tests that look closer than a dump does.
  runtime::PanelRuntime& runtime() { return rt_; }
  const std::vector<std::string>& shownMessages() const { return messages_.shown; }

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
  void press(Key key) override;
  std::optional<std::string> touchKeypad(const std::string& key) override;
  std::optional<std::string> screenshot(const std::string& file) override;
  void wait(std::chrono::milliseconds span) override;
  bool settleController() override;

  VarsInspection vars() override;
  VarInspection var(const std::string& name) override;
  FileInspection file(const std::string& name) override;
  FooterInspection footer() override;
  ElementInspection element(const std::string& name, std::optional<int> index) override;
  InputInspection input() override;
  SurfaceInspection surface() override;
  StateInspection state() override;
  ReportsInspection reports() override;
  MessagesInspection messages() override;
  KeypadInspection keypad() override;
  AuditInspection audit() override { return inspectAudit(rt_); }
  LevelsInspection levels() override { return inspectLevels(*session_); }
  SaveInspection save() override { return inspectSave(rt_); }

 private:
  class FolderPictures;

  // A full path below the panel folder as the dumps show it ("Orlenta/Key_1280.gif").
  std::optional<std::string> shownPicture(const std::string& path) const;
  // The key that holds the keyboard focus, or nullptr: keys reach only that one.
  memory::MemoryKey* focusedKey();
  // The keypad stands while the input line is shown; it opens on its first page, in the
  // layout the display configuration asks for.
  void followInputLine();

  runtime::PanelRuntime rt_;
  memory::MemoryScreen screen_{rt_.faults};
  memory::MemoryComponent component_{rt_.faults};
  memory::MemoryMessages messages_{rt_.faults};
  std::unique_ptr<FolderPictures> pictures_;
  std::unique_ptr<runtime::PictureCache> cachedPictures_;
  std::unique_ptr<session::PanelSession> session_;
  std::unique_ptr<memory::MemorySite> site_;
  // The on-screen keypad, when Ch-1.param_client<.tastenfeld> asks for one at start.
  std::optional<runtime::KeypadModel> keypad_;
  bool keypadShown_ = false;
  int keypadLevel_ = 0;
};

}  // namespace orlenta::script
