#include "runtime/saving/saver.h"

#include <algorithm>
#include <chrono>

#include "base/text.h"
#include "base/text_keys.h"
#include "base/variable_names.h"
#include "control/ini/ini_value.h"

#include "runtime/controller/modbus_variables.h"
#include "runtime/variables/variable_journal.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kSource = "PanelRuntime";
constexpr const char* kWriteProcedure = "WerteSchreiben";

bool holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool same(const std::optional<Variant>& a, const Variant& b) {
  return a && *a == b && a->type() == b.type();
}

// The earlier save's changes before the later's: a value set in both ends as the later, and a
// variable changed in both is one change from its first value to its last (none when it came
// back), as the audit counts changes that were never saved apart.
void prepend(Save& later, Save earlier) {
  later.variables = std::move(earlier.variables) + later.variables;
  earlier.settings.insert(earlier.settings.end(), later.settings.begin(), later.settings.end());
  later.settings = std::move(earlier.settings);
  std::vector<AuditChange> merged = std::move(earlier.changes);
  for (AuditChange& c : later.changes) {
    auto it = std::find_if(merged.begin(), merged.end(),
                           [&](const AuditChange& m) { return m.variable == c.variable; });
    if (it == merged.end()) {
      merged.push_back(std::move(c));
    } else if (!it->password) {
      if (same(it->before, c.after))
        merged.erase(it);
      else
        it->after = std::move(c.after);
    }
  }
  later.changes = std::move(merged);
}

// The variable a key of Program.ini copies: "Password2" "Word" is parameter<.pass_2>.
std::optional<std::string> variableOfSetting(const IniSetting& s) {
  const std::string_view section = s.section;
  if (section.size() != 9 || !section.starts_with("Password") || section[8] < '1' ||
      section[8] > '5')
    return std::nullopt;
  const auto level = static_cast<int16_t>(section[8] - '0');
  if (s.key == "Word") return vars::passwort(level);
  if (s.key == "Keyboard") return vars::tastatur(level);
  for (int k = 1; k <= 3; ++k)
    if (s.key == "Key" + std::to_string(k)) return vars::schluessel(level, k);
  return std::nullopt;
}

// An audit line's variable: its fourth field.
std::string variableOfLine(std::string_view line) {
  for (int field = 0; field < 3; ++field) {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return {};
    line.remove_prefix(tab + 1);
  }
  return std::string(line.substr(0, line.find('\t')));
}

// What a start completes of an intent of the last run: the audit lines of the values the
// controller holds as written, and every key but those of a change it does not hold.
Save decided(const SaveRecord& intent, const std::vector<std::string>& completed) {
  Save save;
  save.decides = intent.intent;
  std::vector<std::string> changed;
  for (const auto& [name, value] : intent.writes) changed.push_back(name);
  for (size_t at = 0; at < intent.audit.size();) {
    const size_t end = intent.audit.find('\n', at);
    const std::string_view line(intent.audit.data() + at, end - at);
    const std::string variable = variableOfLine(line);
    changed.push_back(variable);
    if (holds(completed, variable)) save.auditLines.append(line).push_back('\n');
    at = end + 1;
  }
  for (const IniSetting& s : intent.settings) {
    const std::optional<std::string> v = variableOfSetting(s);
    if (!v || !holds(changed, *v) || holds(completed, *v)) save.settings.push_back(s);
  }
  return save;
}

}  // namespace

const char* saveStepName(SaveStep step) {
  switch (step) {
    case SaveStep::Collected:
      return "collected";
    case SaveStep::Intending:
      return "intent journaled";
    case SaveStep::HandedToController:
      return "handed to the controller";
    case SaveStep::Confirmed:
      return "confirmed";
    case SaveStep::Committing:
      return "committing";
    case SaveStep::Committed:
      return "committed";
    case SaveStep::CopiesWritten:
      return "copies written";
    case SaveStep::Failed:
      return "failed";
  }
  return "";
}

Saver::Saver(VariableStore& store, AuditedVariables& audit, Master* controller, DiskFiles& disk,
             Faults& faults, Paths paths, const SystemJournal* sink, Owner& owner)
    : store_(store),
      audit_(audit),
      controller_(controller),
      faults_(faults),
      paths_(std::move(paths)),
      owner_(owner),
      writer_(disk, store.journal(), paths_.programIni, paths_.auditFile, sink, *this),
      runKey_(std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count())) {}

void Saver::undecided(std::vector<SaveRecord> intents) {
  undecided_ = std::move(intents);
}

