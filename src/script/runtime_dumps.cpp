/*
 * Collects what the dumps show of a panel folder's runtime into plain structs, and carries out the
 * one writing step, a variable's `set`. Each variable function first asks whether there is a
 * controller and whether its map names the variable; if so the value belongs to the controller,
 * otherwise to the variable store. File and audit dumps resolve the name through the runtime and
 * then read from its disk under one common size limit. A name that does not resolve or a file that
 * cannot be read gives an empty result, not a failure.
 */
#include "script/runtime_dumps.h"

#include <utility>

#include "runtime/reports/audit_reader.h"
#include "script/host_dumps.h"

namespace orlenta::script {

namespace {

// The largest file a dump shows.
constexpr size_t kLargestDump = 64 * 1024 * 1024;

}  // namespace

VarsInspection inspectVars(runtime::PanelRuntime& rt) {
  VarsInspection in;
  const auto& controller = rt.controller;
  // Mapped names are left out of this pass because the controller's image adds them below;
  // otherwise they would be listed twice.
  for (const auto& [name, value] : rt.variables->values())
    if (!controller || !controller->maps(name)) in.vars.emplace_back(name, value);
  if (!controller) return in;
  for (auto& r : controller->image()) {
    // A variable the controller could not give stays in the list with a default Variant, and its
    // `unread` text goes into the mark beside it.
    in.vars.emplace_back(r.name, r.value.value_or(Variant()));
    in.controller[r.name] = r.value ? InController{} : InController{std::move(r.unread)};
  }
  return in;
}

VarInspection inspectVar(runtime::PanelRuntime& rt, const std::string& name) {
  const auto& controller = rt.controller;
  if (!controller || !controller->maps(name)) return {name, rt.variables->find(name), {}};
  runtime::ModbusVariables::Reading r = controller->image(name);
  if (!r.value) return {name, std::nullopt, InController{std::move(r.unread)}};
  return {name, std::move(r.value), InController{}};
}

void setVariable(runtime::PanelRuntime& rt, const std::string& name, const Variant& value) {
  // Returns before the store is touched, so a mapped variable is neither assigned there nor saved.
  if (rt.controller && rt.controller->maps(name)) return rt.controller->writeNow(name, value);
  rt.variables->assign(name, value);
  rt.saveVariables();
}

FileInspection inspectFile(runtime::PanelRuntime& rt, const std::string& name) {
  const auto path = rt.resolve(name);
  if (!path) return {name, false, {}};
  auto bytes = rt.disk.readAll(*path, kLargestDump);
  // A file that resolves but cannot be read is reported just like one that does not exist.
  if (!bytes) return {name, false, {}};
  return {name, true, std::move(*bytes)};
}

ReportsInspection inspectReports(const runtime::ReceivedReports& received) {
  return inspectReports(received.reports, received.closed);
}

std::optional<std::string> shownPicture(const runtime::PanelRuntime& rt, const std::string& path) {
  if (path.empty()) return std::nullopt;
  // The slash at the end keeps a neighbouring folder from matching: with the root "/p/panel",
  // "/p/panel/a.gif" becomes "a.gif", but "/p/panel2/a.gif" stays whole.
  const std::string prefix = rt.folder.root() + "/";
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

LevelsInspection inspectLevels(session::PanelSession& session) {
  LevelsInspection in;
  for (int i = 1; i <= 5; ++i) {
    const session::LevelMark mark = session.levelMarks()(i);
    in.marks[static_cast<size_t>(i - 1)] = mark == session::LevelMark::Moved    ? "moved"
                                           : mark == session::LevelMark::Unread ? "unread"
                                                                                : "none";
  }
  in.reading = session.runtime().controllerReading();
  in.offline = session.runtime().controllerOffline();
  return in;
}

SaveInspection inspectSave(const runtime::PanelRuntime& rt) {
  SaveInspection in;
  if (const auto step = rt.saveStep()) in.step = runtime::saveStepName(*step);
  in.saving = rt.saving();
  return in;
}

AuditInspection inspectAudit(runtime::PanelRuntime& rt) {
  AuditInspection in;
  const auto path = rt.resolve(runtime::kAuditFile);
  if (!path) return in;
  for (const std::string& file : runtime::auditFiles(rt.disk, *path)) {
    const auto text = rt.disk.readAll(file, kLargestDump);
    // A file that cannot be read is passed over and does not count as unreadable; that number
    // counts lines.
    if (!text) continue;
    size_t start = 0;
    while (start < text->size()) {
      size_t end = text->find('\n', start);
      // The last line may lack its newline; `end` is then the size, `start` becomes size + 1 and
      // the loop ends.
      if (end == std::string::npos) end = text->size();
      const std::string_view line = std::string_view(*text).substr(start, end - start);
      start = end + 1;
      if (line.empty()) continue;
      const auto r = runtime::auditRecordOf(line);
      if (!r) {
        ++in.unreadable;
        continue;
      }
      in.records.push_back({r->machine, r->level, r->variable, r->password, r->old, r->value,
                            r->overwrote, r->operatorName});
    }
  }
  return in;
}

}  // namespace orlenta::script
