#pragma once
// The dumps of what a panel folder's runtime keeps, alike on every host that runs on it: the
// process variables, the folder's files, the reports and the pictures' names.

#include <optional>
#include <string>

#include "script/dump_data.h"
#include "session/panel_runtime.h"
#include "session/panel_session.h"

namespace orlenta::script {

// The process variables; those the controller's map names as the controller holds them at
// this step, read for the dump, and marked.
VarsInspection inspectVars(runtime::PanelRuntime& rt);
VarInspection inspectVar(runtime::PanelRuntime& rt, const std::string& name);
// A `set` step: in the controller at once for a variable its map names, as the machine's
// program would set it (throws a Failure when the controller does not take it); in the store
// otherwise, saved.
void setVariable(runtime::PanelRuntime& rt, const std::string& name, const Variant& value);
// A panel file by its relative name, as the panel reads it: nothing from outside the folder,
// nothing but a file.
FileInspection inspectFile(runtime::PanelRuntime& rt, const std::string& name);
ReportsInspection inspectReports(const runtime::ReceivedReports& received);
// The folder's change audit as the files hold it now.
AuditInspection inspectAudit(runtime::PanelRuntime& rt);
// A full path below the panel folder as the dumps show it ("Orlenta/Key_1280.gif").
std::optional<std::string> shownPicture(const runtime::PanelRuntime& rt, const std::string& path);
// The marks of the levels as the session computed them for the headings.
LevelsInspection inspectLevels(session::PanelSession& session);
// The step of the runtime's latest save.
SaveInspection inspectSave(const runtime::PanelRuntime& rt);

}  // namespace orlenta::script