// An intent of the last run is decided once the image holds each of its values.
void Saver::decideIntents() {
  if (undecided_.empty() || controller_ == nullptr || controller_->offline()) return;
  for (auto it = undecided_.begin(); it != undecided_.end();) {
    std::vector<std::string> completed, dropped;
    bool readable = true;
    for (const auto& [name, value] : it->writes) {
      const std::optional<Variant> held = controller_->held(name);
      if (!held) {
        readable = false;
        break;
      }
      (*held == value ? completed : dropped).push_back(name);
    }
    if (!readable) {
      ++it;
      continue;
    }
    if (!dropped.empty()) {
      std::string names;
      for (const std::string& n : dropped) names += (names.empty() ? "" : ", ") + n;
      owner_.reportFailure(Failure(err::kDeviceIo,
                                   "A save cut short at the last stop is not recorded where the "
                                   "controller does not hold it: " +
                                       names,
                                   kSource),
                           "PanelRuntime");
    }
    Save save = decided(*it, completed);
    save.number = nextNumber_++;
    note(save, SaveStep::Collected);
    saves_.push_back(std::move(save));
    it = undecided_.erase(it);
  }
}

void Saver::start() {
  started_ = true;
  writer_.start();
}

void Saver::iniWritten(const std::vector<IniSetting>& settings) {
  eventSettings_.insert(eventSettings_.end(), settings.begin(), settings.end());
}

void Saver::iniRefused(const std::string& why) {
  eventIniRefused_ = why;
}

Save Saver::collect() {
  Save save;
  save.procedure = audit_.takeProcedure();
  if (controller_ && controller_->handOver()) {
    save.handOver = controller_->lastHandOver();
    for (auto& [name, value] : controller_->handedOver(save.handOver))
      save.writes[name] = std::move(value);
  }
  save.variables = store_.takeChanges();
  save.changes = audit_.takeChanges();
  save.settings = std::exchange(eventSettings_, {});
  save.iniRefused = eventIniRefused_.has_value();
  return save;
}

bool Saver::afterEvent() noexcept {
  try {
    Save save = collect();
    if (std::optional<std::string> why = std::exchange(eventIniRefused_, std::nullopt)) {
      // The control has reported its refused write: the operator is told, and the
      // application.
      owner_.tellOperator(texts::kNotSaved);
      owner_.announce(false, *why);
    }
    if (save.empty() && !retry_) return lastSucceeded_;
    save.number = nextNumber_++;
    // Values for the controller wait, held, until their intent is journaled.
    note(save, save.handOver != 0 && save.writes.empty() ? SaveStep::HandedToController
                                                         : SaveStep::Collected);
    saves_.push_back(std::move(save));
    advance();
  } catch (const std::exception& e) {
    owner_.reportFailure(Failure(err::kInternal, e.what(), kSource), "saveVariables");
  }
  return lastSucceeded_;
}

void Saver::controllerSaved(ControllerSave cs) {
  for (Save& save : saves_)
    if (save.handOver != 0 && save.handOver == cs.handOver) {
      save.controller.push_back(std::move(cs));
      return;
    }
}

// Saves go to the writer in the order of their events, one at a time: one that waits for the
// controller or the writer holds those behind it, so that a save that failed goes again before
// any later one is written.
void Saver::advance() {
  for (Save& save : saves_) {
    if (save.step == SaveStep::Committing || save.step == SaveStep::Intending) return;
    if (save.step == SaveStep::Collected && !save.writes.empty() && save.intent.empty())
      return submitIntent(save);
    if (save.step == SaveStep::HandedToController) {
      if (controller_ && controller_->awaiting(save.handOver)) return;
      confirm(save);
    }
    if (save.step == SaveStep::Collected || save.step == SaveStep::Confirmed) return submit(save);
  }
}

// Only what the controller confirmed is audited; Program.ini is written only when it took
// the whole save, so that the file is never ahead of it.
void Saver::confirm(Save& save) {
  bool& notTaken = save.notTaken;
  for (const ControllerSave& cs : save.controller) {
    std::erase_if(save.changes,
                  [&](const AuditChange& c) { return holds(cs.unconfirmed, c.variable); });
    for (const auto& [name, held] : cs.overwritten)
      for (AuditChange& c : save.changes)
        if (c.variable == name) {
          c.overwrote = true;
          if (!c.password) c.before = held;
        }
    notTaken = notTaken || cs.failure.has_value();
    // What the controller holds is what Program.ini gets: a value another client wrote over
    // the save's is no change of the operator's.
    for (const auto& held : cs.held) {
      const std::string& name = held.first;
      std::erase_if(save.changes, [&](const AuditChange& c) { return c.variable == name; });
      for (IniSetting& setting : save.settings)
        if (variableOfSetting(setting) == name)
          setting.value = std::string(trimBlanks(ini::valueText(held.second)));
    }
  }
  if (notTaken && !save.settings.empty()) {
    save.settings.clear();
    owner_.reportFailure(Failure(err::kDeviceIo,
                                 "Program.ini is not written: the controller did not confirm "
                                 "the save",
                                 kSource),
                         kWriteProcedure);
  }
  note(save, SaveStep::Confirmed);
}

