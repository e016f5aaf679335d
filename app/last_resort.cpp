/*
 * Turns an exception that leaves the program into one line on standard error and an exit status.
 */
#include "app/last_resort.h"

#include <cstdio>
#include <exception>

#include "base/failure.h"

namespace orlenta::app {

namespace {

// Allocates nothing: the exception may be that memory ran out.
int report(const char* kind, const char* text, int status) noexcept {
  std::fprintf(stderr, "orlenta-panel: %s%s\n", kind, text);
  std::fflush(stderr);
  return status;
}

}  // namespace

int lastResort(const std::function<int()>& program) noexcept {
  try {
    return program();
  } catch (const Failure& f) {
    // Handlers are tried in order, so Failure stands before the general std::exception to get
    // status 2 and not kInternalError.
    return report("", f.what(), 2);
  } catch (const std::exception& e) {
    return report("internal error: ", e.what(), kInternalError);
  } catch (...) {
    return report("internal error: ", "an exception of unknown kind", kInternalError);
  }
}

}  // namespace orlenta::app
