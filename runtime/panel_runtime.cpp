/*
 * Wires one panel folder into the platform that the control runs on. The constructor builds the
 * variable store, the auditing layer over it and the folder services, then loads the variables.
 * PanelObjects hands these out on request, with the auditing layer as the variable access, so that
 * writes made there pass through it to the store. The host calls saveVariables() to make changes
 * durable, and the destructor folds what the journal still holds.
 */
#include "runtime/panel_runtime.h"

#include <cstdio>
#include <filesystem>

#include "base/failure.h"

namespace orlenta::runtime {

namespace {

// Folding the journal is housekeeping: when it fails the journal simply stays.
void compactVariables(VariableStore& store) noexcept {
  try {
    store.compact();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orlenta: process variables not folded into %s: %s\n",
                 store.path().c_str(), e.what());
  }
}

// Returns its argument so that the check can run inside the initializer list, before the disk is
// built on the folder. An error while looking counts as no folder.
std::string checkedFolder(const std::string& folder) {
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec))
    throw Failure(err::kPathNotFound, "Panel folder not found: " + folder, "PanelRuntime");
  return folder;
}

}  // namespace

std::shared_ptr<VariableAccess> PanelObjects::createVariableAccess() {
  faults_.check("CreateObject", "VariableAccess");
  return variables_;
}

std::shared_ptr<PanelServices> PanelObjects::createPanelServices() {
  faults_.check("CreateObject", "PanelServices");
  return panel_;
}

// Unlike the other two, this makes a new object per call, and a fault raised by the check leaves
// the counter alone.
std::shared_ptr<ErrMessageServer> PanelObjects::createErrMessageServer() {
  faults_.check("CreateObject", "ErrMessageServer");
  ++serversCreated;
  return std::make_shared<ErrorLog>(disk_, logPath_, journal_, faults_, errorStream, journalSink);
}

// A null argument keeps the object already in place.
void PanelObjects::embed(std::shared_ptr<VariableAccess> variables,
                         std::shared_ptr<PanelServices> panel) {
  if (variables) variables_ = std::move(variables);
  if (panel) panel_ = std::move(panel);
}

PanelRuntime::PanelRuntime(const std::string& root)
    : disk(checkedFolder(root)),
      lock(disk.folder()),
      folder(root),
      variables(std::make_shared<VariableStore>(files, *folder.resolve(kVariableFile), faults)),
      audited(std::make_shared<AuditedVariables>(
          variables, [store = variables.get()](const std::string& n) { return store->find(n); },
          disk, *folder.resolve(kAuditFile),
          reportToErrorLog(disk, *folder.resolve(kErrorLogFile), &journalSink))),
      services(std::make_shared<FolderServices>(folder, *variables, faults)),
      objects(audited, services, disk, *folder.resolve(kErrorLogFile), journal, faults) {
  audited->copyTo(&journalSink);
  objects.journalSink = &journalSink;
  // The variables must be loaded before the store is asked whether folding is due. A Failure from
  // load() leaves the constructor, so no runtime exists over an unreadable file.
  variables->load();
  if (variables->compactionDue()) compactVariables(*variables);
}

PanelRuntime::~PanelRuntime() {
  // With unsaved changes the journal is left as it is.
  if (!variables->unsaved() && !variables->journalEmpty()) compactVariables(*variables);
}

Platform PanelRuntime::platform() {
  Platform p;
  p.objects = &objects;
  p.files = &files;
  return p;
}

bool PanelRuntime::saveVariables() noexcept {
  // The audit's save ends before the write is tried, so it ends even when the write fails.
  audited->endSave();
  auto notSaved = [this](const char* why) {
    std::fprintf(stderr, "orlenta: process variables not saved to %s: %s\n",
                 variables->path().c_str(), why);
    return false;
  };
  try {
    variables->save();
    return true;
  } catch (const Failure& f) {
    return notSaved(f.description().c_str());
  } catch (const std::exception& e) {
    return notSaved(e.what());
  }
}

std::string PanelRuntime::language() const {
  const auto value = variables->find(hostvars::kSprache);
  // An unset variable reaches languageCode() as null, which picks the code for that case.
  return languageCode(value ? &*value : nullptr);
}

LanguageTexts PanelRuntime::languageTexts() {
  auto path = folder.resolve(languageFile(language()));
  if (!path) return {};
  return LanguageTexts::read(disk, *path);
}

}  // namespace orlenta::runtime
