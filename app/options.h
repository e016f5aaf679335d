#pragma once
// The command line of orlenta-panel and the Qt platform it runs on.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "base/variant.h"

namespace orlenta::app {

// A process variable the command line sets before the control starts.
struct Setting {
  std::string variable;
  enum class Kind { Integer, Boolean, Text } kind;
  QString value;
};

// The value the setting gives its variable.
Variant settingValue(const Setting& s);

struct Options {
  QString panel;            // empty: a copy of the sample panel folder
  QString screenshot;       // render the screen to this PNG and exit
  QString contactSheet;     // render every machine, language and resolution to this PNG
  QString platform;         // the Qt platform asked for ("" none)
  QString script;           // run this session script offscreen and exit ("-": standard input)
  bool memoryHost = false;  // run the script on the headless host instead of the Qt host
  std::vector<Setting> settings;
  bool check = false;    // check the panel folder instead of running it
  bool audit = false;    // print the panel folder's change audit
  bool keypad = false;   // an on-screen keypad while the input line is open
  int entry = 0;         // the level whose password entry opens at start (0: none)
  bool journal = false;  // copy reports and audit records to the system journal
  bool helpAll = false;  // print the help with Qt's own options once Qt has started
  // --check and --audit: the form of the output, "text" (the default), "json" or "csv".
  QString format = "text";
  // --audit: the records shown (UTC times as the records write them, any leading part).
  std::string since, until;
  std::optional<std::string> operatorName, variable;
  bool verify = false;       // --audit: check the audit's hash chain instead of printing it
  QString journalDirectory;  // --audit: a collector's journal files instead of a panel folder
};

// Writes the line to standard error in the locale's encoding, never blocking (what a full
// pipe cannot take is left out and counted).
void print(const QString& text);

// Parses the command line; prints help, version or the error itself and returns the exit
// status in `exitStatus` when the program is to end at once.
std::optional<Options> parseOptions(const QStringList& arguments, int& exitStatus);

// Prints the help with the options Qt itself takes (-style, -reverse, ...); needs the
// application object. Returns the exit status.
int printHelpAll(const QStringList& arguments);

// The problem with --language on the folder the panel runs on: a language without its file
// would show the text keys instead of texts. nullopt when there is none.
std::optional<QString> missingLanguage(const Options& options, const QString& folder);

// What is wrong with the folder --panel names (not there, not readable), said before the
// platform starts: a wrong folder stays wrong however often a service tries again, while the
// platform's missing device may come. nullopt when there is none or no --panel.
std::optional<QString> unusablePanelFolder(const Options& options);

// Platforms that own the whole screen of a panel.
bool fullScreenPlatform(const QString& platform);

// Chooses the Qt platform before the application starts: offscreen for a screenshot; a
// warning for vnc, which listens on every interface without a password; the one line that
// says what to do when there is no display. False when the program cannot run.
bool choosePlatform(Options& options);

}  // namespace orlenta::app
