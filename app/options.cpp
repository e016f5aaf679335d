/*
 * Turns the command line into Options and settles what must be known before Qt starts.
 * parseOptions reads the arguments through one option table, leaves the audit's options to
 * parseAuditOptions, and checks the process variables' values so that settingValue can later
 * convert them without checks of its own. The folder checks return a text for the caller to print.
 * choosePlatform hands its choice to Qt through the environment, so it has to run before the
 * application object is created.
 */
#include "app/options.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/variable_names.h"
#include "runtime/files/language_texts.h"
#include "runtime/files/panel_folder.h"
#include "runtime/reports/audit_reader.h"
#include "runtime/reports/report_stream.h"
#include "session/panel_runtime.h"

namespace orlenta::app {

namespace {

constexpr const char* kName = "orlenta-panel";

// Without an application object Qt cannot know the program's name.
QString named(QString help) {
  return help.replace("<executable_name>", kName);
}

// Both bounds are allowed. Empty text, trailing letters and numbers too large for an int fail
// through ok: with 0 to 5, "5" passes while "6", "5x" and "" do not.
bool integerIn(const QString& text, int low, int high) {
  bool ok = false;
  const int v = text.toInt(&ok);
  return ok && v >= low && v <= high;
}

// The options of orlenta-panel besides help and version, as --help and the man page list them.
struct OptionText {
  // Written without dashes. The parse functions ask for the option by this same text, so a rename
  // has to be made in both places.
  const char* name;
  const char* valueName;  // "" for a switch
  const char* description;
};

// A row makes the parser accept an option and the help list it, but it takes effect only once
// parseOptions or parseAuditOptions reads it.
constexpr OptionText kOptions[] = {
    {"panel", "DIR",
     "The panel folder to run on (default: a fresh copy of the sample panel folder)."},
    {"level", "N", "The operator's password level, 0 to 5."},
    {"machine", "N", "The machine the panel shows."},
    {"resolution", "WIDTH", "The panel's resolution: 800, 1024 or 1280."},
    {"permit", "yes|no", "Whether the operator may edit: yes or no."},
    {"language", "CODE",
     "The panel's language: de, en or ar (ar lays the texts out right to left)."},
    {"screenshot", "FILE",
     "Render the screen offscreen to a PNG file and exit; the panel folder stays as it is."},
    {"contact-sheet", "FILE",
     "Render every machine, language and resolution of the panel folder, and the keypad, "
     "offscreen into one labelled PNG file and exit; the folder stays as it is."},
    {"entry", "N",
     "Open the password entry of level N at start, as a touch on its field (with --keypad and "
     "--screenshot: the keypad in the picture)."},
    {"platform", "NAME",
     "The Qt platform: xcb, wayland, linuxfb, eglfs, offscreen, or vnc (no password!)."},
    {"check", "",
     "Check the panel folder: one line per finding; exit status 0 clean, 1 findings, 2 "
     "unreadable."},
    {"audit", "", "Print the panel folder's change audit."},
    {"format", "text|json|csv",
     "With --check or --audit: the form of the output, text (the default), json (one object a "
     "line) or csv (--audit only)."},
    {"since", "TIME",
     "With --audit: only records from this UTC time on (2027-01-04, 2027-01-04 06:10, ...)."},
    {"until", "TIME", "With --audit: only records up to this UTC time (the whole of a date)."},
    {"operator", "NAME", "With --audit: only records of this operator."},
    {"variable", "NAME", "With --audit: only records of this process variable."},
    {"verify", "",
     "With --audit: check the audit's hash chain; exit status 1 names the first record changed, "
     "removed or moved."},
    {"journal-directory", "DIR",
     "With --audit: read a collector's journal files (systemd-journal-remote) instead of a panel "
     "folder: the plant's audit across panels."},
    {"keypad", "",
     "Show an on-screen keypad while the input line is open, for panels without a keyboard."},
    {"script", "FILE",
     "Run a session script offscreen on a fresh copy of the panel folder and exit (- reads "
     "standard input)."},
    {"host", "memory|qt",
     "The host a script runs on: qt (the default), or memory, the headless host on the same "
     "panel runtime."},
    {"journal", "",
     "Copy every error report and audit record to the system journal (on by itself under "
     "systemd)."},
};

// Shared by parseOptions and printHelpAll, so that both know the same options.
void addOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "Runs the password and access-level screen of an operator panel on a panel folder.");
  // Registers --help-all along with --help, which is why the table has no row for it.
  parser.addHelpOption();
  parser.addVersionOption();
  for (const OptionText& o : kOptions)
    parser.addOption(QCommandLineOption(o.name, o.description, o.valueName));
  // Makes "-panel DIR" mean the same as "--panel DIR"; by default Qt would take it for the short
  // options p, a, n, e and l run together.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
}

