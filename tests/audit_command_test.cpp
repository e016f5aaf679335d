// orlenta-panel --audit as a plant reads it: its forms (text, json, csv), its filters, the
// settings in the folder's words, the panel's name, --verify of the hash chain against a file
// that was changed, and a collector's journal files; and --check --format json.

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "base/tests/test_folders.h"
#include "base/variable_names.h"
#include "session/panel_runtime.h"
#include "tests/panel_process.h"

namespace orlenta::process_test {
namespace {

using disk_test::linesOf;
using disk_test::readFile;
using disk_test::writeFile;
using json = nlohmann::ordered_json;

// Runs orlenta-panel as a process and checks what its audit and check commands print and which
// status they end with. AuditCommand first fills an audit file through three real saves; its tests
// read that file back through audited(), and those of --verify rewrite it in between. One test
// builds a collector's journal from an export text instead, and the last compares the two forms of
// --check. Here 0 means success, 1 findings or a broken chain, and 2 a command that was refused.
std::vector<json> jsonLines(const std::string& out) {
  std::vector<json> objects;
  for (const std::string& line : linesOf(out)) objects.push_back(json::parse(line));
  return objects;
}

// Keeps the order and any duplicates, so a comparison with the result also checks the sequence of
// the records.
std::vector<std::string> variablesOf(const std::vector<json>& records) {
  std::vector<std::string> out;
  for (const json& r : records) out.push_back(r["variable"]);
  return out;
}

// Three saves of a panel named in its display configuration, each by a panel started anew (so
// that the chain goes on over restarts): Meier's flag, Meier's password, Schulz's key switch,
// the two flags turned off.
class AuditCommand : public PanelCopyTest {
 protected:
  // The base makes the panel copy and must come first. A skip raised in it only returns from the
  // base's SetUp, so it is asked for here before the folder is used.
  void SetUp() override {
    PanelCopyTest::SetUp();
    if (IsSkipped()) return;
    // Appended, to keep the configuration the copy came with. The temporary stream closes at the
    // end of the statement, so the text is on disk before the first save starts a panel that reads
    // it.
    std::ofstream(panel / "Orlenta/Orlenta.ini", std::ios::app)
        << "[Panel]\r\nName=Presse 7\r\n[Audit]\r\nOperator=Ch-1.intern<.benutzer>\r\n";
    save("Meier", vars::tastatur(1), Variant::boolean(false));
    save("Meier", vars::passwort(2), Variant(std::string("Zq7Xw3Vb")));
    save("Schulz", vars::schluessel(3, 2), Variant::boolean(false));
    audit = (panel / "Log/Audit.log").string();
  }
  // The operator is assigned as the host's own write, which is not audited, while the setting goes
  // through the control's access, which is. One call therefore adds one record. The runtime ends
  // with the call, so the next save can continue the chain only from what the folder holds.
  void save(const std::string& name, const std::string& variable, const Variant& value) {
    runtime::PanelRuntime rt(panel.string());
    rt.variables->assign("Ch-1.intern<.benutzer>", Variant(name));
    rt.objects.createVariableAccess()->SetValue(variable, value);
    ASSERT_TRUE(disk_test::savedAndWritten(rt));
  }
  // Puts the command and the folder in front of the test's options, so a test passes only what it
  // varies.
  ProcessRun audited(std::vector<std::string> options) {
    options.insert(options.begin(), {"--audit", "--panel", panel.string()});
    return runPanel(options, {}, work);
  }
  std::string audit;
};

TEST_F(AuditCommand, TheTextNamesEachSettingInTheFoldersWordsAndThePanelInTheHead) {
  const ProcessRun r = audited({});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  panel Presse 7, machine 1, level 3, operator Schulz\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  parameter<.pass_3_schl_2> (Schlüsselschalter 2, level 3): True -> False"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("  parameter<.pass_2> (Passwort, level 2): password changed"),
            std::string::npos)
      << r.out;
  // This is the password SetUp saved for level 2; the record may say that it changed but not to
  // what.
  EXPECT_EQ(r.out.find("Zq7Xw3Vb"), std::string::npos) << "a password's value";
}

TEST_F(AuditCommand, JsonIsOneObjectARecordWithItsLinkInTheChain) {
  const ProcessRun r = audited({"--format", "json"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<json> records = jsonLines(r.out);
  ASSERT_EQ(variablesOf(records), (std::vector<std::string>{vars::tastatur(1), vars::passwort(2),
                                                            vars::schluessel(3, 2)}));
  // ordered_json keeps the keys as they were printed, so this comparison fixes their order as well
  // as their names.
  std::vector<std::string> keys;
  for (const auto& [key, value] : records[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"time", "panel", "host", "machine", "level", "operator",
                                            "variable", "setting", "password", "old", "new",
                                            "overwrote", "record", "hash"}));
  EXPECT_EQ(records[0]["panel"], "Presse 7");
  EXPECT_EQ(records[0]["old"], "Boolean True");
  EXPECT_EQ(records[0]["new"], "Boolean False");
  EXPECT_EQ(records[0]["setting"], "Tastatur, level 1");
  EXPECT_TRUE(records[1]["password"].get<bool>());
  // A password's record keeps both keys with null in them, so a reader finds the same fields in it
  // as in the other records.
  EXPECT_TRUE(records[1]["old"].is_null() && records[1]["new"].is_null()) << records[1];
  EXPECT_EQ(records[2]["operator"], "Schulz");
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i]["record"], i + 1) << "the chain goes on over the restarts";
    EXPECT_EQ(records[i]["hash"].get<std::string>().size(), 64u);
  }
}

