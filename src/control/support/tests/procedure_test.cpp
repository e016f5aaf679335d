/*
 * Runs Procedure, ErrMessage and HoleBild against an in-memory platform that records reports and
 * message boxes and can make a chosen platform call fail. The tests throw inside steps, conditions
 * and loops, then check two things: what reached the error server, and that the code after the
 * failure still ran. The reporter's state lives in the context, so reports within one test build
 * on each other, while the fixture gives each test a fresh start.
 */
#include "control/support/procedure.h"

#include <gtest/gtest.h>

#include <vector>

#include "hosts/memory/memory_platform.h"

namespace orlenta {
namespace {

class ProcedureTest : public ::testing::Test {
 protected:
  // Declared before ctx, because ctx is built from the platform's pointers and has to be destroyed
  // first.
  memory::MemoryPlatform mp;
  Context ctx{mp.platform()};
};

TEST_F(ProcedureTest, AFailingStepIsReportedAndTheNextStepRuns) {
  std::vector<int> ran;
  Procedure p(ctx, "WerteLesen");
  p.step([&] { ran.push_back(1); });
  p.step([&] { throw failure(err::kTypeMismatch); });
  p.step([&] { ran.push_back(3); });
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  ASSERT_EQ(mp.reports().size(), 1u);
  const memory::Report& r = mp.reports()[0];
  EXPECT_EQ(r.number, 13);
  EXPECT_EQ(r.description, "Type mismatch");
  EXPECT_EQ(r.source, "XOrlenta");
  EXPECT_EQ(r.text, "###U:### ###B:false### ###F:0###WerteLesen");
}

TEST_F(ProcedureTest, TheFirstReportCreatesTheServerAndLaterOnesReuseIt) {
  Procedure p(ctx, "KeyClick");
  // The count is 0 here, so this report creates the server; the next one finds a count of 1 and a
  // live server and reuses it.
  p.report(failure(err::kOverflow));
  p.report(failure(err::kOverflow));
  ASSERT_EQ(mp.reports().size(), 2u);
  EXPECT_TRUE(mp.reports()[0].created);
  EXPECT_FALSE(mp.reports()[1].created);
  EXPECT_EQ(mp.reports()[0].server, mp.reports()[1].server);
  EXPECT_EQ(mp.reports()[1].text, "###U:### ###B:false### ###F:0###KeyClick");
  EXPECT_EQ(ctx.reporter.ErrAnzahl, 2);
}

TEST_F(ProcedureTest, AReleasedServerIsCreatedAgainForTheNextReport) {
  Procedure p(ctx, "A");
  p.report(failure(err::kOverflow));
  // The count stays at 1, so the empty pointer alone must trigger the new creation.
  ctx.reporter.ErrServer = nullptr;  // as a termination leaves it
  p.report(failure(err::kOverflow));
  EXPECT_TRUE(mp.reports()[1].created);
  EXPECT_NE(mp.reports()[0].server, mp.reports()[1].server);
}

TEST_F(ProcedureTest, ReportTextCarriesTheContextFields) {
  ctx.reporter.ErrFeldU = "u";
  // The text shows "true" for a value other than 0, not the number itself.
  ctx.reporter.ErrFeldB = kTrue;
  ctx.reporter.ErrFeldF = -42;
  EXPECT_EQ(reportText(ctx.reporter, "X"), "###U:u### ###B:true### ###F:-42###X");
}

TEST_F(ProcedureTest, AReporterThatCannotReachItsServerLosesOnlyThatReport) {
  // Creation throws before the count is raised, so it stays 0 and the next report creates the
  // server again.
  mp.faults.failNext("CreateObject", "ErrMessageServer");
  int after = 0;
  Procedure p(ctx, "A");
  p.step([] { throw failure(err::kOverflow); });
  p.step([&] { ++after; });
  EXPECT_EQ(after, 1);
  EXPECT_TRUE(mp.reports().empty());
  EXPECT_EQ(ctx.reporter.ErrAnzahl, 0);
  p.report(failure(err::kOverflow));
  ASSERT_EQ(mp.reports().size(), 1u);
  EXPECT_TRUE(mp.reports()[0].created);
}

TEST_F(ProcedureTest, TheCountStopsAtItsMaximum) {
  // One below the 16-bit maximum: the first report raises the count to 32767, the second leaves it
  // there but is still sent.
  ctx.reporter.ErrAnzahl = 32766;
  Procedure p(ctx, "A");
  p.report(failure(err::kOverflow));
  p.report(failure(err::kOverflow));
  EXPECT_EQ(ctx.reporter.ErrAnzahl, 32767);
  EXPECT_EQ(mp.reports().size(), 2u);
}

TEST_F(ProcedureTest, AFailedConditionRunsTheGuardedSteps) {
  Procedure p(ctx, "UserControl_Show");
  // The result starts as true and is overwritten only if the condition returns, so a throw leaves
  // it true.
  EXPECT_TRUE(p.when([]() -> bool { throw failure(err::kInvalidNull); }));
  EXPECT_FALSE(p.when([] { return false; }));
  EXPECT_EQ(mp.reports().size(), 1u);
}

TEST_F(ProcedureTest, CountedLoops) {
  Procedure p(ctx, "UserControl_Initialize");
  std::vector<int16_t> seen;
  p.loop(
      5, [] { return int16_t{4}; }, -1, [&](int16_t i) { seen.push_back(i); });
  EXPECT_EQ(seen, (std::vector<int16_t>{5, 4}));

  seen.clear();
  // Counting down from 5 to 6 fails the first test, 5 >= 6, so the body never runs.
  p.loop(
      5, [] { return int16_t{6}; }, -1, [&](int16_t i) { seen.push_back(i); });
  EXPECT_TRUE(seen.empty());

  // A failing bound skips the loop; a failing advance ends it: both are reported.
  bool afterLoop = false;
  p.loop(
      1, []() -> int16_t { throw failure(err::kOverflow); }, 1, [&](int16_t) { ADD_FAILURE(); });
  seen.clear();
  // The body runs for 32767 as well; adding 1 then overflows, which ends the loop instead of
  // wrapping to a negative counter.
  p.loop(
      32766, [] { return int16_t{32767}; }, 1, [&](int16_t i) { seen.push_back(i); });
  p.step([&] { afterLoop = true; });
  EXPECT_EQ(seen, (std::vector<int16_t>{32766, 32767}));
  EXPECT_TRUE(afterLoop);
  // One report for the bound that threw, one for the overflowing counter.
  EXPECT_EQ(mp.reports().size(), 2u);
}

TEST_F(ProcedureTest, ForeignExceptionsBecomeFailures) {
  Procedure p(ctx, "A");
  // Neither a Failure nor bad_alloc, so the catch-all replaces it with an internal error and drops
  // its text.
  p.step([] { throw std::runtime_error("a value that must never be reported"); });
  ASSERT_EQ(mp.reports().size(), 1u);
  EXPECT_EQ(mp.reports()[0].number, err::kInternal);
  EXPECT_EQ(mp.reports()[0].description.find("value"), std::string::npos);
}

TEST_F(ProcedureTest, TheContextKnowsWhichProcedureRuns) {
  EXPECT_EQ(ctx.currentProcedure(), "");
  {
    Procedure outer(ctx, "Fußzeile_TasteClick");
    // Destroyed before outer, so each destructor's pop_back removes its own name.
    Procedure inner(ctx, "WerteSchreiben");
    EXPECT_EQ(ctx.currentProcedure(), "WerteSchreiben");
  }
  EXPECT_EQ(ctx.currentProcedure(), "");
}

TEST_F(ProcedureTest, HoleBildLoadsThroughResolvePath) {
  PicturePtr picture = HoleBild(ctx, "Standard\\service_1280.bmp");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->path(), "/panel/Standard/service_1280.bmp");
  EXPECT_TRUE(mp.messages.shown.empty());
}

TEST_F(ProcedureTest, HoleBildTellsTheOperatorEachTimeAPictureIsMissing) {
  mp.pictures.missing.insert("/panel/Orlenta/Orlenta_Schloss_1024.gif");
  // A missing picture is not remembered, so the second call tries again and shows a second
  // message.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(HoleBild(ctx, "Orlenta\\Orlenta_Schloss_1024.gif"), nullptr);
  EXPECT_EQ(mp.messages.shown,
            std::vector<std::string>(
                2, "Picture '/panel/Orlenta/Orlenta_Schloss_1024.gif' can not be loaded !"));
  EXPECT_TRUE(mp.reports().empty());
}

TEST_F(ProcedureTest, HoleBildWithoutResolvePathShowsNothing) {
  // The path is resolved once for loading and again for the message text; with both failing, the
  // message box is never reached.
  mp.faults.failAlways("ResolvePath");
  EXPECT_EQ(HoleBild(ctx, "x.gif"), nullptr);
  EXPECT_TRUE(mp.messages.shown.empty());
  EXPECT_TRUE(mp.reports().empty());
}

}  // namespace
}  // namespace orlenta