// The options of --check and --audit's forms and filters; 0, or the exit status of a bad one.
int parseAuditOptions(const QCommandLineParser& parser, Options& options) {
  auto bad = [](const QString& what) {
    print("orlenta-panel: " + what);
    return 2;
  };
  // Used twice: a filter calls for --audit, and it rules out --verify.
  const bool filtered = parser.isSet("since") || parser.isSet("until") ||
                        parser.isSet("operator") || parser.isSet("variable");
  if ((filtered || parser.isSet("verify") || parser.isSet("journal-directory")) && !options.audit)
    return bad(
        "--since, --until, --operator, --variable, --verify and --journal-directory go "
        "with --audit");
  if (parser.isSet("format")) {
    options.format = parser.value("format");
    if (!options.check && !options.audit) return bad("--format goes with --check or --audit");
    // --audit decides the list, so csv is refused for --check alone. The comparison heeds case:
    // "JSON" is refused too.
    const QStringList forms =
        options.audit ? QStringList{"text", "json", "csv"} : QStringList{"text", "json"};
    if (!forms.contains(options.format))
      return bad("--format takes " + forms.join(", ") + (options.audit ? " with --audit" : ""));
  }
  // Both times go through the same check, and what is stored is the form filterTime returns, not
  // the text as typed.
  for (const char* name : {"since", "until"}) {
    if (!parser.isSet(name)) continue;
    const auto time = runtime::filterTime(parser.value(name).toStdString());
    if (!time)
      return bad(QString("--") + name +
                 " takes a UTC time: 2027-01-04, 2027-01-04 06:10 or 2027-01-04T06:10:00");
    (std::string_view(name) == "since" ? options.since : options.until) = *time;
  }
  // Left without a value when the option is absent, so an empty name given on the command line
  // stays distinct from no filter at all.
  if (parser.isSet("operator")) options.operatorName = parser.value("operator").toStdString();
  if (parser.isSet("variable")) options.variable = parser.value("variable").toStdString();
  options.verify = parser.isSet("verify");
  options.journalDirectory = parser.value("journal-directory");
  // Asks whether --format was given, not what it holds, since options.format is "text" even
  // without it; an explicit "--format text" is therefore refused as well.
  if (options.verify && (filtered || parser.isSet("format") || parser.isSet("journal-directory")))
    return bad(
        "--verify checks the whole audit of a panel folder: no filter, --format or "
        "--journal-directory with it");
  if (!options.journalDirectory.isEmpty() && !options.panel.isEmpty())
    return bad("--journal-directory reads a collector's journal files: no --panel with it");
  return 0;
}

}  // namespace

// Relies on parseOptions having checked the text: toInt gives 0 for a non-number, and the cast
// keeps only 16 bits, so 32768 would turn into -32768. For a Boolean only "1" is true.
Variant settingValue(const Setting& s) {
  switch (s.kind) {
    case Setting::Kind::Integer:
      return Variant(static_cast<int16_t>(s.value.toInt()));
    case Setting::Kind::Boolean:
      return Variant::boolean(s.value == "1");
    case Setting::Kind::Text:
      break;
  }
  return Variant(s.value.toStdString());
}

// The line end is added here and goes out in the same write as the text, so callers pass the bare
// line.
void print(const QString& text) {
  runtime::standardErrorStream().write((text.toLocal8Bit() + '\n').toStdString());
}

int printHelpAll(const QStringList& arguments) {
  QCommandLineParser parser;
  addOptions(parser);
  // Prints the help with Qt's options and ends the process with status 0.
  parser.process(arguments);
  return 0;
}