// The saves after this one that are not committed yet: a fold writes every variable as the
// store holds it, theirs too, so they become part of this save first where they can (the
// store's own changes, no controller's); false when one cannot.
bool Saver::absorbLater(Save& save) {
  bool after = false;
  for (auto it = saves_.begin(); it != saves_.end();) {
    if (&*it == &save) {
      after = true;
      ++it;
      continue;
    }
    const bool open = it->step != SaveStep::Committed && it->step != SaveStep::CopiesWritten &&
                      it->step != SaveStep::Failed;
    if (!after || !open) {
      ++it;
      continue;
    }
    // One that cannot join stops the rest too: saves are committed in the order made.
    if (it->step != SaveStep::Collected || !it->writes.empty() || it->handOver != 0 ||
        !it->decides.empty())
      return false;
    Save later = std::move(*it);
    it = saves_.erase(it);
    // The later one's store changes, keys and audit changes go in behind this one's; all
    // else stays this save's.
    Save merged = save;
    prepend(later, std::move(save));
    merged.variables = std::move(later.variables);
    merged.settings = std::move(later.settings);
    merged.changes = std::move(later.changes);
    if (!later.procedure.empty()) merged.procedure = std::move(later.procedure);
    save = std::move(merged);
  }
  return true;
}

void Saver::submit(Save& save, bool fold) {
  if (retry_) prepend(save, *std::exchange(retry_, std::nullopt));
  // A fold that is only due waits while a later save cannot join this one.
  if (fold || writer_.foldWanted(false)) fold = absorbLater(save) || fold;
  WriteJob job;
  job.save = save.number;
  job.variables = save.variables;
  job.copies.settings = save.settings;
  job.copies.outcome = !save.decides.empty() ? save.decides : save.intent;
  job.copies.audit = save.auditLines;
  if (!save.changes.empty()) job.copies.audit += auditLines(audit_.groupOf(save.changes));
  if (fold) job.wholeStore = store_.wholeText();
  hand(save, std::move(job), SaveStep::Committing);
}

// To the writer, with a fault armed for the journal's write, kept until its outcome.
void Saver::hand(Save& save, WriteJob job, SaveStep step) {
  try {
    faults_.check("write", store_.journalPath());
  } catch (const Failure& f) {
    job.journalFault = f;
  }
  writing_[save.number] = job;
  note(save, step);
  writer_.submit(std::move(job));
}

// What the controller is to write, journaled before its first request: the values, the keys
// and the audit lines as they stand if it takes them all.
void Saver::submitIntent(Save& save) {
  WriteJob job;
  job.save = save.number;
  save.intent = runKey_ + "." + std::to_string(save.number);
  job.copies.intent = save.intent;
  job.copies.writes = save.writes;
  job.copies.settings = save.settings;
  if (!save.changes.empty()) job.copies.audit = auditLines(audit_.groupOf(save.changes));
  hand(save, std::move(job), SaveStep::Intending);
}

void Saver::poll(bool tell) noexcept {
  if (polling_) return;
  polling_ = true;
  try {
    for (const WriteOutcome& out : writer_.take()) finish(out, tell);
    decideIntents();
    advance();
    std::erase_if(saves_, [](const Save& s) { return s.done || s.step == SaveStep::Failed; });
  } catch (const std::exception& e) {
    owner_.reportFailure(Failure(err::kInternal, e.what(), kSource), "saveVariables");
  }
  polling_ = false;
}

void Saver::finish(const WriteOutcome& out, bool tell) {
  if (out.save == 0) {
    if (out.commitFailure) owner_.reportFailure(*out.commitFailure, "");
    return;
  }
  Save* save = find(out.save);
  if (save == nullptr) return;
  // The commit's outcome, and after it the copies' (in one, once the writer has stopped).
  if (writing_.erase(out.save) != 0 && !finishCommit(*save, out, tell)) return;
  if (out.copies) finishCopies(*save, out, tell);
}

