#pragma once
// Report and continue: a procedure of the control is written as its steps in order, each run
// through its Procedure. A step that fails is reported under the procedure's name through
// ErrMessage and the next step runs; no failure ever leaves the procedure. A procedure runs
// under the name of its own function, so that the name is written once.
//
//   void WerteLesen(Instance& in) {
//     Procedure p(in.ctx, __func__);
//     p.step([&] { s.Geaendert = kFalse; });
//     if (p.when([&] { return toBoolean(value()) != 0; })) p.step(...);
//     p.loop(1, [&] { return last(); }, 1, [&](int16_t i) { p.step(...); });

#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <utility>

#include "base/failure.h"
#include "base/int16.h"
#include "control/support/context.h"

namespace orlenta {

class Procedure {
 public:
  Procedure(Context& ctx, std::string name) : ctx_(ctx), name_(std::move(name)) {
    ctx_.running.push_back(&name_);
  }
  ~Procedure() { ctx_.running.pop_back(); }
  Procedure(const Procedure&) = delete;
  Procedure& operator=(const Procedure&) = delete;

  const std::string& name() const { return name_; }
  Context& context() const { return ctx_; }

  // Runs one step; a failure is reported and swallowed.
  template <class Action>
  void step(Action&& action) noexcept {
    guarded([&] { action(); });
  }

  // Tests a condition. A test that fails is reported and counts as held: the guarded steps run.
  template <class Condition>
  bool when(Condition&& condition) noexcept {
    bool held = true;
    guarded([&] { held = static_cast<bool>(condition()); });
    return held;
  }

  // A counted loop "For i = first To last() Step by" in 16-bit arithmetic. A failure in
  // computing the end or in advancing the counter is reported and the step after the loop runs.
  // The body reports its own failures, step by step.
  template <class Last, class Body>
  void loop(int16_t first, Last&& last, int16_t by, Body&& body) noexcept {
    int16_t end = 0;
    bool ok = false;
    guarded([&] {
      end = static_cast<int16_t>(last());
      ok = true;
    });
    for (int16_t i = first; ok && (by > 0 ? i <= end : i >= end);) {
      body(i);
      ok = false;
      guarded([&] {
        i = i16::add(i, by);
        ok = true;
      });
    }
  }

  // Reports a failure under this procedure's name; one its source marked as repeated is
  // reported once in an event already and passes without a report.
  void report(const Failure& failure) noexcept;

 private:
  template <class Action>
  void guarded(Action&& action) noexcept {
    try {
      action();
    } catch (const Failure& f) {
      report(f);
    } catch (const std::bad_alloc&) {
      report(orlenta::failure(err::kOutOfMemory));
    } catch (...) {
      report(orlenta::failure(err::kInternal));
    }
  }

  Context& ctx_;
  std::string name_;
};

// The shared error reporter: one report to the error-message server, which it creates for the
// first report and again after a termination let go of it. It has no failure handling of its
// own: a failure to create or call the server leaves it, uncounted.
void ErrMessage(Context& ctx, double Nummer, const std::string& Beschreibung,
                const std::string& Quelle, const std::string& Prozedur);

// The text sent with every report: "###U:...### ###B:...### ###F:...###" and the procedure.
std::string reportText(const ReporterState& state, const std::string& Prozedur);

// Loads a picture by its name relative to the panel folder; nothing when it cannot, after
// telling the operator in a message box. Never fails and never reports.
PicturePtr HoleBild(Context& ctx, const std::string& Dateiname);

}  // namespace orlenta