struct FilterCase {
  const char* name;
  std::vector<std::string> options;  // "T1" to "T3": the time of that save
  std::vector<int> records;          // the saves shown, 1 to 3
};

// Both bounds include their own time: save 2 is shown by --since T2 and by --until T2. Filters
// given together must all hold: from T2 on, Meier has only save 2, as save 1 is too early and save
// 3 is Schulz's.
TEST_F(AuditCommand, FiltersNameTheRecordsShownInEveryForm) {
  // The times of the saves are known only once they are made, so the unfiltered output is read
  // first and supplies the values for the placeholders in the table.
  const std::vector<json> all = jsonLines(audited({"--format", "json"}).out);
  ASSERT_EQ(all.size(), 3u);
  const std::vector<FilterCase> cases = {
      {"Operator", {"--operator", "Meier"}, {1, 2}},
      {"Variable", {"--variable", vars::schluessel(3, 2)}, {3}},
      {"Since", {"--since", "T2"}, {2, 3}},
      {"Until", {"--until", "T2"}, {1, 2}},
      {"SinceAndOperator", {"--since", "T2", "--operator", "Meier"}, {2}},
      {"AWholeDay", {"--until", "D"}, {1, 2, 3}},
      {"NoOne", {"--operator", "Nobody"}, {}},
  };
  for (const FilterCase& c : cases) {
    std::vector<std::string> options = c.options;
    for (std::string& o : options) {
      // "T2" gives '2' - '1' = 1, the index of the second save, and is replaced by that record's
      // time.
      if (o.size() == 2 && o[0] == 'T') o = all[o[1] - '1']["time"];
      // The first ten characters of a time are its date. Given alone to --until, the day counts to
      // its end, or the saves made during it would be missing.
      if (o == "D") o = all[0]["time"].get<std::string>().substr(0, 10);
    }
    std::vector<std::string> expected;
    // The table counts saves from 1, the vector from 0.
    for (int n : c.records) expected.push_back(all[n - 1]["variable"]);
    for (const char* form : {"json", "csv"}) {
      std::vector<std::string> args = options;
      args.insert(args.end(), {"--format", form});
      const ProcessRun r = audited(args);
      ASSERT_EQ(r.status, 0) << c.name << " " << form << ": " << r.err;
      if (std::string(form) == "json") {
        EXPECT_EQ(variablesOf(jsonLines(r.out)), expected) << c.name;
        continue;
      }
      std::vector<std::string> rows = linesOf(r.out);
      ASSERT_FALSE(rows.empty()) << c.name;
      EXPECT_TRUE(rows[0].starts_with("time,panel,host,machine,level,operator,variable,setting,"))
          << rows[0];
      // The header is one row more than the records, and it is printed even when none match: the
      // "NoOne" case expects exactly one row.
      EXPECT_EQ(rows.size(), expected.size() + 1) << c.name << ":\n" << r.out;
    }
  }
}

TEST_F(AuditCommand, CsvQuotesAFieldWithACommaAndHasNoPassword) {
  const ProcessRun r = audited({"--format", "csv", "--variable", vars::schluessel(3, 2)});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = linesOf(r.out);
  ASSERT_EQ(rows.size(), 2u) << r.out;
  // The setting's words contain a comma, so that field is quoted. The empty field after the
  // panel's name is the host. The text sought starts after the time and stops before the hash, the
  // two values that differ from run to run.
  EXPECT_NE(rows[1].find(",Presse 7,,1,3,Schulz,parameter<.pass_3_schl_2>,\"Schlüsselschalter 2, "
                         "level 3\",false,Boolean True,Boolean False,false,3,"),
            std::string::npos)
      << rows[1];
  // Asked without the filter, since the output above leaves out the password's record and would
  // prove nothing about it.
  EXPECT_EQ(audited({"--format", "csv"}).out.find("Zq7Xw3Vb"), std::string::npos);
}

