/*
 * Plays the runtime's services from maps and lists that a test can fill and read. Each operation
 * asks Faults before it touches its own state, so one that is stopped by an exception leaves no
 * record behind. The factory hands out shared variables and panel services, but a new
 * error-message server on every call.
 */
#include "hosts/memory/memory_services.h"

#include <algorithm>

#include "base/line_splitter.h"

namespace orlenta::memory {

void MemoryVariables::SetValue(const std::string& name, const Variant& value) {
  faults_.check("SetValue", name);
  values[name] = value;
  writes.emplace_back(name, value);
}

Variant MemoryVariables::GetValue(const std::string& name) {
  faults_.check("GetValue", name);
  // Looking up with find keeps a read from adding an empty entry to values.
  auto it = values.find(name);
  return it == values.end() ? Variant() : it->second;
}

std::string MemoryPanelServices::ResolvePath(const std::string& name) {
  faults_.check("ResolvePath", name);
  // With root "/panel", the name "Parameter\Modbus.ini" gives "/panel/Parameter/Modbus.ini".
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return root + "/" + path;
}

bool MemoryPanelServices::QueryPermission() {
  faults_.check("QueryPermission");
  return permission;
}

void MemoryErrServer::ErrMessage(double number, const std::string& description,
                                 const std::string& source, const std::string& reportText,
                                 bool created) {
  faults_.check("ErrMessage");
  // The list belongs to the factory, so a report outlives the server that took it.
  reports_.push_back({number, description, source, reportText, created, id_});
}

void MemoryErrServer::CloseMe() {
  faults_.check("CloseMe");
  ++closed_;
}

void MemoryMessages::showMessage(const std::string& text) {
  faults_.check("MessageBox", text);
  shown.push_back(text);
}

PicturePtr MemoryPictures::load(const std::string& fullPath) {
  faults_.check("picture", fullPath);
  if (allMissing || missing.count(fullPath) != 0) throw failure(err::kFileNotFound);
  loaded.push_back(fullPath);
  return std::make_shared<MemoryPicture>(fullPath);
}

namespace {
class StringLineReader : public LineReader {
 public:
  // The splitter is built from the member text_, since the argument of the same content has been
  // moved from; text_ must stay declared before lines_.
  StringLineReader(Faults& faults, std::string path, std::string text)
      : faults_(faults), path_(std::move(path)), text_(std::move(text)), lines_(text_) {}
  bool readLine(std::string& line) override {
    // Asked again for each line, so reading can also fail after some lines were delivered.
    faults_.check("read", path_);
    return lines_.next(line);
  }

 private:
  Faults& faults_;
  std::string path_;
  std::string text_;
  runtime::LineSplitter lines_;
};
}  // namespace

std::unique_ptr<LineReader> MemoryFiles::openForReading(const std::string& path) {
  // A fault here gives null, just as a missing file does, instead of an exception.
  if (faults_.fails("open", path)) return nullptr;
  auto it = files.find(path);
  if (it == files.end()) return nullptr;
  return std::make_unique<StringLineReader>(faults_, path, it->second);
}

void MemoryFiles::replaceContents(const std::string& path, const std::string& contents) {
  faults_.check("write", path);
  files[path] = contents;
  ++writes;
}

float MemoryScreen::twipsPerPixelX() {
  faults_.check("TwipsPerPixelX");
  return twipsX;
}

float MemoryScreen::twipsPerPixelY() {
  faults_.check("TwipsPerPixelY");
  return twipsY;
}

std::string MemoryComponent::fileName() {
  faults_.check("ComponentFile");
  return name;
}

std::shared_ptr<VariableAccess> MemoryObjects::createVariableAccess() {
  faults_.check("CreateObject", "VariableAccess");
  return variables_;
}

std::shared_ptr<PanelServices> MemoryObjects::createPanelServices() {
  faults_.check("CreateObject", "PanelServices");
  return panel_;
}

std::shared_ptr<ErrMessageServer> MemoryObjects::createErrMessageServer() {
  faults_.check("CreateObject", "ErrMessageServer");
  // The number is raised before it is passed on, so the first server gets 1. A creation stopped by
  // the check above uses up no number.
  return std::make_shared<MemoryErrServer>(faults_, reports, closed, ++serversCreated);
}

}  // namespace orlenta::memory
