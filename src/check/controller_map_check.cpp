/*
 * Turns the folder's controller map into findings: the lines are read, joined into one text and
 * parsed, and the parsed map then goes through the settings, serial device and numbering checks.
 * The steps append to the same list, so findings stand in the order of the steps. A file that
 * cannot be read ends the check early, but the parser's own findings do not. The names the parser
 * refused and those found misspelt keep a setting from being reported twice.
 */
#include "check/controller_map_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/text.h"
#include "base/variable_names.h"
#include "check/controller_map_hints.h"
#include "check/folder_files.h"
#include "check/serial_line_check.h"
#include "model/input_line_model.h"
#include "runtime/controller/modbus_map.h"

namespace orlenta::check {

namespace {

// Variables of the map named almost as a setting the map leaves out ([parameter<.Pass_1>],
// names are exact): one finding each, naming the setting; those settings are named so.
std::vector<std::string> misspeltSettings(const runtime::ModbusMap& map, const std::string& file,
                                          Findings& out) {
  const std::vector<std::string> settings = vars::settings();
  // Only settings the map lacks are candidates, so a name close to a setting that is already
  // mapped gives no finding.
  std::vector<std::string> unmapped;
  for (const std::string& name : settings)
    if (!map.find(name)) unmapped.push_back(name);
  std::vector<std::string> meant;
  for (const runtime::ModbusVariable& v : map.variables) {
    if (std::find(settings.begin(), settings.end(), v.name) != settings.end()) continue;
    const std::string near = nearestName(v.name, unmapped);
    if (near.empty()) continue;
    Finding f = unknownName(file, v.line, "unknown-section", "section", v.name, unmapped, "[%]");
    f.message += ": the panel reads no variable of that name";
    out.push_back(std::move(f));
    meant.push_back(near);
  }
  return meant;
}

// A mapped setting can get two findings, one for its table and one for its type or size; an
// unmapped one gets at most one here.
void checkSettings(const runtime::ParsedMap& parsed, const std::string& file, Findings& out) {
  constexpr int kLongest = runtime::InputLineModel::kLongestText;
  const runtime::ModbusMap& map = parsed.map;
  const std::vector<std::string> meant = misspeltSettings(map, file, out);
  for (const std::string& name : vars::settings()) {
    const runtime::ModbusVariable* v = map.find(name);
    // A section the map refused, or one misspelt, has its finding already.
    if (!v &&
        (std::find(parsed.refused.begin(), parsed.refused.end(), name) != parsed.refused.end() ||
         std::find(meant.begin(), meant.end(), name) != meant.end()))
      continue;
    if (!v) {
      out.push_back({file, 0,
                     name + " is not mapped: the screen's settings all live in the "
                            "controller or none of them"});
      continue;
    }
    if (!runtime::writable(v->table))
      out.push_back({file, v->line,
                     name + " is in the read-only " + runtime::tableName(v->table) +
                         " table: OK cannot save it"});
    // After "pass_" comes the level, and a further '_' marks a flag: in parameter<.pass_1> the
    // search from index 16 finds none, so it is a password, while parameter<.pass_1_tast> has one
    // at index 17.
    const bool password = name.find('_', name.find("pass_") + 5) == std::string::npos;
    // The size matters only once the type is String, at two characters a register: 4 registers
    // hold 8. The count of registers needed rounds up, so 11 characters would take 6.
    if (password && v->type != runtime::ModbusType::String)
      out.push_back({file, v->line, name + " is a password: its Type must be String"});
    else if (password && v->registers * 2 < kLongest)
      out.push_back({file, v->line,
                     name + " holds " + std::to_string(v->registers * 2) +
                         " characters; the input line takes passwords of up to " +
                         std::to_string(kLongest) + " (" + std::to_string((kLongest + 1) / 2) +
                         " registers)"});
    else if (!password && v->type != runtime::ModbusType::Boolean)
      out.push_back({file, v->line, name + " is a flag: its Type must be Boolean"});
  }
}

}  // namespace

void checkControllerMap(const runtime::PanelFolder& folder, Findings& out) {
  // The result is dereferenced without a test, so the map must resolve in this folder before the
  // call.
  const std::string path = *folder.resolve(runtime::kModbusMapFile);
  const std::string file = shown(folder, path);
  std::optional<std::vector<std::string>> lines;
  try {
    lines = readLines(folder, path);
  } catch (const Failure& f) {
    out.push_back({file, 0, "controller map cannot be read: " + f.description()});
    return;
  }
  if (!lines) {
    // A FIFO, a device or a folder is no map the panel can take: it names the cause too.
    if (auto message = cannotRead(folder, path, "controller map"))
      out.push_back({file, 0, std::move(*message)});
    return;
  }
  std::string text;
  // Each line gets its line break back, the last one too, because the parser takes a single text.
  for (const std::string& line : *lines) text += line + "\n";
  const runtime::ParsedMap parsed = runtime::parseModbusMap(text);
  for (const runtime::MapFinding& f : parsed.findings)
    out.push_back({file, f.line, f.message, Severity::Error, "", f.suggestion});
  checkSettings(parsed, file, out);
  checkSerialDevice(parsed.map.connection, file, out);
  warnOfManualNumbering(parsed.map, file, out);
}

}  // namespace orlenta::check
