#pragma once
// Waiting in a test for what the event loop brings, without a fixed time. Qt's own QTRY_
// macros report to QtTest's log and return from the test, which gtest never sees: a condition
// that never held would pass. This one lets gtest's checks decide.

#include <QDeadlineTimer>
#include <QTest>

namespace orlenta::qt::testing {

// True once `holds()` does, the event loop running meanwhile; false after `timeoutMs`.
template <class Condition>
bool waitUntil(Condition&& holds, int timeoutMs) {
  const QDeadlineTimer deadline(timeoutMs);
  while (!holds()) {
    if (deadline.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

}  // namespace orlenta::qt::testing