// exitStatus is written only on the ways out that return nullopt; with options returned it keeps
// the caller's value.
std::optional<Options> parseOptions(const QStringList& arguments, int& exitStatus) {
  QCommandLineParser parser;
  addOptions(parser);
  // parse() only records an error, where process() would print it and end the program itself. An
  // unknown option is thus reported here, even beside --help.
  if (!parser.parse(arguments)) {
    print("orlenta-panel: " + parser.errorText());
    exitStatus = 2;
    return std::nullopt;
  }
  // With both given, help wins. Either goes to standard output, as it was asked for, unlike the
  // error messages.
  if (parser.isSet("help") || parser.isSet("version")) {
    std::fputs((parser.isSet("help") ? named(parser.helpText()) : QString("orlenta-panel 2.1.0\n"))
                   .toLocal8Bit()
                   .constData(),
               stdout);
    exitStatus = 0;
    return std::nullopt;
  }
  Options options;
  // Returns before the remaining checks, leaving the other options at their defaults: the full
  // help needs an application object, which the caller creates.
  if (parser.isSet("help-all")) {
    options.helpAll = true;
    return options;
  }
  // A folder is named with --panel only: "--check DIR" would otherwise check the sample folder.
  if (!parser.positionalArguments().isEmpty()) {
    const QString stray = parser.positionalArguments().first();
    print("orlenta-panel: unexpected argument '" + stray + "': did you mean --panel " + stray +
          "?");
    exitStatus = 2;
    return std::nullopt;
  }
  // value() is empty for an option not given, which is what Options takes as "not asked for".
  options.panel = parser.value("panel");
  options.screenshot = parser.value("screenshot");
  options.contactSheet = parser.value("contact-sheet");
  options.platform = parser.value("platform");
  options.check = parser.isSet("check");
  options.audit = parser.isSet("audit");
  options.keypad = parser.isSet("keypad");
  options.script = parser.value("script");
  options.journal = parser.isSet("journal");
  // Has to follow the lines above, because it reads options.panel, options.check and
  // options.audit.
  if (const int status = parseAuditOptions(parser, options); status != 0) {
    exitStatus = status;
    return std::nullopt;
  }
  const QString host = parser.value("host");
  // Without --host the value is empty, neither of the two names, so isSet keeps the default from
  // being refused.
  if (parser.isSet("host") && host != "memory" && host != "qt") {
    print("orlenta-panel: --host takes memory or qt");
    exitStatus = 2;
    return std::nullopt;
  }
  options.memoryHost = host == "memory";
  using Kind = Setting::Kind;
  // Returns plain nullopt, which converts to the optional result, so a failed check can be left
  // with a single return.
  auto bad = [&](const QString& what) {
    print("orlenta-panel: " + what);
    exitStatus = 2;
    return std::nullopt;
  };
  if (parser.isSet("level")) {
    if (!integerIn(parser.value("level"), 0, 5)) return bad("--level takes 0 to 5");
    options.settings.push_back({vars::kPasswortStufe, Kind::Integer, parser.value("level")});
  }
  if (parser.isSet("entry")) {
    // Starts at 1, because 0 in Options means that no entry opens.
    if (!integerIn(parser.value("entry"), 1, 5)) return bad("--entry takes 1 to 5");
    options.entry = parser.value("entry").toInt();
  }
  if (parser.isSet("machine")) {
    // The upper bound is the largest value that settingValue's 16-bit integer can hold.
    if (!integerIn(parser.value("machine"), 0, 32767)) return bad("--machine takes 0 to 32767");
    options.settings.push_back({vars::kAktuelleMaschine, Kind::Integer, parser.value("machine")});
  }
  if (parser.isSet("resolution")) {
    const QString r = parser.value("resolution");
    // Compared as text, so "0800" is refused although it is the same number.
    if (r != "800" && r != "1024" && r != "1280") return bad("--resolution takes 800, 1024, 1280");
    options.settings.push_back({vars::kAufloesung, Kind::Integer, r});
  }
  if (parser.isSet("permit")) {
    const QString p = parser.value("permit");
    if (p != "yes" && p != "no") return bad("--permit takes yes or no");
    // Translated to "1" or "0", the spelling settingValue expects of a Boolean.
    options.settings.push_back(
        {runtime::hostvars::kBearbeitungErlaubt, Kind::Boolean, p == "yes" ? "1" : "0"});
  }
  if (parser.isSet("language")) {
    const QString code = parser.value("language");
    // Takes two or three small letters: "de" passes, "DE" and "de-at" do not. missingLanguage
    // later derives a file name from this code.
    if (code.isEmpty() || !code.contains(QRegularExpression("^[a-z]{2,3}$")))
      return bad("--language takes a language code such as de, en or ar");
    options.settings.push_back({runtime::hostvars::kSprache, Kind::Text, code});
    // Set for every language, not just for ar, so that going from ar to de also turns the variable
    // off again.
    options.settings.push_back({vars::kArabisch, Kind::Boolean, code == "ar" ? "1" : "0"});
  }
  return options;
}

