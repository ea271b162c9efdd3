// A test add-on that writes down what the host handed it, one line per
// fact, into the file named by $QD_PROBE_OUT.
#include <Entry.h>
#include <Message.h>
#include <OS.h>

#include <pthread.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

// Records both the arguments and the state of the thread and process it is called in, so it must
// run inside the host's own call to tell anything. With no output path, or one that cannot be
// opened, it returns without a word.
extern "C" __attribute__((visibility("default"))) void process_refs(
    entry_ref dir_ref, BMessage* msg, void* reserved) {
  const char* out = std::getenv("QD_PROBE_OUT");
  if (out == nullptr) return;
  FILE* f = std::fopen(out, "w");
  if (f == nullptr) return;
  std::fprintf(f, "what %08x\n", msg->what);
  entry_ref ref;
  // The first index past the last ref makes FindRef fail, which ends the loop.
  for (int32 i = 0; msg->FindRef("refs", i, &ref) == B_OK; i++)
    std::fprintf(f, "ref %s/%s\n", ref.directory_path(), ref.name);
  std::fprintf(f, "dir %s/%s\n", dir_ref.directory_path(),
               dir_ref.name != nullptr ? dir_ref.name : "");
  std::fprintf(f, "reserved %s\n", reserved == nullptr ? "null" : "set");
  pthread_attr_t attr;
  size_t stack = 0;
  // Reads the running thread's actual attributes; on failure the line says "stack 0".
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  }
  std::fprintf(f, "stack %zu\n", stack);
  struct rlimit limit;
  getrlimit(RLIMIT_NOFILE, &limit);
  // Soft limit against hard: 1024 of 4096 is "low", 4096 of 4096 "raised".
  std::fprintf(f, "nofile %s\n",
               limit.rlim_cur == limit.rlim_max ? "raised" : "low");
  std::fprintf(f, "thread %s\n", find_thread(nullptr) >= 0 ? "layer" : "other");
  std::fclose(f);
}
