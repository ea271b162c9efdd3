// Threads started through the layer, and the clock.
//
// Every thread started by spawn_thread has a record in one process-wide
// table, keyed by its id. The record outlives the thread so that the id
// stays valid to wait on after the thread has ended; the first wait that
// sees it ended collects it (removes it from the table). Threads are
// detached: "ended" means the thread's function has returned, which is
// what the callers of wait_for_thread rely on.
//
// Threading: the table's mutex guards the map and every record's
// `ended`/`exitValue`; a thread's own id lives in a thread_local.
#include <OS.h>

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace {

struct ThreadRecord {
  thread_id id = -1;
  thread_func func = nullptr;
  void* data = nullptr;
  char name[16] = {};  // what pthread_setname_np takes, zero included
  bool ended = false;
  status_t exitValue = B_OK;
  std::condition_variable endedChanged;
};

class ThreadTable {
 public:
  std::mutex lock;
  std::unordered_map<thread_id, std::shared_ptr<ThreadRecord>> threads;

  // A positive id not in use. Called with `lock` held.
  thread_id NextId() {
    for (;;) {
      fNext = fNext >= INT32_MAX ? 1 : fNext + 1;
      thread_id id = static_cast<thread_id>(fNext);
      if (threads.find(id) == threads.end()) return id;
    }
  }

 private:
  int64 fNext = 0;
};

// Never destroyed: detached threads may still finish during exit.
ThreadTable& Table() {
  static ThreadTable* table = new ThreadTable;
  return *table;
}

thread_local thread_id sCurrentThread = B_BAD_THREAD_ID;

void* ThreadStart(void* arg) {
  // Take the table's reference over from spawn_thread.
  std::shared_ptr<ThreadRecord> record(
      std::move(*static_cast<std::shared_ptr<ThreadRecord>*>(arg)));
  delete static_cast<std::shared_ptr<ThreadRecord>*>(arg);

  sCurrentThread = record->id;
  if (record->name[0] != '\0') pthread_setname_np(pthread_self(), record->name);
  status_t result = record->func(record->data);

  ThreadTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  record->exitValue = result;
  record->ended = true;
  record->endedChanged.notify_all();
  return nullptr;
}

size_t UsableStackSize(size_t asked) {
  long minimum = sysconf(_SC_THREAD_STACK_MIN);
  long page = sysconf(_SC_PAGESIZE);
  size_t size = std::max(asked, static_cast<size_t>(minimum > 0 ? minimum : 16384));
  size_t pageSize = static_cast<size_t>(page > 0 ? page : 4096);
  return (size + pageSize - 1) / pageSize * pageSize;
}

}  // namespace

thread_id spawn_thread(thread_func func, const char* name, int32 /*priority*/,
                       void* data, size_t stackSize) {
  // Priorities are not applied: changing them needs privileges on Linux,
  // and nothing here depends on them.
  if (func == nullptr) return B_BAD_VALUE;

  auto record = std::make_shared<ThreadRecord>();
  record->func = func;
  record->data = data;
  if (name != nullptr) std::strncpy(record->name, name, sizeof(record->name) - 1);

  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return B_NO_MEMORY;
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  if (stackSize != 0 &&
      pthread_attr_setstacksize(&attributes, UsableStackSize(stackSize)) != 0) {
    pthread_attr_destroy(&attributes);
    return B_BAD_VALUE;
  }

  ThreadTable& table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  record->id = table.NextId();
  auto* handOver = new std::shared_ptr<ThreadRecord>(record);
  pthread_t thread;
  int error = pthread_create(&thread, &attributes, ThreadStart, handOver);
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    delete handOver;
    return error == EAGAIN ? B_NO_MEMORY : B_ERROR;
  }
  table.threads.emplace(record->id, record);
  return record->id;
}

status_t wait_for_thread(thread_id thread, status_t* exitValue) {
  ThreadTable& table = Table();
  std::unique_lock<std::mutex> hold(table.lock);
  auto found = table.threads.find(thread);
  if (found == table.threads.end()) return B_BAD_THREAD_ID;
  if (thread == sCurrentThread) return B_NOT_ALLOWED;  // would never return
  std::shared_ptr<ThreadRecord> record = found->second;
  record->endedChanged.wait(hold, [&] { return record->ended; });
  // Several waiters may have waited together; the first one collects.
  found = table.threads.find(thread);
  if (found != table.threads.end() && found->second == record)
    table.threads.erase(found);
  if (exitValue != nullptr) *exitValue = record->exitValue;
  return B_OK;
}

thread_id find_thread(const char* name) {
  if (name != nullptr) return B_BAD_VALUE;
  return sCurrentThread;
}

bigtime_t system_time() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}
