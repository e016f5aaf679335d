// A stop of the Qt host that waits for nobody: SIGTERM, as systemd sends it, while the operator's
// "not saved" box is open, in the start (where Qt's own quit does not reach it) or later. The
// panel ends within its bound, the box closed, its report kept in the log.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <csignal>

#include "app/stop_signals.h"
#include "base/tests/row_name.h"
#include "hosts/qt/tests/panel_fixture.h"

namespace orlenta::qt::testing {
namespace {

struct StopCase {
  const char* name;
  bool inTheStart;  // the box opens before the event loop runs, else in a running panel
};

void PrintTo(const StopCase& c, std::ostream* os) {
  *os << c.name;
}

class StopWithABox : public PanelTest, public ::testing::WithParamInterface<StopCase> {};

// It once stayed, the box open, 31 s, 57 s and 346 s after SIGTERM, until Return was pressed.
TEST_P(StopWithABox, EndsWithoutAnyoneClosingIt) {
  const std::string journal = (folder / "Parameter/Variables.journal").string();
  app::StopSignals stop;
  // Whatever box is still open then has waited for a person: closed, so that the test ends.
  bool waited = false;
  QTimer watchdog;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      waited = true;
      box->done(QMessageBox::Ok);
    }
  });
  watchdog.start(15000);
  // SIGTERM as soon as the box is open (the save's outcome comes from the writer's thread).
  QTimer boxWatch;
  bool stopSent = false;
  QObject::connect(&boxWatch, &QTimer::timeout, [&] {
    if (!stopSent && qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      stopSent = true;
      ::raise(SIGTERM);
    }
  });
  auto stopSoon = [&] { boxWatch.start(5); };
  const auto begin = std::chrono::steady_clock::now();
  if (GetParam().inTheStart) {
    // The start's own save (the options' settings) fails.
    open({}, false);
    host->variables().assign("Ch-1.intern<.passwort>", Variant(int16_t(5)));
    host->faults().failNext("write", journal);
    stopSoon();
    host->saveVariables();
    host->start();
    host->show();
  } else {
    // OK while the panel's loop runs.
    run({{"Ch-1.intern<.passwort>", Variant(int16_t(3))}}, false);
    touch("Tastatur", 1);
    QTimer::singleShot(0, [&] {
      host->faults().failNext("write", journal);
      stopSoon();
      touch("Fußzeile", 10);
    });
  }
  EXPECT_EQ(app::runUntilStopped(*host, stop), 0);
  const auto took = std::chrono::steady_clock::now() - begin;

  EXPECT_FALSE(waited) << "a box waited for someone to close it";
  EXPECT_EQ(stop.received(), SIGTERM);
  EXPECT_LT(took, std::chrono::seconds(10));
  EXPECT_EQ(host->messages(),
            std::vector<std::string>{"Die Einstellungen wurden nicht gespeichert."});
  EXPECT_NE(read("Log/ErrMessages.log").find("ErrMessage number="), std::string::npos)
      << read("Log/ErrMessages.log");
}

INSTANTIATE_TEST_SUITE_P(Cases, StopWithABox,
                         ::testing::Values(StopCase{"box_of_the_start", true},
                                           StopCase{"box_of_a_running_panel", false}),
                         table_test::rowName);

}  // namespace
}  // namespace orlenta::qt::testing
