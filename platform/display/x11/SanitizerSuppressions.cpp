// What the sanitizers are told to pass over in the X11 display's
// libraries, for the programs that link this (the X11 tests, and the host
// in a sanitizer build, so that a run on X11 ends with its own status).
// Neither is ours to fix.

// Fontconfig (2.14) loses a few hundred bytes once per process while it
// parses the system's font configuration, the first time Xft asks for a
// font; no call of fontconfig's gives them back.
//
// The C library's setlocale, with LOCPATH set (as the language tests set
// it, for the locales they make), loses the list of locale folders it
// builds from it; the C library has no frame pointers, so the report
// names only the function that grew the list.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:__argz_add_sep\n";
}

// A suppression that matched is otherwise listed on standard error at
// exit, after the run's own last lines, where a person reads the outcome:
// only a real report belongs there. LSAN_OPTIONS still overrides this.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}

// A connection given up on (a server that never answers) leaves its
// thread blocked in XOpenDisplay for the rest of the process. At exit
// libXau frees a name buffer that thread wrote, with nothing to order
// the two for ThreadSanitizer: the thread never runs again.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libXau.so\n";
}