TEST_F(AuditCommand, OptionsThatCannotBeUsedAreRefused) {
  // --verify and --format json are each accepted alone but not together. In the last row the
  // helper adds --panel, so a journal directory and a panel folder are given at once.
  const std::vector<std::vector<std::string>> refused = {{"--since", "yesterday"},
                                                         {"--until", "2027-13"},
                                                         {"--format", "xml"},
                                                         {"--verify", "--format", "json"},
                                                         {"--journal-directory", "/tmp"}};
  for (const auto& options : refused) EXPECT_EQ(audited(options).status, 2) << options[0];
  // --check has a json form but no csv form.
  EXPECT_EQ(runPanel({"--check", "--format", "csv", "--panel", panel.string()}, {}, work).status,
            2);
  // A filter without --audit is refused rather than ignored.
  EXPECT_EQ(runPanel({"--since", "2027-01-04", "--panel", panel.string()}, {}, work).status, 2);
}

TEST_F(AuditCommand, VerifyHoldsForTheFileAsWrittenAndOverAllItsLogs) {
  const ProcessRun whole = audited({"--verify"});
  EXPECT_EQ(whole.status, 0) << whole.out << whole.err;
  EXPECT_NE(whole.err.find("3 records hold together"), std::string::npos) << whole.err;
  // Rotated: the chain goes on from the numbered log into the current file.
  const std::vector<std::string> lines = linesOf(readFile(audit));
  // Records 1 and 2 move to the numbered log and record 3 stays in the current file. Its link is
  // to record 2, so the numbered log has to be read first.
  writeFile(panel / "Log/Audit.000001.log", lines[0] + "\n" + lines[1] + "\n");
  writeFile(audit, lines[2] + "\n");
  const ProcessRun rotated = audited({"--verify"});
  EXPECT_EQ(rotated.status, 0) << rotated.out << rotated.err;
  // Records older than the chain read as before and are counted, not checked.
  writeFile(panel / "Log/Audit.000001.log",
            "2026-12-22T15:40:01.000001Z\t3\t4\tparameter<.pass_2>\tchanged\n" + lines[0] + "\n" +
                lines[1] + "\n");
  // The line put in front ends without a chain field. It stands before record 1, where that is
  // allowed; the same lack after record 1 is an error, as the "ItsHashTakenOff" case shows.
  const ProcessRun older = audited({"--verify"});
  EXPECT_EQ(older.status, 0) << older.out << older.err;
  EXPECT_NE(older.err.find("the 1 before them were written before the hash chain began"),
            std::string::npos)
      << older.err;
  // The older line names no operator, so its head ends right after the level, the third field of
  // the line.
  EXPECT_NE(audited({}).out.find("level 4\n  parameter<.pass_2> (Passwort, level 2): password"),
            std::string::npos);
  // A write cut off (a power cut) left part of a record, which the next start wrote again whole
  // on the line after it.
  writeFile(audit, lines[2].substr(0, 60) + "\n" + lines[2] + "\n");
  // The current file now holds the first 60 characters of record 3 and then record 3 whole. The
  // fragment is accepted because the complete record follows it.
  const ProcessRun cut = audited({"--verify"});
  EXPECT_EQ(cut.status, 0) << cut.out << cut.err;
  EXPECT_NE(cut.err.find("1 unfinished line(s) of a cut-off write"), std::string::npos) << cut.err;
}

// The function gets its own copy of the lines and returns the changed file; a plain function
// pointer is enough because the lambdas capture nothing.
struct TamperCase {
  const char* name;
  std::vector<std::string> (*tamper)(std::vector<std::string>);
  const char* where;  // file:line of the first record it names
  const char* says;
};

// Works only on a line that contains "Boolean False", whose 13 characters are replaced; on
// another, such as the password's record, replace would throw std::out_of_range. Records 1 and 3
// qualify.
std::string changedValue(std::string line) {
  const size_t at = line.find("Boolean False");
  return line.replace(at, 13, "Boolean True");
}

