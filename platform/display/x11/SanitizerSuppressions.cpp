// What the sanitizers are told to pass over in the X11 display's
// libraries, for the programs that link this (the X11 tests, and the host
// in a sanitizer build, so that a run on X11 ends with its own status).
// Neither is ours to fix.

// Fontconfig (2.14) loses a few hundred bytes once per process while it
// parses the system's font configuration, the first time Xft asks for a
// font; no call of fontconfig's gives them back.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

// A connection given up on (a server that never answers) leaves its
// thread blocked in XOpenDisplay for the rest of the process. At exit
// libXau frees a name buffer that thread wrote, with nothing to order
// the two for ThreadSanitizer: the thread never runs again.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libXau.so\n";
}
