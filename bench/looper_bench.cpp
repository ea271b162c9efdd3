// Posting and handling messages through a BLooper, against a peer
// measured in the same iterations: a plain std::mutex + std::deque +
// std::condition_variable queue with its own consumer thread, which
// signals on every post and takes the lock once per message.
//
// Both sides carry the same payload (a heap BMessage, a bare code or a
// "udte" with one string field, read back by the handler as the
// progress window does), so the ratio shows the queue and the dispatch.
// Arguments: messages per iteration, posting threads, payload (0 bare,
// 1 udte), and the looper's queue capacity (the default, and one that
// holds a whole iteration, which shows what the bound costs; the peer is
// unbounded). Counters: looper_ns and peer_ns per message, and
// looper/peer, the ratio (below 1: the looper is faster).
#include <Looper.h>
#include <Message.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <latch>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

BMessage* MakePayload(bool udte) {
  if (!udte) return new BMessage('smax');
  auto* message = new BMessage('udte');
  message->AddString("filename", "holiday-photo-0042.jpg");
  return message;
}

// What both consumers do with a message; wakes the timer at the last.
void Handle(BMessage* message, std::atomic<int64>& handled, int64 target) {
  const char* name = nullptr;
  if (message->what == 'udte') message->FindString("filename", &name);
  benchmark::DoNotOptimize(name);
  if (handled.fetch_add(1, std::memory_order_release) + 1 == target)
    handled.notify_all();
}

class CountingLooper : public BLooper {
 public:
  explicit CountingLooper(int32 capacity)
      : BLooper("bench", B_NORMAL_PRIORITY, capacity) {}
  void MessageReceived(BMessage* message) override {
    Handle(message, handled, target.load(std::memory_order_relaxed));
  }
  std::atomic<int64> handled{0};
  std::atomic<int64> target{0};
};

class PlainQueue {
 public:
  PlainQueue() : fConsumer([this] { Consume(); }) {}
  ~PlainQueue() {
    Post(nullptr);
    fConsumer.join();
  }
  void Post(BMessage* message) {
    {
      std::lock_guard<std::mutex> hold(fLock);
      fQueue.emplace_back(message);
    }
    fNotEmpty.notify_one();
  }
  std::atomic<int64> handled{0};
  std::atomic<int64> target{0};

 private:
  void Consume() {
    for (;;) {
      std::unique_ptr<BMessage> message;
      {
        std::unique_lock<std::mutex> hold(fLock);
        fNotEmpty.wait(hold, [this] { return !fQueue.empty(); });
        message = std::move(fQueue.front());
        fQueue.pop_front();
      }
      if (!message) return;
      Handle(message.get(), handled, target.load(std::memory_order_relaxed));
    }
  }

  std::mutex fLock;
  std::condition_variable fNotEmpty;
  std::deque<std::unique_ptr<BMessage>> fQueue;
  std::thread fConsumer;
};

void WaitUntil(std::atomic<int64>& handled, int64 target) {
  for (int64 seen = handled.load(std::memory_order_acquire); seen < target;
       seen = handled.load(std::memory_order_acquire))
    handled.wait(seen, std::memory_order_acquire);
}

// Runs `posters` threads that together post `messages` through `post`,
// and returns the time from their start until the consumer has handled
// the last one.
double TimeRun(int64 messages, int posters, bool udte,
               const std::function<void(BMessage*)>& post,
               std::atomic<int64>& handled, int64 target) {
  std::latch start(posters + 1);
  std::vector<std::thread> threads;
  int64 each = messages / posters;
  for (int p = 0; p < posters; ++p) {
    threads.emplace_back([&, each] {
      start.arrive_and_wait();
      for (int64 i = 0; i < each; ++i) post(MakePayload(udte));
    });
  }
  start.arrive_and_wait();
  auto begin = Clock::now();
  WaitUntil(handled, target);
  double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  for (std::thread& t : threads) t.join();
  return seconds;
}

void BM_Posting(benchmark::State& state) {
  const int64 messages = state.range(0);
  const int posters = static_cast<int>(state.range(1));
  const bool udte = state.range(2) != 0;
  const auto capacity = static_cast<int32>(state.range(3));
  const int64 perRun = messages / posters * posters;

  auto* looper = new CountingLooper(capacity);
  looper->Run();
  PlainQueue peer;
  double looperTotal = 0, peerTotal = 0;
  int64 runs = 0;
  for (auto _ : state) {
    looper->target += perRun;
    double looperTime = TimeRun(
        perRun, posters, udte, [&](BMessage* m) { looper->PostMessage(m); },
        looper->handled, looper->target);
    peer.target += perRun;
    double peerTime = TimeRun(
        perRun, posters, udte, [&](BMessage* m) { peer.Post(m); }, peer.handled,
        peer.target);
    state.SetIterationTime(looperTime);
    looperTotal += looperTime;
    peerTotal += peerTime;
    ++runs;
  }
  looper->Lock();
  looper->Quit();

  const double count = static_cast<double>(runs * perRun);
  state.SetItemsProcessed(runs * perRun);
  state.counters["looper_ns"] = looperTotal / count * 1e9;
  state.counters["peer_ns"] = peerTotal / count * 1e9;
  state.counters["looper/peer"] = looperTotal / peerTotal;
}

BENCHMARK(BM_Posting)
    ->ArgNames({"messages", "posters", "udte", "capacity"})
    ->ArgsProduct({{20000}, {1, 4}, {0, 1}, {B_LOOPER_PORT_DEFAULT_CAPACITY, 20000}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