TEST_F(AuditCommand, VerifyNamesTheFirstRecordChangedRemovedOrMoved) {
  const std::vector<TamperCase> cases = {
      {"AValueChanged",
       [](std::vector<std::string> l) {
         // The hash at the end of the line stays as it was and no longer fits the text before it.
         l[0] = changedValue(l[0]);
         return l;
       },
       "Log/Audit.log:1:", "record 1 was changed"},
      {"ARecordRemoved",
       [](std::vector<std::string> l) {
         l.erase(l.begin() + 1);
         return l;
       },
       "Log/Audit.log:2:", "record 2 was removed"},
      {"TheFirstRemoved",
       [](std::vector<std::string> l) {
         // The file now begins with record 2. A chain that does not start at 1 must not pass for a
         // complete one.
         l.erase(l.begin());
         return l;
       },
       "Log/Audit.log:1:", "record 1 was removed"},
      {"TwoSwapped",
       [](std::vector<std::string> l) {
         std::swap(l[1], l[2]);
         return l;
       },
       "Log/Audit.log:2:", "record 3 stands where record 2 belongs"},
      {"ItsHashTakenOff",
       [](std::vector<std::string> l) {
         // The hash is the last field, so cutting at the last tab leaves the rest of the record
         // readable but unchained.
         l[1] = l[1].substr(0, l[1].rfind('\t'));
         return l;
       },
       "Log/Audit.log:2:", "record 2 carries no hash"},
      {"APartLeftAlone",
       [](std::vector<std::string> l) {
         // The same 60 characters as a cut-off write leaves, but the next line is record 3 and not
         // record 2 whole, so this is no unfinished write.
         l[1] = l[1].substr(0, 60);
         return l;
       },
       "Log/Audit.log:2:", "record 2 carries no hash"},
      {"TheLastChanged",
       [](std::vector<std::string> l) {
         // No record follows to disagree with this one, so only its own hash can give the change
         // away.
         l[2] = changedValue(l[2]);
         return l;
       },
       "Log/Audit.log:3:", "record 3 was changed"},
      {"ItsHashMadeAgain",
       [](std::vector<std::string> l) {
         // Whoever rewrites a record's hash breaks the link of the one after it.
         const std::string body = changedValue(l[0].substr(0, l[0].rfind('\t')));
         l[0] = body + "\tchain=1:" + runtime::nextLink({}, body).digest;
         return l;
       },
       "Log/Audit.log:2:", "record 2 was changed"},
  };
  // Read once before the loop, so each case changes the file as SetUp wrote it and not the result
  // of the case before.
  const std::string written = readFile(audit);
  for (const TamperCase& c : cases) {
    std::string text;
    for (const std::string& line : c.tamper(linesOf(written))) text += line + "\n";
    writeFile(audit, text);
    const ProcessRun r = audited({"--verify"});
    EXPECT_EQ(r.status, 1) << c.name << ": " << r.out << r.err;
    // The output has to begin with this place; further findings may follow it.
    EXPECT_TRUE(r.out.starts_with(c.where)) << c.name << ": " << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << ": " << r.out;
  }
}

