// BlockCache: spare memory blocks of one size, kept for the next object
// of that size instead of going back to malloc.
//
// A walk posts one message for every entry it meets, and the looper
// deletes each one on its own thread: every message is made on one thread
// and freed on another, the pattern malloc serves worst (the freeing
// thread contends for the arena of the thread that allocated). Here each
// thread keeps a few spare blocks of its own and trades them with the
// other threads in batches under one lock, so once a run is under way a
// message costs no malloc, and the lock is taken once per batch.
//
// Spare blocks are linked through their own first bytes, so keeping them
// costs nothing more. What is kept is bounded (kMostShared shared,
// 2 * kBatch per thread); past that blocks go back to operator delete.
// Under AddressSanitizer nothing is kept, so a use after free is still
// caught where it happens.
//
// Threading: Take and Give from any thread. A thread's spare blocks go
// to the shared ones when the thread ends.
#pragma once

#include <cstddef>
#include <mutex>
#include <new>

namespace BPrivate {

template <size_t Size>
class BlockCache {
  static_assert(Size >= sizeof(void*));

 public:
  static constexpr size_t kBatch = 32;
  static constexpr size_t kMostShared = 4096;

  // A block of Size bytes.
  static void* Take() {
#if !defined(__SANITIZE_ADDRESS__)
    Local& local = tLocal;
    if (local.count == 0) Refill(local);
    if (Spare* spare = local.head) {
      local.head = spare->next;
      --local.count;
      return spare;
    }
#endif
    return ::operator new(Size);
  }

  // Gives back a block that Take gave.
  static void Give(void* block) {
#if !defined(__SANITIZE_ADDRESS__)
    Local& local = tLocal;
    local.head = new (block) Spare{local.head};
    if (++local.count > 2 * kBatch) Share(local, kBatch);
#else
    ::operator delete(block);
#endif
  }

 private:
  struct Spare {
    Spare* next;
  };

  struct Local {
    Spare* head = nullptr;
    size_t count = 0;
    ~Local() { Share(*this, count); }
  };

  // Moves up to kBatch shared blocks to `local`.
  static void Refill(Local& local) {
    std::lock_guard<std::mutex> hold(sLock);
    for (size_t i = 0; i < kBatch && sHead != nullptr; ++i) {
      Spare* spare = sHead;
      sHead = spare->next;
      --sCount;
      spare->next = local.head;
      local.head = spare;
      ++local.count;
    }
  }

  // Moves `count` of `local`'s blocks to the shared ones, or frees them
  // past the bound.
  static void Share(Local& local, size_t count) {
    std::lock_guard<std::mutex> hold(sLock);
    for (size_t i = 0; i < count && local.head != nullptr; ++i) {
      Spare* spare = local.head;
      local.head = spare->next;
      --local.count;
      if (sCount >= kMostShared) {
        ::operator delete(spare);
        continue;
      }
      spare->next = sHead;
      sHead = spare;
      ++sCount;
    }
  }

  static inline thread_local Local tLocal;
  static inline std::mutex sLock;
  static inline Spare* sHead = nullptr;
  static inline size_t sCount = 0;
};

}  // namespace BPrivate
