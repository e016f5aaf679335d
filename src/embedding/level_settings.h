#pragma once
// The five levels' settings for an application without a screen, read from and handed to a
// panel folder's runtime as the screen's WerteLesen and WerteSchreiben do: the same process
// variables and conversions, the same keys of Program.ini, the same password policy, and the
// same save after the step, which makes one save of what was handed over.

#include <orlenta/panel.h>

#include <optional>
#include <string>

#include "session/panel_runtime.h"

namespace orlenta::embedding {

// Each value read through the control's own access; one that fails or does not convert stays
// empty. Passwords in UTF-8.
LevelTable readLevels(runtime::PanelRuntime& rt);

// Why a password of `levels` cannot be saved, naming its level: a character the panel's code
// page cannot hold or print, or a new password the display configuration's policy refuses
// (in the panel's language). nullopt: every one can.
std::optional<std::string> refusedPassword(runtime::PanelRuntime& rt, const LevelTable& levels);

// The values set in `levels` as one event's changes: each process variable through the
// audited access, and the keys of Program.ini to the save under way. The first failure, or
// nullopt; the other values are handed over all the same, as WerteSchreiben goes on.
std::optional<std::string> handOverLevels(runtime::PanelRuntime& rt, const LevelTable& levels);

}  // namespace orlenta::embedding
