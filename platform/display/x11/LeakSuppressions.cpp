// Fontconfig (2.14) loses a few hundred bytes once per process while it
// parses the system's font configuration, the first time Xft asks for a
// font. That is not ours to fix, and no call of fontconfig's gives them
// back; LeakSanitizer is told to pass over it in the programs that link
// this (the X11 tests, and the host in a sanitizer build, so that a run
// on X11 ends with its own status).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
