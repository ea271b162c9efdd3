// A loadable shared object without process_refs, for the host's tests.
extern "C" __attribute__((visibility("default"))) int not_an_add_on() {
  return 0;
}
