/*
 * Prints the change audit in the form the options name, or walks its hash chain and reports the
 * first break. runAudit picks the source: journal files go through fromJournal, whose callback
 * filters and prints entry by entry, while a panel folder is checked first and its audit files are
 * then read in the order auditFiles gives. Audit records and a chain break go to standard output,
 * the other messages to standard error, so the output can be piped on.
 */
#include "app/audit_mode.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/output_forms.h"
#include "runtime/files/panel_folder.h"
#include "runtime/reports/audit_chain.h"
#include "runtime/reports/audit_log.h"
#include "runtime/reports/journal_audit.h"
#include "runtime/reports/panel_name.h"
#include "session/panel_runtime.h"

namespace orlenta::app {

namespace {

// A name other than json or csv gives the readable text. For csv the heading goes out at once, so
// call this once per run and before the first entry is printed.
std::unique_ptr<runtime::AuditForm> formOf(const QString& format) {
  if (format == "json") return std::make_unique<JsonAudit>();
  if (format == "csv") {
    std::fputs(CsvAudit::head().c_str(), stdout);
    return std::make_unique<CsvAudit>();
  }
  return std::make_unique<runtime::ReadableAudit>();
}

// Filled by position: since and until are both strings, so exchanging them would still compile.
runtime::AuditFilter filterOf(const Options& o) {
  return {o.since, o.until, o.operatorName, o.variable};
}

// The file as the folder names it, for the messages.
std::string shown(const std::string& folder, const std::string& file) {
  // Works on the text of the paths alone: folder "/p" and file "/p/log/a.txt" give "log/a.txt".
  return std::filesystem::path(file).lexically_relative(folder).string();
}

// Walks the chain over every file in order; the first break is named, with its file and line.
int verify(runtime::DiskFiles& disk, const std::string& folder,
           const std::vector<std::string>& files) {
  // One verifier serves all files, so the chain carries on from the last record of one file to the
  // first of the next.
  runtime::ChainVerifier chain;
  for (const std::string& file : files) {
    auto reader = disk.openForReading(file);
    if (!reader) {
      std::fprintf(stderr, "orlenta-panel: cannot read %s\n", file.c_str());
      return 2;
    }
    std::string line;
    // The count starts again at 1 in each file; a break in the third line of "log/a.txt" is placed
    // at "log/a.txt:3".
    for (size_t number = 1; reader->readLine(line); ++number) {
      const std::string broken =
          chain.check(line, shown(folder, file) + ":" + std::to_string(number));
      if (broken.empty()) continue;
      std::printf("%s\n", broken.c_str());
      return 1;
    }
  }
  chain.finish();
  // records() includes those from before the chain: of 120 records with 20 unchained, 100 are
  // reported as holding together.
  const uint64_t chained = chain.records() - chain.unchained();
  // The summary is one line put together by several writes; only the last one ends it.
  std::fprintf(stderr, "orlenta-panel: the audit's %llu records hold together",
               static_cast<unsigned long long>(chained));
  if (chain.unchained() != 0)
    std::fprintf(stderr, " (the %llu before them were written before the hash chain began)",
                 static_cast<unsigned long long>(chain.unchained()));
  if (chain.cutShort() != 0)
    std::fprintf(stderr,
                 "; %llu unfinished line(s) of a cut-off write, written again after, not counted",
                 static_cast<unsigned long long>(chain.cutShort()));
  std::fprintf(stderr, "; its head: record %llu, %s\n",
               static_cast<unsigned long long>(chain.head().number),
               chain.head().number == 0 ? "none" : chain.head().digest.c_str());
  return 0;
}

int fromJournal(const Options& options) {
  const std::unique_ptr<runtime::AuditForm> form = formOf(options.format);
  const runtime::AuditFilter filter = filterOf(options);
  const std::string folder = options.journalDirectory.toStdString();
  // The result holds a reason only on failure. Entries are printed as they are read, so status 2
  // may follow output already written.
  const auto why = runtime::readJournalAudit(folder, [&](const runtime::AuditEntry& e) {
    if (filter.admits(e.record)) std::fputs(form->entry(e, "").c_str(), stdout);
  });
  if (!why) return 0;
  std::fprintf(stderr, "orlenta-panel: cannot read the journal files in %s\n", why->c_str());
  return 2;
}

}  // namespace

int runAudit(const Options& options, const QString& folderName) {
  if (!options.journalDirectory.isEmpty()) return fromJournal(options);
  const std::string folder = folderName.toStdString();
  std::error_code ec;
  // With the error code a failed lookup counts as "not a directory" instead of throwing.
  if (!std::filesystem::is_directory(folder, ec)) {
    std::fprintf(stderr, "orlenta-panel: panel folder not found: %s\n", folder.c_str());
    return 2;
  }
  if (const auto why = runtime::unreadablePanelFolder(folder)) {
    std::fprintf(stderr, "orlenta-panel: %s\n", why->c_str());
    return 2;
  }
  // Reads only, so it needs no lock: a running panel may go on appending meanwhile.
  const std::string path = *runtime::PanelFolder(folder).resolve(runtime::kAuditFile);
  runtime::DiskFiles disk(folder);
  const std::vector<std::string> files = runtime::auditFiles(disk, path);
  if (files.empty()) {
    std::fprintf(stderr, "orlenta-panel: no changes audited yet (%s)\n", path.c_str());
    return 0;
  }
  // Branches off before a form or filter is made: the chain can only be checked over every line.
  if (options.verify) return verify(disk, folder, files);
  const std::unique_ptr<runtime::AuditForm> form = formOf(options.format);
  runtime::AuditReading reading{filterOf(options), *form, runtime::settingWordsOf(disk, folder),
                                runtime::panelName(disk, folder)};
  for (const std::string& file : files) {
    if (!runtime::printAudit(disk, file, reading, stdout)) {
      const std::string why = disk.whyUnreadable(file);
      // The joined text is a temporary that lives until fprintf returns, so its c_str() is still
      // valid in the call.
      std::fprintf(stderr, "orlenta-panel: cannot read %s%s\n", file.c_str(),
                   why.empty() ? "" : (": " + why).c_str());
      return 2;
    }
  }
  return 0;
}

}  // namespace orlenta::app