// A collector's journal files, as systemd-journal-remote writes them from the export stream of
// two panels' journals; read through libsystemd.
TEST_F(ProcessTest, TheJournalDirectoryIsThePlantsAuditAcrossPanels) {
  const char* remote = "/lib/systemd/systemd-journal-remote";
  if (!fs::exists(remote)) GTEST_SKIP() << remote << " is not installed (scripts/install-deps)";
  std::string stream;
  // Adds one journal entry in the export format: a NAME=value line for each field and an empty
  // line to end it. The number n serves as clock offset, minute and record number, so n = 1 gives
  // 06:11 and record 1; it must be a single digit, or the time would be malformed.
  const auto entry = [&](int n, const std::string& host, const std::string& name,
                         const std::string& variable, const std::string& op) {
    stream +=
        "__REALTIME_TIMESTAMP=" + std::to_string(1767600000000000 + n) +
        "\n__MONOTONIC_TIMESTAMP=" + std::to_string(n) +
        "\n_BOOT_ID=0123456789abcdef0123456789abcdef\n_HOSTNAME=" + host +
        "\nSYSLOG_IDENTIFIER=orlenta-panel\nPRIORITY=5\nMESSAGE=audit\nORLENTA_PANEL_NAME=" + name +
        "\nORLENTA_AUDIT_TIME=2027-01-04T06:1" + std::to_string(n) +
        ":00.000001Z\nORLENTA_MACHINE=2\nORLENTA_LEVEL=3\nORLENTA_VARIABLE=" + variable +
        "\nORLENTA_OPERATOR=" + op + "\nORLENTA_AUDIT_RECORD=" + std::to_string(n) +
        "\nORLENTA_AUDIT_HASH=" + std::string(64, 'a') + "\n" +
        (variable.ends_with("_tast>") ? "ORLENTA_OLD=Boolean True\nORLENTA_NEW=Boolean False\n"
                                      : "") +
        "\n";
  };
  entry(1, "panel7", "Presse 7", vars::tastatur(1), "Meier");
  entry(2, "panel8", "Presse 8", vars::passwort(2), "Schulz");
  // An entry of the same program without audit fields. The text form below is compared whole, so
  // it would show if this were taken for a record.
  stream +=
      "__REALTIME_TIMESTAMP=1767600000000009\n__MONOTONIC_TIMESTAMP=9\n"
      "_BOOT_ID=0123456789abcdef0123456789abcdef\nSYSLOG_IDENTIFIER=orlenta-panel\n"
      "MESSAGE=a report, no audit record\nORLENTA_PROCEDURE=WerteLesen\n\n";
  writeFile(work / "panels.export", stream);
  fs::create_directory(work / "collected");
  // The shell is needed for the redirection: the "-" makes the tool read the export text from
  // standard input.
  const ProcessRun wrote = runProcess(
      {"/bin/sh", "-c",
       std::string(remote) + " --output=" + (work / "collected/remote.journal").string() + " - <" +
           (work / "panels.export").string()},
      {}, work);
  ASSERT_EQ(wrote.status, 0) << wrote.out << wrote.err;
  const std::string collected = (work / "collected").string();

  const ProcessRun text = runPanel({"--audit", "--journal-directory", collected}, {}, work);
  ASSERT_EQ(text.status, 0) << text.err;
  // The times shown come from ORLENTA_AUDIT_TIME, not from the entries' __REALTIME_TIMESTAMP,
  // which names another date.
  EXPECT_EQ(text.out,
            "2027-01-04 06:11:00 UTC  panel Presse 7, host panel7, machine 2, level 3, operator "
            "Meier\n  parameter<.pass_1_tast>: True -> False\n"
            "2027-01-04 06:12:00 UTC  panel Presse 8, host panel8, machine 2, level 3, operator "
            "Schulz\n  parameter<.pass_2>: password changed\n");
  const ProcessRun schulz = runPanel(
      {"--audit", "--journal-directory", collected, "--format", "json", "--operator", "Schulz"}, {},
      work);
  ASSERT_EQ(schulz.status, 0) << schulz.err;
  const std::vector<json> records = jsonLines(schulz.out);
  ASSERT_EQ(records.size(), 1u) << schulz.out;
  EXPECT_EQ(records[0]["panel"], "Presse 8");
  EXPECT_EQ(records[0]["host"], "panel8");
  EXPECT_EQ(records[0]["record"], 2);
  EXPECT_TRUE(records[0]["password"].get<bool>());
  // A directory that does not exist is an error, not an empty audit.
  EXPECT_EQ(runPanel({"--audit", "--journal-directory", (work / "none").string()}, {}, work).status,
            2);
}

TEST_F(PanelCopyTest, CheckInJsonIsOneObjectAFindingWithItsSeverity) {
  // Adds a line that is no valid variable to those already there, so the check has something to
  // find.
  writeFile(panel / "Parameter/Variables.txt",
            readFile(panel / "Parameter/Variables.txt") + "Boolean broken line\n");
  const ProcessRun text = runPanel({"--check", "--panel", panel.string()}, {}, work);
  const ProcessRun r =
      runPanel({"--check", "--format", "json", "--panel", panel.string()}, {}, work);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.status, text.status);
  const std::vector<json> findings = jsonLines(r.out);
  // One JSON object for each line of the text form: neither form may drop or add a finding.
  ASSERT_EQ(findings.size(), linesOf(text.out).size()) << r.out;
  bool error = false, warning = false;
  for (const json& f : findings) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : f.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"file", "line", "severity", "code", "message",
                                              "suggestion"}));
    error = error || f["severity"] == "error";
    warning = warning || f["severity"] == "warning";
    // A finding without a line has null there, never 0 or a missing key; lines count from 1.
    EXPECT_TRUE(f["line"].is_null() || f["line"].get<int>() > 0) << f;
  }
  // Makes sure that findings of both severities went through the loop.
  EXPECT_TRUE(error && warning) << r.out;
}

}  // namespace
}  // namespace orlenta::process_test
