#include "runtime/saving/save_writer.h"

#include <utility>

#include "control/ini/ini_merge.h"
#include "runtime/reports/audit_log.h"
#include "runtime/reports/system_journal.h"
#include "runtime/variables/variable_journal.h"

namespace orlenta::runtime {

namespace {

constexpr const char* kSource = "SaveWriter";

// The later save's keys and lines after the earlier's: a key set twice keeps the later value.
void addTo(SaveRecord& into, const SaveRecord& from) {
  into.settings.insert(into.settings.end(), from.settings.begin(), from.settings.end());
  into.audit += from.audit;
}

}  // namespace

SaveWriter::SaveWriter(DiskFiles& disk, const JournalFile& journal, std::string programIni,
                       std::string auditFile, const SystemJournal* sink, Listener& listener)
    : disk_(disk),
      journal_(disk, journal),
      programIni_(std::move(programIni)),
      auditFile_(std::move(auditFile)),
      sink_(sink),
      listener_(listener),
      journalUsable_(journal.usable()),
      foldDue_(journal.foldDue()),
      idleFoldDue_(journal.idleFoldDue()) {}

SaveWriter::~SaveWriter() {
  stop();
}

void SaveWriter::start() {
  std::lock_guard lock(mutex_);
  if (!thread_.joinable() && !stopping_) thread_ = std::thread([this] { run(); });
}

void SaveWriter::submit(WriteJob job) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(job));
  work_.notify_all();
}

std::vector<WriteOutcome> SaveWriter::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(outcomes_, {});
}

bool SaveWriter::settle(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  return done_.wait_until(lock, deadline, [&] { return queue_.empty() && !writing_; });
}

bool SaveWriter::idle() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() && !writing_;
}

bool SaveWriter::foldWanted(bool idle) const {
  std::lock_guard lock(mutex_);
  return !journalUsable_ || (idle ? idleFoldDue_ : foldDue_);
}

void SaveWriter::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    work_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  // Never started (or stopped before it could): what was handed over is written here.
  std::unique_lock lock(mutex_);
  while (!queue_.empty()) {
    WriteJob job = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    WriteOutcome out = write(job);
    lock.lock();
    outcomes_.push_back(std::move(out));
  }
}

void SaveWriter::run() {
  std::unique_lock lock(mutex_, std::defer_lock);
  while (true) {
    lock.lock();
    work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;
    WriteJob job = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    lock.unlock();
    // The commit is told as soon as it stands; its copies follow with an outcome of their own.
    WriteOutcome committed;
    const bool copies = commitOf(job, committed);
    tell(std::move(committed), copies);
    if (!copies) continue;
    tell(copiesOf(job), false);
  }
}

// The outcome, with the journal's state after it; `more`: the job goes on.
void SaveWriter::tell(WriteOutcome out, bool more) {
  {
    std::lock_guard lock(mutex_);
    writing_ = more;
    journalUsable_ = journal_.usable();
    foldDue_ = journal_.foldDue();
    idleFoldDue_ = journal_.idleFoldDue();
    outcomes_.push_back(std::move(out));
    done_.notify_all();
  }
  listener_.saveWritten();
}

// True when the copies are to follow: committed, and no intent (nothing of which is copied).
bool SaveWriter::commitOf(WriteJob& job, WriteOutcome& out) {
  out.save = job.save;
  commit(job, out);
  return out.committed && job.save != 0 && job.copies.intent.empty();
}

WriteOutcome SaveWriter::copiesOf(const WriteJob& job) {
  WriteOutcome out;
  out.save = job.save;
  out.committed = true;
  out.copies = true;
  writeCopies(job, out);
  return out;
}

WriteOutcome SaveWriter::write(WriteJob& job) {
  WriteOutcome out;
  if (commitOf(job, out)) {
    WriteOutcome copied = copiesOf(job);
    out.copies = true;
    out.iniFailure = std::move(copied.iniFailure);
    out.auditFailure = std::move(copied.auditFailure);
  }
  return out;
}

// The one durable write of the save: its record appended, or the fold that holds it.
void SaveWriter::commit(WriteJob& job, WriteOutcome& out) {
  // An intent's lines are no records yet: they are linked when its outcome is committed.
  AuditChain chain = chain_;
  const std::string unlinked = job.copies.audit;
  try {
    if (job.copies.intent.empty()) job.copies.audit = chain.link(unlinked);
    if (job.journalFault) throw *job.journalFault;
    if (job.wholeStore.empty()) {
      if (job.save == 0) return;
      // A save of variables alone (a host's own write) needs no part for the copies.
      const bool copies = !job.copies.settings.empty() || !job.copies.audit.empty();
      const std::string part = copies ? saveRecordText(job.copies) : std::string();
      if (!journal_.append(journalRecord(job.variables, part))) {
        out.foldNeeded = true;
        throw Failure(err::kDeviceIo, journal_.path() + ": the journal must be folded first",
                      kSource);
      }
    } else {
      // The fold's journal keeps what the copies do not hold durably yet.
      if (behind_.settings.empty() && behind_.audit.empty()) syncCopiesBeforeFold();
      SaveRecord kept = behind_;
      addTo(kept, job.copies);
      const bool keep = !kept.settings.empty() || !kept.audit.empty();
      journal_.fold(job.wholeStore, keep ? journalRecord({}, saveRecordText(kept)) : "");
    }
    out.committed = true;
    chain_ = std::move(chain);
    if (!job.copies.intent.empty()) return;
    if (sink_ != nullptr) sink_->audit(job.copies.audit);
  } catch (const std::exception& e) {
    out.commitFailure = failureOf(e, kSource);
    job.copies.audit = unlinked;
  }
}

// A copy made durable before a fold drops the records it was made from.
void SaveWriter::syncCopiesBeforeFold() {
  disk_.syncCopy(programIni_);
  disk_.syncCopy(auditFile_);
}

void SaveWriter::writeCopies(const WriteJob& job, WriteOutcome& out) {
  SaveRecord due = std::exchange(behind_, {});
  addTo(due, job.copies);
  if (!due.settings.empty()) {
    try {
      if (job.iniFault) throw *job.iniFault;
      const std::optional<std::string> current = disk_.readContents(programIni_);
      if (!current && disk_.exists(programIni_))
        throw Failure(
            err::kPathFileAccess,
            programIni_ + ": not written, it cannot be read: " + disk_.whyUnreadable(programIni_),
            kSource);
      disk_.replace(programIni_, ini::mergedIniFile(current, due.settings), Durability::Copy);
    } catch (const std::exception& e) {
      out.iniFailure = failureOf(e, kSource);
      behind_.settings = std::move(due.settings);
    }
  }
  if (!due.audit.empty()) {
    try {
      // After a failed append the file may end in part of a line: start on a fresh one.
      const std::optional<std::string> held =
          auditFailedBefore_ ? disk_.readContents(auditFile_) : std::nullopt;
      const std::string text =
          (held && !held->empty() && held->back() != '\n' ? "\n" : "") + due.audit;
      auditFailedBefore_ = true;
      disk_.append(auditFile_, text, kAuditRotation, Durability::Copy);
      auditFailedBefore_ = false;
    } catch (const std::exception& e) {
      out.auditFailure = failureOf(e, kSource);
      behind_.audit = std::move(due.audit);
    }
  }
}

}  // namespace orlenta::runtime