// False when no copies follow: an intent, a save not committed, or one going again as a fold.
bool Saver::finishCommit(Save& saveRef, const WriteOutcome& out, bool tell) {
  Save* save = &saveRef;
  if (save->step == SaveStep::Intending) {
    // Without its intent in the journal the controller is not written to: the save comes back
    // as one the controller did not take.
    if (!out.committed) owner_.reportFailure(*out.commitFailure, save->procedure);
    controller_->release(save->handOver, out.committed);
    if (!out.committed) save->intent.clear();
    note(*save, SaveStep::HandedToController);
    return false;
  }
  if (!out.committed && out.foldNeeded) {
    // Not a failure yet: the same save again, as a fold.
    submit(*save, true);
    return false;
  }
  if (!out.committed) {
    failed(*save, *out.commitFailure, tell);
    retry_ = std::move(*save);
    retry_->handOver = 0;
    return false;
  }
  failedBefore_ = false;
  lastSucceeded_ = !save->notTaken;
  if (save->notTaken) ++failures_;
  note(*save, SaveStep::Committed);
  // The save stands: the application hears so now; a copy that fails after is told apart.
  if (!save->settings.empty() && !save->notTaken) owner_.announce(true, std::nullopt);
  return true;
}

// Program.ini and the audit after the commit: a failure is told; the save stands all the same.
void Saver::finishCopies(Save& saveRef, const WriteOutcome& out, bool tell) {
  Save* save = &saveRef;
  save->done = true;
  if (out.auditFailure) owner_.reportAuditFailure(*out.auditFailure);
  if (out.iniFailure) {
    owner_.reportFailure(*out.iniFailure,
                         save->procedure.empty() ? kWriteProcedure : save->procedure);
    if (tell) owner_.tellOperator(texts::kNotSaved);
    owner_.announce(false, out.iniFailure->description());
    return;
  }
  note(*save, SaveStep::CopiesWritten);
}

// A save that was not committed: reported and told once, its changes kept for the next.
void Saver::failed(Save& save, const Failure& f, bool tell) {
  note(save, SaveStep::Failed);
  lastSucceeded_ = false;
  ++failures_;
  const bool report = !save.procedure.empty() || !failedBefore_;
  failedBefore_ = true;
  if (!report) return;
  owner_.reportFailure(f, save.procedure);
  if (tell) owner_.tellOperator(texts::kNotSaved);
  owner_.announce(false, store_.path() + ": " + f.description());
}

bool Saver::settle(std::chrono::steady_clock::time_point deadline) noexcept {
  bool settled = true;
  try {
    // A save that waits for the controller goes to the writer once it is confirmed.
    while (true) {
      poll();
      if (!writer_.settle(deadline)) settled = false;
      poll();
      if (!settled || writing_.empty()) break;
    }
  } catch (...) {
    return false;
  }
  return settled && saves_.empty();
}

void Saver::stop() noexcept {
  try {
    afterEvent();
    poll(false);
    // One save at a time: each outcome lets the next go to the writer, which ends with the
    // first stop and writes the rest here.
    writer_.stop();
    poll(false);
    for (size_t left = saves_.size(); !writing_.empty() && left > 0; --left) {
      writer_.stop();
      poll(false);
    }
    // The stop folds only what the next start would fold anyway: a short journal costs that
    // start less than the fold would cost this stop.
    if (foldIfDue(false)) {
      writer_.stop();
      poll(false);
    }
  } catch (...) {
  }
}

bool Saver::foldIfDue(bool idle) noexcept {
  return foldWhenQuiet(writer_.foldWanted(idle));
}

bool Saver::fold() noexcept {
  return foldWhenQuiet(true);
}

bool Saver::foldWhenQuiet(bool due) noexcept {
  try {
    if (!due || !saves_.empty() || retry_ || store_.unsaved() || !writer_.idle()) return false;
    WriteJob job;
    job.wholeStore = store_.wholeText();
    writer_.submit(std::move(job));
    return true;
  } catch (...) {
    return false;
  }
}

bool Saver::busy() const {
  return std::any_of(saves_.begin(), saves_.end(), [](const Save& s) {
    return s.step != SaveStep::Committed && s.step != SaveStep::CopiesWritten;
  });
}

Save* Saver::find(uint64_t number) {
  for (Save& s : saves_)
    if (s.number == number) return &s;
  return nullptr;
}

void Saver::note(Save& save, SaveStep step) {
  save.step = step;
  lastStep_ = step;
}

}  // namespace orlenta::runtime
