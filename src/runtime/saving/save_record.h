#pragma once
// One save as the process-variable journal holds it, behind the variables it changed: the
// keys it sets in the control's own file (Program.ini) and its audit lines. The record's one
// durable append is the save's commit; Program.ini and the audit file are copies, brought up
// to date from the committed records right after the commit and again at every start.
//
//   =save
//   =set Password2]Word=geheim        section, "]", key, "=", value (none can hold the others)
//   =set Password2]Keyboard=true
//   =audit
//   2027-01-04T06:10:00.123456Z	2	3	parameter<.pass_2>	changed
//
// A save with controller values is journaled twice: its intent before the first request
// ("=intent KEY", then "=write" and a variable line for each value it is to write, its keys and
// its audit lines, from which no copy is made), and its outcome after the read-back, the
// save's commit ("=outcome KEY", with what the controller took). A start that finds an intent
// without its outcome asks the controller what it holds.
//
// Journals of older panels end their records in groups of audit lines instead ("=ready",
// "=awaits MARK"); isSaveRecord tells the two apart.

#include <string>
#include <string_view>
#include <vector>

#include "platform/system.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::runtime {

struct SaveRecord {
  std::string intent;   // an intent's key: nothing of it is copied
  std::string outcome;  // the key of the intent this save decides
  VariableMap writes;   // the intent's values for the controller
  std::vector<IniSetting> settings;
  std::string audit;  // the audit file's lines, each ended by LF
  bool operator==(const SaveRecord&) const = default;
};

std::string saveRecordText(const SaveRecord& record);
bool isSaveRecord(std::string_view part);
// Throws Failure 13 when the part is no save record's, never quoting a value.
SaveRecord parseSaveRecord(std::string_view part);

}  // namespace orlenta::runtime
