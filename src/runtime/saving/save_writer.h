#pragma once
// The thread that makes the panel's saves durable, so that the screen's thread never waits on
// the disk: for each save handed over it appends the save's one journal record (the commit:
// one fdatasync), then brings the copies up to date from it, Program.ini merged into the file
// as it stands now and the audit lines appended, neither synced (the next start writes them
// again from the journal where a power cut lost them). The commit's outcome comes back with
// the next take() as soon as it stands, the copies' after it; the listener hears of each on
// the writer's thread.
//
// The writer owns the journal's end (JournalFile) while it runs; folds come to it as whole
// stores, since only the screen's thread may read the variables.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/failure.h"
#include "runtime/files/disk_files.h"
#include "runtime/reports/audit_chain.h"
#include "runtime/saving/save_record.h"
#include "runtime/variables/journal_file.h"

namespace orlenta::runtime {

class SystemJournal;

// One piece of work for the writer, made on the screen's thread.
struct WriteJob {
  uint64_t save = 0;      // the save's number, which its outcome carries; 0: a fold alone
  std::string variables;  // the journal lines of the variables it changed
  // What Program.ini and the audit get once it is committed; its audit lines get their links
  // in the audit's hash chain as the commit is written, so that a copy made again from the
  // journal at a start is the same to the byte.
  SaveRecord copies;
  // Every variable in the variable file's form: the journal is folded into the variable file
  // (instead of the append, or after it); empty: no fold.
  std::string wholeStore;
  // Faults armed on the screen's thread for the journal's and Program.ini's writes ("write"),
  // checked there when the job was made: the writer fails the write with them.
  std::optional<Failure> journalFault;
  std::optional<Failure> iniFault;
};

struct WriteOutcome {
  uint64_t save = 0;
  bool committed = false;
  std::optional<Failure> commitFailure;  // why it was not committed
  std::optional<Failure> iniFailure;     // why Program.ini does not hold it yet
  std::optional<Failure> auditFailure;   // why the audit file does not hold it yet
  // The journal could not take the record as an append: the next job must bring a fold.
  bool foldNeeded = false;
  // The outcome of a committed save's copies (an outcome of its own, after the commit's).
  bool copies = false;
};

class SaveWriter {
 public:
  // Told on the writer's thread when an outcome waits; must only post to the screen's thread.
  class Listener {
   public:
    virtual ~Listener() = default;
    virtual void saveWritten() noexcept = 0;
  };

  // `programIni` and `auditFile` are the copies' full paths; `sink` gets each audit group too.
  // `journal`: the state load left, written through `disk` from now on.
  SaveWriter(DiskFiles& disk, const JournalFile& journal, std::string programIni,
             std::string auditFile, const SystemJournal* sink, Listener& listener);
  // As stop(): what was handed over is written first.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  // Before start(): the audit's hash chain goes on after `head`, the last link committed.
  void continueChain(ChainLink head) { chain_ = AuditChain(std::move(head)); }
  void start();
  void submit(WriteJob job);
  // The outcomes since the last call, in the order handed over.
  std::vector<WriteOutcome> take();
  // Waits until everything handed over is written, at most until the deadline.
  bool settle(std::chrono::steady_clock::time_point deadline);
  // Writes what was handed over, then ends the thread.
  void stop();
  // Nothing handed over waits to be written.
  bool idle() const;
  // The journal asks for a fold: its end is in doubt, or it has grown (idle: an eighth of the
  // variable file; otherwise: beyond it).
  bool foldWanted(bool idle) const;

 private:
  void run();
  WriteOutcome write(WriteJob& job);
  bool commitOf(WriteJob& job, WriteOutcome& out);
  WriteOutcome copiesOf(const WriteJob& job);
  void tell(WriteOutcome out, bool more);
  void commit(WriteJob& job, WriteOutcome& out);
  void writeCopies(const WriteJob& job, WriteOutcome& out);
  void syncCopiesBeforeFold();

  DiskFiles& disk_;
  JournalFile journal_;
  std::string programIni_;
  std::string auditFile_;
  const SystemJournal* sink_;
  Listener& listener_;

  // The writer's own: what the copies still lack after a failed write, tried again with the
  // next job, and kept in the journal by a fold.
  SaveRecord behind_;
  bool auditFailedBefore_ = false;
  // The audit's hash chain, moved on by each commit.
  AuditChain chain_;

  // Shared with the screen's side, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable done_;
  std::deque<WriteJob> queue_;
  std::vector<WriteOutcome> outcomes_;
  bool writing_ = false;
  bool stopping_ = false;
  bool journalUsable_ = true;
  bool foldDue_ = false;
  bool idleFoldDue_ = false;
  std::thread thread_;
};

}  // namespace orlenta::runtime
