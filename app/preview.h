#pragma once
// Pictures of the screen that leave the panel folder as it is: the screen, or a contact sheet
// of every machine, language and resolution with the keypad, rendered offscreen on a copy of
// the folder, removed afterwards. The options are written into the copy's process variables,
// and the start and show write there what they always write; the folder itself, its variables,
// journal and logs, is never touched.

#include <QString>

#include "app/options.h"

namespace orlenta::app {

// --screenshot FILE: the shown screen as a PNG. The exit status.
int renderScreenshot(const Options& options, const QString& folder);

// --contact-sheet FILE: one PNG holding the screen of every machine of the display
// configuration, in every language the folder has a file for, at 1280, 1024 and 800 pixels,
// and the keypad in every language at each resolution, each under its label. The exit status.
int renderContactSheet(const Options& options, const QString& folder);

}  // namespace orlenta::app
