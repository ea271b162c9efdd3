// BlockRecycler<Size>: recycles heap blocks of one size between threads.
//
// A removal makes a message per entry on one thread and the window frees
// it on another. With malloc that is a cross-thread free per message,
// which goes through the allocating arena's lock and fights the next
// malloc for it. Here the freeing thread gathers blocks in a list of its
// own and hands them over kBatch at a time to a shared stack; a thread
// that needs a block takes from its own list, refilled by taking the
// whole shared stack at once. Pushing chains and taking everything are
// the only operations on the shared stack, so it needs no lock and
// cannot suffer ABA. Memory stays bounded: beyond kMaxShared blocks on
// the shared stack, blocks go back to the heap.
//
// Under AddressSanitizer blocks go straight to the heap, so that a use
// after free still shows.
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

namespace BPrivate {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kRecycleBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kRecycleBlocks = false;
#else
inline constexpr bool kRecycleBlocks = true;
#endif
#else
inline constexpr bool kRecycleBlocks = true;
#endif

template <size_t Size>
class BlockRecycler {
  struct Node {
    Node* next;
  };
  static_assert(Size >= sizeof(Node));

 public:
  static void* Take() {
    if constexpr (kRecycleBlocks) {
      if (!sCacheGone) {
        Cache& cache = sCache;
        if (cache.free == nullptr) cache.free = TakeShared();
        if (Node* node = cache.free) {
          cache.free = node->next;
          return node;
        }
      }
    }
    return ::operator new(Size);
  }

  static void Give(void* block) {
    if (block == nullptr) return;
    if constexpr (kRecycleBlocks) {
      if (!sCacheGone) {
        Cache& cache = sCache;
        Node* node = ::new (block) Node{cache.given};
        if (cache.given == nullptr) cache.givenTail = node;
        cache.given = node;
        if (++cache.givenCount >= kBatch) cache.HandOver();
        return;
      }
    }
    ::operator delete(block);
  }

 private:
  static constexpr size_t kBatch = 32;
  static constexpr size_t kMaxShared = 1024;

  struct Cache {
    Node* free = nullptr;        // blocks this thread takes from
    Node* given = nullptr;       // blocks freed here, not yet handed over
    Node* givenTail = nullptr;
    size_t givenCount = 0;

    Cache() = default;
    ~Cache() {
      sCacheGone = true;  // a block given after this goes to the heap
      HandOver();
      FreeChain(free);
    }

    void HandOver() {
      if (given == nullptr) return;
      if (sSharedCount.load(std::memory_order_relaxed) >= kMaxShared) {
        FreeChain(given);
      } else {
        sSharedCount.fetch_add(givenCount, std::memory_order_relaxed);
        Node* head = sShared.load(std::memory_order_relaxed);
        do {
          givenTail->next = head;
        } while (!sShared.compare_exchange_weak(head, given,
                                                std::memory_order_release,
                                                std::memory_order_relaxed));
      }
      given = givenTail = nullptr;
      givenCount = 0;
    }
  };

  static Node* TakeShared() {
    if (sShared.load(std::memory_order_relaxed) == nullptr) return nullptr;
    Node* taken = sShared.exchange(nullptr, std::memory_order_acquire);
    size_t count = 0;
    for (Node* node = taken; node != nullptr; node = node->next) ++count;
    sSharedCount.fetch_sub(count, std::memory_order_relaxed);
    return taken;
  }

  static void FreeChain(Node* node) {
    while (node != nullptr) {
      Node* next = node->next;
      ::operator delete(node);
      node = next;
    }
  }

  static inline std::atomic<Node*> sShared{nullptr};
  static inline std::atomic<size_t> sSharedCount{0};
  // sCacheGone has no destructor, so it can be read at any time of the
  // thread's life, also while its thread-local objects are destroyed;
  // sCache is made on the thread's first use.
  static inline thread_local bool sCacheGone = false;
  static inline thread_local Cache sCache;
};

}  // namespace BPrivate
