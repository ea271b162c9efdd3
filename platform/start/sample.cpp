// A runnable shared object for the start-up test: executed, it reports
// how often its static constructor ran, its arguments, its atexit handler
// and its static destructor, and exits 3; loaded, it exports sample_entry.
#include <String.h>

#include <cstdio>
#include <cstdlib>

namespace {

int gConstructed = 0;
bool gRanMain = false;

struct Witness {
  Witness() { ++gConstructed; }
  // Silent when merely loaded, so a test that dlopens it prints nothing.
  ~Witness() {
    if (gRanMain) std::printf("destroyed\n");
  }
};
Witness gWitness;

void AtExit() { std::printf("atexit\n"); }

}  // namespace

extern "C" __attribute__((visibility("default"))) int sample_entry() {
  return gConstructed;
}

int main(int argc, char** argv) {
  gRanMain = true;
  std::atexit(AtExit);
  BString line("constructed ");
  line << gConstructed;
  std::printf("%s\n", line.String());
  std::printf("argc %d\n", argc);
  for (int i = 1; i < argc; ++i) std::printf("argv[%d] '%s'\n", i, argv[i]);
  return 3;
}
