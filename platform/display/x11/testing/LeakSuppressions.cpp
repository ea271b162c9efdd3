// Fontconfig (2.14) loses a few hundred bytes once per process while it
// parses the system's font configuration, the first time Xft asks for a
// font. That is not ours to fix; LeakSanitizer is told to pass over it
// in this test binary only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
