// Qt creates a keyboard device for the key events of QTest and never frees it; LeakSanitizer
// (in the sanitizer build) is told so here rather than in every test's environment.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:QInputDevice::primaryKeyboard\n";
}
