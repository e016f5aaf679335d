#pragma once
// In-memory stand-ins for the runtime's services, the error-message server, the message
// boxes, pictures and files. Each records what the control did and checks Faults first.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "control/layout/design_layout.h"
#include "model/faults.h"
#include "platform/services.h"
#include "platform/system.h"

namespace orlenta::memory {

using runtime::Call;
using runtime::Faults;
using runtime::kInjectedNumber;

class MemoryVariables : public VariableAccess {
 public:
  explicit MemoryVariables(Faults& faults) : faults_(faults) {}
  void SetValue(const std::string& name, const Variant& value) override;
  // A variable that was never set gives Empty.
  Variant GetValue(const std::string& name) override;

  std::map<std::string, Variant> values;
  std::vector<std::pair<std::string, Variant>> writes;  // every SetValue, in order

 private:
  Faults& faults_;
};

class MemoryPanelServices : public PanelServices {
 public:
  explicit MemoryPanelServices(Faults& faults) : faults_(faults) {}
  // The name below `root`, backslashes turned into slashes.
  std::string ResolvePath(const std::string& name) override;
  bool QueryPermission() override;

  std::string root = "/panel";
  bool permission = true;

 private:
  Faults& faults_;
};

struct Report {
  double number;
  std::string description, source, text;
  bool created;
  int server;  // which server took it: 1 for the first one created, and so on
};

class MemoryErrServer : public ErrMessageServer {
 public:
  MemoryErrServer(Faults& faults, std::vector<Report>& reports, int& closed, int id)
      : faults_(faults), reports_(reports), closed_(closed), id_(id) {}
  void ErrMessage(double number, const std::string& description, const std::string& source,
                  const std::string& reportText, bool created) override;
  void CloseMe() override;

 private:
  Faults& faults_;
  std::vector<Report>& reports_;
  int& closed_;
  int id_;
};

class MemoryMessages : public MessageBoxes {
 public:
  explicit MemoryMessages(Faults& faults) : faults_(faults) {}
  void showMessage(const std::string& text) override;
  std::vector<std::string> shown;

 private:
  Faults& faults_;
};

class MemoryPicture : public Picture {
 public:
  explicit MemoryPicture(std::string path) : path_(std::move(path)) {}
  const std::string& path() const override { return path_; }

 private:
  std::string path_;
};

class MemoryPictures : public PictureLoader {
 public:
  explicit MemoryPictures(Faults& faults) : faults_(faults) {}
  // Every picture loads unless its path is in `missing` (or `allMissing` is set).
  PicturePtr load(const std::string& fullPath) override;
  std::set<std::string> missing;
  bool allMissing = false;
  std::vector<std::string> loaded;

 private:
  Faults& faults_;
};

class MemoryFiles : public FileStore {
 public:
  explicit MemoryFiles(Faults& faults) : faults_(faults) {}
  std::unique_ptr<LineReader> openForReading(const std::string& path) override;
  void replaceContents(const std::string& path, const std::string& contents) override;
  // A file whose opening fails ("open" fault) is still there.
  bool exists(const std::string& path) override { return files.count(path) != 0; }
  std::map<std::string, std::string> files;
  int writes = 0;

 private:
  Faults& faults_;
};

class MemoryScreen : public ScreenMetrics {
 public:
  explicit MemoryScreen(Faults& faults) : faults_(faults) {}
  float twipsPerPixelX() override;
  float twipsPerPixelY() override;
  float twipsX = design::kTwipsPerPixel, twipsY = design::kTwipsPerPixel;

 private:
  Faults& faults_;
};

class MemoryComponent : public ComponentFile {
 public:
  explicit MemoryComponent(Faults& faults) : faults_(faults) {}
  std::string fileName() override;
  std::string name = "/opt/panel/bin/Orlenta.ocx";

 private:
  Faults& faults_;
};

class MemoryObjects : public ObjectFactory {
 public:
  MemoryObjects(Faults& faults, std::shared_ptr<MemoryVariables> variables,
                std::shared_ptr<MemoryPanelServices> panel)
      : faults_(faults), variables_(std::move(variables)), panel_(std::move(panel)) {}
  std::shared_ptr<VariableAccess> createVariableAccess() override;
  std::shared_ptr<PanelServices> createPanelServices() override;
  std::shared_ptr<ErrMessageServer> createErrMessageServer() override;

  std::vector<Report> reports;
  int closed = 0;  // CloseMe calls
  int serversCreated = 0;

 private:
  Faults& faults_;
  std::shared_ptr<MemoryVariables> variables_;
  std::shared_ptr<MemoryPanelServices> panel_;
};

}  // namespace orlenta::memory
