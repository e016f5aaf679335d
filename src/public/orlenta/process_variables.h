#pragma once
// The application's own process variables, for an application whose PLC driver keeps the
// five levels' settings (or any other variable the screen uses) in place of the panel
// folder's store:
//
//   class PlcVariables : public orlenta::ProcessVariables {
//    public:
//     bool holds(const std::string& name) const override;   // "parameter<.pass_..."
//     std::optional<orlenta::ProcessValue> value(const std::string& name) override;
//     bool write(const std::vector<std::pair<std::string, orlenta::ProcessValue>>& values,
//                std::string& why) override;
//   };
//   auto plc = std::make_shared<PlcVariables>();
//   options.variables = plc;
//   plcDriver.onUpdate([plc] { plc->valuesChanged(); });   // from any thread
//
// The application's variables are the master, as a controller is: a save's intent is
// journaled, then write() is asked, and only once it took them all are the save's
// Program.ini keys and audit records committed; a save it refused writes neither. A value the
// application has not given yet (value() gives nullopt) is unknown to the screen and never
// written back. One object serves one screen at a time.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace orlenta {

// A value as the application gives it: a Boolean, a whole number, a number, a text (UTF-8).
using ProcessValue = std::variant<bool, int, double, std::string>;

class ProcessVariables {
 public:
  ProcessVariables();
  virtual ~ProcessVariables();
  ProcessVariables(const ProcessVariables&) = delete;
  ProcessVariables& operator=(const ProcessVariables&) = delete;

  // True for the variables the application keeps; the others stay in the panel folder. Asked
  // often: it must not wait.
  virtual bool holds(const std::string& name) const = 0;
  // The value as the application has it now; nullopt while it has none. On the screen's
  // thread, at every reading of the screen; it must not wait.
  virtual std::optional<ProcessValue> value(const std::string& name) = 0;
  // One save's values, in the order the screen set them, on the screen's thread after the
  // operator's OK. True once all are taken; false, with `why`, when any is not: the save then
  // fails and writes nothing else. What it throws counts as false, with its text.
  virtual bool write(const std::vector<std::pair<std::string, ProcessValue>>& values,
                     std::string& why) = 0;

  // Tells the screen that values changed, from any thread: it reads the levels again on its
  // own thread where the operator has no change waiting.
  void valuesChanged();

 private:
  friend class ProcessVariablesLink;
  struct Notice;
  std::shared_ptr<Notice> notice_;
};

}  // namespace orlenta
