// The runner's exit status and what it prints, on the headless driver.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "script/runner.h"
#include "script/tests/copied_panel.h"

namespace orlenta::script {
namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// Dumps and reports go to separate streams, so a test can check either alone. The driver belongs
// to the caller, which can look at its variables and faults after the run.
Outcome run(MemoryDriver& driver, std::string_view script) {
  std::ostringstream out, err;
  const int status = runScript(script, driver, out, err);
  return {status, out.str(), err.str()};
}

TEST(ScriptRunner, MalformedScriptRunsNothing) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  const Outcome r = run(driver, "set x = 1\ndump vars\npress Tab\n");
  EXPECT_EQ(r.status, kUnusable);
  EXPECT_EQ(r.err, "line 3: no key named Tab\n");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(driver.runtime().variables->values().empty());
}

TEST(ScriptRunner, FailedExpectationReportsAndGoesOn) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  const Outcome r = run(driver,
                        "set x = 1\n"
                        "expect var x value = 2\n"
                        "expect var x type = 2\n"
                        "expect var x nothing = 1\n"
                        "dump var x\n");
  EXPECT_EQ(r.status, kExpectationFailed);
  EXPECT_EQ(r.err,
            "line 2: expect var x value: expected 2, actual 1\n"
            "line 4: expect var x nothing: expected 1, actual (no such field)\n");
  EXPECT_EQ(r.out, "{\"var\":\"x\",\"type\":2,\"value\":1}\n");
}

TEST(ScriptRunner, AllHeldIsZero) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  // The first vars names the dump, the second is the field in it where the path starts. The
  // variable's own name has a dot, and the members of the expected object stand in another order
  // than in a dump, which JSON comparison ignores.
  const Outcome r = run(driver,
                        "# nothing but a check\nset a.b = \"t\"\nexpect vars vars.a.b = "
                        "{\"value\": \"t\", \"type\": 8}\n");
  EXPECT_EQ(r.status, kAllHeld) << r.err;
}

TEST(ScriptRunner, NumbersCompareByValue) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  // 2.0 is stored as a Double and 2 as a 16-bit number, yet either meets the other, because the
  // JSON library compares integers and floating-point numbers by value.
  EXPECT_EQ(run(driver, "set x = 2.0\nexpect var x value = 2\n").status, kAllHeld);
  EXPECT_EQ(run(driver, "set x = 2\nexpect var x value = 2.0\n").status, kAllHeld);
}

TEST(ScriptRunner, ScreenshotWithoutScreenFailsTheRun) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  const Outcome r = run(driver, "start\nscreenshot out.png\n");
  // A step that fails while running gives the same status as an unmet expectation, and its message
  // names the line and the step.
  EXPECT_EQ(r.status, kExpectationFailed);
  EXPECT_NE(r.err.find("line 2: screenshot out.png:"), std::string::npos) << r.err;
}

TEST(ScriptRunner, FailArmsTheNamedOperationOnce) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  run(driver, "fail GetValue x\nfail footer enabled 10\nfail picture Standard\\a.gif\n");
  auto& faults = driver.runtime().faults;
  EXPECT_THROW(faults.check("GetValue", "x"), Failure);
  // The first check used the fault up, so the same call now passes.
  EXPECT_NO_THROW(faults.check("GetValue", "x"));
  // A check with another argument passes and leaves the fault armed, which the next line shows
  // with 10.
  EXPECT_NO_THROW(faults.check("footer.enabled", "9"));
  EXPECT_THROW(faults.check("footer.enabled", "10"), Failure);
  // The script gives the picture relative to the panel folder and with a backslash; it still
  // matches the full path with forward slashes.
  EXPECT_THROW(faults.check("picture", panel.folder / "Standard/a.gif"), Failure);
}

// A stream that keeps what it held at each flush.
class FlushLog : public std::stringbuf {
 public:
  std::vector<std::string> flushed;

 protected:
  // A flush of the stream ends up here. str() gives everything written since the beginning, so
  // each entry repeats the ones before it, and 0 tells the stream that the flush succeeded.
  int sync() override {
    flushed.push_back(str());
    return 0;
  }
};

// A program that reads the dumps as they come acts on each before the next step runs.
TEST(ScriptRunner, EachDumpIsFlushedWhenItsStepRuns) {
  CopiedPanel panel;
  FlushLog log;
  std::ostream out(&log);
  std::ostringstream err;
  const int status =
      runScript("set x = 1\ndump var x\nset x = 2\nwait 0\ndump var x\nexpect var x value = 2\n",
                *panel.driver, out, err);
  EXPECT_EQ(status, kAllHeld) << err.str();
  // At least two, since further flushes do no harm; the entries are indexed below, so the test has
  // to stop if they are missing.
  ASSERT_GE(log.flushed.size(), 2u);
  const std::string first = "{\"var\":\"x\",\"type\":2,\"value\":1}\n";
  // If output were flushed only at the end of the run, this first entry would already hold both
  // dumps.
  EXPECT_EQ(log.flushed[0], first);
  EXPECT_EQ(log.flushed[1], first + "{\"var\":\"x\",\"type\":2,\"value\":2}\n");
}

// Without a controller nothing is marked, nothing is being read and nothing is offline.
TEST(ScriptRunner, LevelsOfAPanelWithoutAController) {
  CopiedPanel panel(ORLENTA_SOURCE_DIR "/panel");
  const Outcome r = run(*panel.driver, "start\nshow\ndump levels\n");
  EXPECT_EQ(r.status, kAllHeld) << r.err;
  EXPECT_EQ(r.out,
            "{\"levels\":{\"1\":\"none\",\"2\":\"none\",\"3\":\"none\",\"4\":\"none\",\"5\":"
            "\"none\"},\"reading\":false,\"offline\":false}\n");
}

// `set` stores a text in the panel's code page, as `type` does: an OK writes its bytes to
// Program.ini as they stand in the process variable.
TEST(Runner, SetStoresTextInTheCodePage) {
  CopiedPanel panel;
  MemoryDriver& driver = *panel.driver;
  // The script is UTF-8: C3 BC is ü and C3 9F is ß. The literal is split before the e, because a
  // hex escape takes in every hex digit that follows and e is one.
  const Outcome r = run(driver,
                        "set Ch-1.intern<.passwort> = 5\n"
                        "set parameter<.pass_1> = \"Gr\xC3\xBC\xC3\x9F"
                        "e\"\n"
                        "permit yes\nstart\nshow\n"
                        "touch Tastatur 1\ntouch Fu\xC3\x9Fzeile 10\n");
  EXPECT_EQ(r.status, kAllHeld) << r.err;
  // The same word in Windows-1252, with one byte for each of the two letters: FC and DF. Both the
  // variable and Program.ini must hold exactly these bytes.
  const std::string cp1252 =
      "Gr\xFC\xDF"
      "e";
  EXPECT_EQ(driver.runtime().variables->find("parameter<.pass_1>"), Variant(cp1252));
  const std::string ini = panel.read("Parameter/Program.ini");
  EXPECT_NE(ini.find("[Password1]\r\nWord=" + cp1252 + "\r\n"), std::string::npos) << ini;
}

}  // namespace
}  // namespace orlenta::script
