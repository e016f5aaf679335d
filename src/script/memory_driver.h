#pragma once
// The headless driver: one control on the in-memory platform, its panel folder in the memory
// file store. Used by the tests of this folder and by anyone who wants to run a script without
// a screen. Pictures load only when their file is in the panel folder, so a panel folder with
// a missing picture shows the same message as on the panel.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "control/shell/orlenta.h"
#include "hosts/memory/memory_platform.h"
#include "model/keypad_model.h"
#include "runtime/reports/save_notice.h"
#include "script/script_driver.h"

namespace orlenta::script {

class MemoryDriver : public ScriptDriver {
 public:
  MemoryDriver();
  ~MemoryDriver() override;

  // Copies every file of a panel folder on disk into the file store (the original is never
  // written); the reason when the folder cannot be used.
  std::optional<std::string> loadPanel(const std::filesystem::path& folder);

  // The platform below, for tests that want to look closer than a dump does.
  memory::MemoryPlatform& platform() { return mp_; }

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

 private:
  class PanelPictures;

  // A relative panel file name turned into its full path, as ResolvePath does, but without
  // counting as a call of it.
  std::string resolve(const std::string& name) const;
  // A full path below the panel folder as the dumps show it ("Orlenta/Key_1280.gif").
  std::optional<std::string> shownPicture(const std::string& path) const;
  // The key that holds the keyboard focus, or nullptr: keys reach only that one.
  memory::MemoryKey* focusedKey();
  // What the host does after every event: tells the operator of a failed write.
  void afterEvent();
  // The keypad stands while the input line is shown; it opens on its first page.
  void followInputLine();
  std::optional<std::string> displayConfig() const;
  std::optional<std::string> notSavedText();
  // A text of the loaded folder's language file, as the Qt host reads it.
  std::optional<std::string> languageText(const std::string& key);

  memory::MemoryPlatform mp_;
  std::unique_ptr<PanelPictures> pictures_;
  runtime::WatchedFiles files_{mp_.files};
  Context ctx_;
  std::unique_ptr<memory::MemorySite> site_;
  std::unique_ptr<Orlenta> control_;
  // The on-screen keypad, when Ch-1.param_client<.tastenfeld> asks for one at start.
  std::optional<runtime::KeypadModel> keypad_;
  bool keypadShown_ = false;
  int keypadLevel_ = 0;
};

}  // namespace orlenta::script
