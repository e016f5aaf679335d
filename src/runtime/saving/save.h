#pragma once
// One save, from the end of the event that made its changes to its outcome, and the steps it
// goes through. A save with controller values waits for the controller's outcome before it is
// committed; one without goes to the writer at once.
//
//   Collected -> [Intending -> HandedToController -> Confirmed] -> Committing -> Committed
//     -> CopiesWritten;  Committing -> Failed (its changes go again with the next save)
//
// The steps in brackets are a save's with controller values: its intent is journaled before
// the controller's thread may write them, and its commit is the outcome.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/failure.h"
#include "runtime/controller/controller_image.h"
#include "runtime/reports/audit_record.h"
#include "runtime/saving/save_record.h"
#include "runtime/variables/variable_file.h"

namespace orlenta::runtime {

enum class SaveStep {
  Collected,           // the event's changes taken from the store, the audit and Program.ini
  Intending,           // its intent for the controller is being journaled
  HandedToController,  // its controller values are being written and read back
  Confirmed,           // the controller's outcome has come back
  Committing,          // handed to the writer
  Committed,           // its journal record is durable: the save stands
  CopiesWritten,       // Program.ini and the audit file hold it as well
  Failed,              // not committed
};

// "collected", "handed to the controller", ...: for the scripts' dump.
const char* saveStepName(SaveStep step);

struct Save {
  uint64_t number = 0;
  SaveStep step = SaveStep::Collected;
  // The procedure that made its changes, under which a failure is reported.
  std::string procedure;
  std::string variables;             // the journal lines of the store's changes
  std::vector<IniSetting> settings;  // the keys its write of Program.ini sets
  // Program.ini's write was refused before it reached the save (the file cannot be read).
  bool iniRefused = false;
  std::vector<AuditChange> changes;
  // The controller's hand-over of its values (0: none), and what came back of it.
  uint64_t handOver = 0;
  // Its intent's key, once journaled ("" without one), and the values it is to write.
  std::string intent;
  VariableMap writes;
  std::vector<ControllerSave> controller;
  // The controller did not take all of its values: its Program.ini keys are not written.
  bool notTaken = false;
  std::optional<Failure> failure;
  // Its copies' outcome has come back too: nothing more is heard of it.
  bool done = false;
  // The outcome a start decided for an intent of the last run: its audit lines as journaled.
  std::string decides;
  std::string auditLines;

  bool empty() const {
    return variables.empty() && settings.empty() && changes.empty() && handOver == 0 && !iniRefused;
  }
};

}  // namespace orlenta::runtime