std::optional<QString> missingLanguage(const Options& options, const QString& folder) {
  for (const Setting& s : options.settings) {
    // Only --language adds this setting; without it the loop finds nothing and the folder is not
    // looked at.
    if (s.variable != runtime::hostvars::kSprache) continue;
    const std::string file = runtime::languageFile(s.value.toStdString());
    const auto path = runtime::PanelFolder(folder.toStdString()).resolve(file);
    std::error_code ec;
    // A name that does not resolve, a missing file and a directory of that name all count as no
    // language file. The message shows the name with forward slashes.
    if (!path || !std::filesystem::is_regular_file(*path, ec))
      return "--language " + s.value + ": the panel folder has no language file " +
             QString::fromStdString(file).replace('\\', '/') + " (" + folder + ")";
  }
  return std::nullopt;
}

std::optional<QString> unusablePanelFolder(const Options& options) {
  // Without --panel there is nothing to test yet: the copy of the sample folder is made later.
  if (options.panel.isEmpty()) return std::nullopt;
  const std::string folder = options.panel.toStdString();
  std::error_code ec;
  // In the words the panel's runtime would use.
  if (!std::filesystem::is_directory(folder, ec)) return "Panel folder not found: " + options.panel;
  if (const auto why = runtime::unreadablePanelFolder(folder)) return QString::fromStdString(*why);
  return std::nullopt;
}

// Compares only the beginning, since a Qt platform name may carry parameters after a colon, as in
// "linuxfb:fb=/dev/fb0".
bool fullScreenPlatform(const QString& platform) {
  return platform.startsWith("linuxfb") || platform.startsWith("eglfs") ||
         platform.startsWith("vkkhrdisplay") || platform.startsWith("minimalegl");
}

bool choosePlatform(Options& options) {
  // Pictures and scripts are always rendered offscreen, even against --platform. Otherwise
  // --platform comes before QT_QPA_PLATFORM, and the display variables count only when both are
  // empty.
  if (!options.screenshot.isEmpty() || !options.contactSheet.isEmpty() ||
      !options.script.isEmpty()) {
    options.platform = "offscreen";
  } else if (options.platform.isEmpty()) {
    options.platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  }
  // A Wayland session without X11 beside it: Qt would look for an X server first.
  if (options.platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
      !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    options.platform = "wayland";
  // Reached with an empty platform when DISPLAY is set too; that case passes, and Qt picks its own
  // default.
  if (options.platform.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
    print(
        "orlenta-panel: no display; run it on a desktop (X11 or Wayland), on a panel with "
        "--platform linuxfb or eglfs, or render it with --screenshot FILE.png");
    return false;
  }
  if (options.platform.startsWith("vnc"))
    print(
        "orlenta-panel: warning: the vnc platform listens on every network interface, "
        "without a password; anyone who reaches this machine can see and operate the panel.");
  // Qt reads this variable while the application object is created, so a later change would have
  // no effect. An empty choice leaves the environment as it is.
  if (!options.platform.isEmpty()) qputenv("QT_QPA_PLATFORM", options.platform.toLocal8Bit());
  return true;
}

}  // namespace orlenta::app
