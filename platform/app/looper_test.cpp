#include <AppDefs.h>
#include <Application.h>
#include <Looper.h>
#include <Message.h>

#include "ThreadState.h"
#include "Wait.h"
#include "app/MessageQueue.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// What a looper saw, kept outside the looper so that it outlives it.
struct Seen {
  uint32 what;
  int32 poster;
  int32 sequence;
};

class Journal {
 public:
  void Add(const Seen& seen) {
    std::lock_guard<std::mutex> hold(fLock);
    fSeen.push_back(seen);
    fChanged.notify_all();
  }
  // Blocks until `count` messages were seen, or the tests' wait bound
  // passed (the test then fails); returns all seen.
  std::vector<Seen> WaitFor(size_t count) {
    std::unique_lock<std::mutex> hold(fLock);
    EXPECT_TRUE(fChanged.wait_for(hold, qdtest::kWaitBound,
                                  [&] { return fSeen.size() >= count; }))
        << "only " << fSeen.size() << " of " << count << " messages came";
    return fSeen;
  }
  std::vector<Seen> Now() {
    std::lock_guard<std::mutex> hold(fLock);
    return fSeen;
  }

 private:
  std::mutex fLock;
  std::condition_variable fChanged;
  std::vector<Seen> fSeen;
};

// A looper that writes what it handles into a journal, runs an optional
// reaction first, and counts its own destruction.
class RecordingLooper : public BLooper {
 public:
  RecordingLooper(Journal* journal, std::atomic<int>* destroyed,
                  int32 capacity = B_LOOPER_PORT_DEFAULT_CAPACITY)
      : BLooper("recording", B_NORMAL_PRIORITY, capacity),
        fJournal(journal),
        fDestroyed(destroyed) {}
  ~RecordingLooper() override {
    if (fDestroyed != nullptr) ++*fDestroyed;
  }

  void MessageReceived(BMessage* message) override {
    if (react) react(message);
    Seen seen{message->what, -1, -1};
    message->FindInt32("poster", &seen.poster);
    message->FindInt32("sequence", &seen.sequence);
    fJournal->Add(seen);
  }
  bool QuitRequested() override {
    ++quitRequests;
    return allowQuit.load();
  }

  // The post a window's close request makes from the display's thread.
  using BLooper::PostMessageNoWait;

  std::function<void(BMessage*)> react;
  std::atomic<bool> allowQuit{true};
  std::atomic<int> quitRequests{0};

 private:
  Journal* fJournal;
  std::atomic<int>* fDestroyed;
};

BMessage* Numbered(int32 poster, int32 sequence) {
  auto* message = new BMessage('post');
  message->AddInt32("poster", poster);
  message->AddInt32("sequence", sequence);
  return message;
}

// Quits a running looper from the test's thread, as the platform wants
// it: locked.
void QuitFromOutside(BLooper* looper) {
  ASSERT_TRUE(looper->Lock());
  looper->Quit();
}

}  // namespace

TEST(Looper, EachPostersOrderIsKeptAcrossThreads) {
  constexpr int32 kPosters = 4;
  constexpr int32 kEach = 3000;
  Journal journal;
  std::atomic<int> destroyed{0};
  // A small queue, so posters also wait for room.
  auto* looper = new RecordingLooper(&journal, &destroyed, 8);
  ASSERT_GT(looper->Run(), 0);

  std::vector<qdtest::TestThread> posters;
  for (int32 p = 0; p < kPosters; ++p) {
    posters.emplace_back([=] {
      for (int32 i = 0; i < kEach; ++i) ASSERT_EQ(looper->PostMessage(Numbered(p, i)), B_OK);
    });
  }
  for (qdtest::TestThread& t : posters) qdtest::JoinWithin(t, "a poster");

  std::vector<Seen> seen = journal.WaitFor(kPosters * kEach);
  std::vector<int32> next(kPosters, 0);
  for (const Seen& s : seen) {
    ASSERT_GE(s.poster, 0);
    ASSERT_EQ(s.sequence, next[static_cast<size_t>(s.poster)]) << "poster " << s.poster;
    ++next[static_cast<size_t>(s.poster)];
  }
  QuitFromOutside(looper);
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kPosters * kEach));
}

TEST(Looper, HandlersRunOnTheLoopersThreadWithItLocked) {
  Journal journal;
  auto* looper = new RecordingLooper(&journal, nullptr);
  EXPECT_EQ(looper->Thread(), B_ERROR);
  // Posted before Run: kept, and handled first.
  ASSERT_EQ(looper->PostMessage('smax'), B_OK);

  std::atomic<bool> allRight{true};
  looper->react = [&](BMessage* message) {
    bool fine = looper->IsLocked() && looper->CurrentMessage() == message &&
                find_thread(nullptr) == looper->Thread();
    if (!fine) allRight = false;
  };
  thread_id thread = looper->Run();
  ASSERT_GT(thread, 0);
  EXPECT_EQ(looper->Thread(), thread);
  EXPECT_EQ(looper->Run(), B_ALREADY_RUNNING);
  EXPECT_FALSE(looper->IsLocked());
  EXPECT_EQ(looper->CurrentMessage(), nullptr);

  auto* udte = new BMessage('udte');
  udte->AddString("filename", "a.txt");
  ASSERT_EQ(looper->PostMessage(udte), B_OK);
  EXPECT_EQ(looper->PostMessage(static_cast<BMessage*>(nullptr)), B_BAD_VALUE);

  std::vector<Seen> seen = journal.WaitFor(2);
  EXPECT_EQ(seen[0].what, 'smax');
  EXPECT_EQ(seen[1].what, 'udte');
  EXPECT_TRUE(allRight.load());
  QuitFromOutside(looper);
}

// B_QUIT_REQUESTED handled on the looper's own thread: the looper is
// deleted whole, its thread ends, later messages are dropped (and freed:
// the leak checker watches), and code after Quit() never runs.
TEST(Looper, QuitOnItsOwnThreadDeletesItAndEndsTheThread) {
  struct Case {
    const char* what;
    bool direct;  // Quit() called from a handler instead of the request
  };
  for (Case c : {Case{"quit request", false}, Case{"Quit() in a handler", true}}) {
    SCOPED_TRACE(c.what);
    Journal journal;
    std::atomic<int> destroyed{0};
    std::atomic<bool> returnedFromQuit{false};
    auto* looper = new RecordingLooper(&journal, &destroyed);
    looper->react = [&](BMessage* message) {
      if (message->what != 'stop') return;
      looper->Quit();
      returnedFromQuit = true;
    };
    thread_id thread = looper->Run();
    ASSERT_GT(thread, 0);
    ASSERT_EQ(looper->PostMessage('one'), B_OK);
    ASSERT_EQ(looper->PostMessage(c.direct ? 'stop' : B_QUIT_REQUESTED), B_OK);
    // The looper may be gone from here on: only the id is used.
    status_t exitValue = -1;
    ASSERT_EQ(wait_for_thread(thread, &exitValue), B_OK);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_FALSE(returnedFromQuit.load());
    std::vector<Seen> seen = journal.Now();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].what, 'one');
    EXPECT_EQ(wait_for_thread(thread, nullptr), B_BAD_THREAD_ID);
  }
}

TEST(Looper, MessagesQueuedBehindTheQuitRequestAreFreed) {
  Journal journal;
  std::atomic<int> destroyed{0};
  auto* looper = new RecordingLooper(&journal, &destroyed, 64);
  // Queued before Run, so they are all behind the request for sure.
  ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
  for (int32 i = 0; i < 20; ++i) ASSERT_EQ(looper->PostMessage(Numbered(0, i)), B_OK);
  thread_id thread = looper->Run();
  ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_TRUE(journal.Now().empty());
}

TEST(Looper, QuitRequestedFalseKeepsItRunning) {
  Journal journal;
  std::atomic<int> destroyed{0};
  auto* looper = new RecordingLooper(&journal, &destroyed);
  looper->allowQuit = false;
  thread_id thread = looper->Run();
  ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
  ASSERT_EQ(looper->PostMessage('ping'), B_OK);
  std::vector<Seen> seen = journal.WaitFor(1);
  EXPECT_EQ(seen[0].what, 'ping');
  EXPECT_EQ(looper->quitRequests.load(), 1);
  EXPECT_EQ(destroyed.load(), 0);

  looper->allowQuit = true;
  ASSERT_EQ(looper->PostMessage(B_QUIT_REQUESTED), B_OK);
  ASSERT_EQ(wait_for_thread(thread, nullptr), B_OK);
  EXPECT_EQ(destroyed.load(), 1);
  // The request never reached MessageReceived.
  EXPECT_EQ(journal.Now().size(), 1u);
}

TEST(Looper, QuitFromAnotherThreadHandlesWhatWasQueuedFirst) {
  Journal journal;
  std::atomic<int> destroyed{0};
  auto* looper = new RecordingLooper(&journal, &destroyed, 16);
  thread_id thread = looper->Run();
  for (int32 i = 0; i < 50; ++i) ASSERT_EQ(looper->PostMessage(Numbered(0, i)), B_OK);
  QuitFromOutside(looper);  // returns once the thread has ended
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(journal.Now().size(), 50u);
  EXPECT_EQ(wait_for_thread(thread, nullptr), B_BAD_THREAD_ID);

  // Never run: deleted at once, with what was posted to it.
  auto* idle = new RecordingLooper(&journal, &destroyed);
  ASSERT_EQ(idle->PostMessage('lost'), B_OK);
  idle->Quit();
  EXPECT_EQ(destroyed.load(), 2);
}

// A poster much faster than the handler: memory stays bounded because
// the poster waits for room instead of queueing without end.
TEST(Looper, AFastPosterIsHeldToTheQueuesCapacity) {
  constexpr int32 kCapacity = 16;
  constexpr int32 kPosts = 20000;
  Journal journal;
  std::atomic<int32> handled{0};
  auto* looper = new RecordingLooper(&journal, nullptr, kCapacity);
  looper->react = [&](BMessage*) {
    // Some work, so the poster is the faster side.
    volatile int spin = 0;
    for (int i = 0; i < 2000; ++i) spin = spin + i;
    ++handled;
  };
  looper->Run();
  int32 mostInFlight = 0;
  for (int32 i = 0; i < kPosts; ++i) {
    ASSERT_EQ(looper->PostMessage('fast'), B_OK);
    // Counted after the post returned, so this never overstates.
    mostInFlight = std::max(mostInFlight, i + 1 - handled.load());
  }
  EXPECT_LE(mostInFlight, kCapacity);
  journal.WaitFor(kPosts);
  QuitFromOutside(looper);
}

// Posts after gaps shorter and longer than the looper naps after work,
// and bursts in between: each must be handled, whether the looper is
// napping, asleep, or was woken early by a queue filling up.
TEST(Looper, EveryPostIsHandledWhateverTheGapBeforeIt) {
  Journal journal;
  auto* looper = new RecordingLooper(&journal, nullptr);
  looper->Run();
  using std::chrono::microseconds;
  constexpr microseconds kNap = BPrivate::MessageQueue::kNap;
  const microseconds gaps[] = {
      microseconds(0), microseconds(5),    kNap / 2,
      kNap + kNap / 2, microseconds(30),   kNap * 2,
  };
  int32 sequence = 0;
  for (int round = 0; round < 8; ++round) {
    for (microseconds gap : gaps) {
      std::this_thread::sleep_for(gap);
      ASSERT_EQ(looper->PostMessage(Numbered(0, sequence++)), B_OK);
      // Waits for the handling, so the looper goes idle before the gap.
      journal.WaitFor(static_cast<size_t>(sequence));
    }
    for (int i = 0; i < 50; ++i) ASSERT_EQ(looper->PostMessage(Numbered(0, sequence++)), B_OK);
  }
  std::vector<Seen> seen = journal.WaitFor(static_cast<size_t>(sequence));
  ASSERT_EQ(seen.size(), static_cast<size_t>(sequence));
  for (int32 i = 0; i < sequence; ++i) EXPECT_EQ(seen[static_cast<size_t>(i)].sequence, i);
  QuitFromOutside(looper);
}

// With the queue full: the looper's own post and the display's post fail
// at once with B_WOULD_BLOCK; another thread's post waits and goes in.
TEST(Looper, AFullQueueNeverMakesTheLooperOrTheDisplayWait) {
  constexpr int32 kCapacity = 4;
  Journal journal;
  std::atomic<int> destroyed{0};
  auto* looper = new RecordingLooper(&journal, &destroyed, kCapacity);
  std::latch filled(1);
  std::atomic<status_t> ownPost{B_OK};
  looper->react = [&](BMessage* message) {
    if (message->what != 'gate') return;
    filled.wait();
    ownPost = looper->PostMessage('self');
  };
  looper->Run();
  // The gate's own slot stays taken until it has been handled.
  ASSERT_EQ(looper->PostMessage('gate'), B_OK);
  for (int32 i = 1; i < kCapacity; ++i) ASSERT_EQ(looper->PostMessage('fill'), B_OK);
  EXPECT_EQ(looper->PostMessageNoWait(new BMessage('disp')), B_WOULD_BLOCK);

  std::atomic<status_t> latePost{B_ERROR};
  qdtest::TestThread late([&] { latePost = looper->PostMessage('late'); });
  filled.count_down();
  qdtest::JoinWithin(late, "the post that waited for room");
  EXPECT_EQ(latePost.load(), B_OK);

  std::vector<Seen> seen = journal.WaitFor(kCapacity + 1);
  EXPECT_EQ(ownPost.load(), B_WOULD_BLOCK);
  EXPECT_EQ(seen.back().what, 'late');
  for (const Seen& s : seen) EXPECT_NE(s.what, 'disp');
  QuitFromOutside(looper);
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(Looper, BeforeRunAFullQueueRefusesInsteadOfWaiting) {
  Journal journal;
  auto* looper = new RecordingLooper(&journal, nullptr, 2);
  ASSERT_EQ(looper->PostMessage(Numbered(0, 0)), B_OK);
  ASSERT_EQ(looper->PostMessage(Numbered(0, 1)), B_OK);
  EXPECT_EQ(looper->PostMessage(Numbered(0, 2)), B_WOULD_BLOCK);
  looper->Run();
  std::vector<Seen> seen = journal.WaitFor(2);
  EXPECT_EQ(seen[0].sequence, 0);
  EXPECT_EQ(seen[1].sequence, 1);
  QuitFromOutside(looper);
}

// Handled messages give their slots back while the queue is full: with
// a full batch queued before Run, the last one's handler finds room for
// its own post, and the order holds.
TEST(Looper, TheLastHandlerOfAFullBatchFindsRoomForItsOwnPost) {
  constexpr int32 kCapacity = 4;
  Journal journal;
  auto* looper = new RecordingLooper(&journal, nullptr, kCapacity);
  std::atomic<status_t> ownPost{B_ERROR};
  looper->react = [&](BMessage* message) {
    int32 sequence = -1;
    message->FindInt32("sequence", &sequence);
    if (sequence == kCapacity - 1) ownPost = looper->PostMessage(Numbered(0, kCapacity));
  };
  for (int32 i = 0; i < kCapacity; ++i) ASSERT_EQ(looper->PostMessage(Numbered(0, i)), B_OK);
  looper->Run();
  std::vector<Seen> seen = journal.WaitFor(kCapacity);
  EXPECT_EQ(ownPost.load(), B_OK);
  if (ownPost.load() == B_OK) seen = journal.WaitFor(kCapacity + 1);
  ASSERT_EQ(seen.size(), static_cast<size_t>(kCapacity + 1));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].sequence, static_cast<int32>(i));
  QuitFromOutside(looper);
}

// A poster waiting for room when the looper quits on its own thread is
// let go with B_CANCELED.
TEST(Looper, APosterWaitingForRoomWhenTheLooperQuitsIsCanceled) {
  Journal journal;
  std::atomic<int> destroyed{0};
  auto* looper = new RecordingLooper(&journal, &destroyed, 2);
  std::latch open(1);
  looper->react = [&](BMessage* message) {
    if (message->what != 'gate') return;
    open.wait();
    looper->Quit();
  };
  // The gate's slot stays taken while it waits, so the queue stays full.
  ASSERT_EQ(looper->PostMessage('gate'), B_OK);
  ASSERT_EQ(looper->PostMessage('fill'), B_OK);
  looper->Run();

  std::atomic<pid_t> posterTid{0};
  std::atomic<status_t> posted{B_OK};
  qdtest::TestThread poster([&] {
    posterTid = ::gettid();
    posted = looper->PostMessage('more');
  });
  ASSERT_TRUE(qdtest::WaitUntil([&] { return posterTid.load() != 0; }, "the poster to start"));
  EXPECT_TRUE(qdtest::AwaitSleeping(posterTid.load())) << "the poster never waited";
  open.count_down();
  qdtest::JoinWithin(poster, "the waiting poster");
  EXPECT_EQ(posted.load(), B_CANCELED);
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_TRUE(journal.Now().empty()) << "nothing after the gate was handled";
}

TEST(Looper, TheLockIsRecursiveAndKnowsItsOwner) {
  Journal journal;
  auto* looper = new RecordingLooper(&journal, nullptr);
  EXPECT_FALSE(looper->IsLocked());
  ASSERT_TRUE(looper->Lock());
  ASSERT_TRUE(looper->Lock());
  EXPECT_TRUE(looper->IsLocked());
  bool seenLockedElsewhere = true;
  {
    qdtest::TestThread other([&] { seenLockedElsewhere = looper->IsLocked(); });
    qdtest::JoinWithin(other, "the other thread's look at the lock");
  }
  EXPECT_FALSE(seenLockedElsewhere);
  looper->Unlock();
  EXPECT_TRUE(looper->IsLocked());
  looper->Unlock();
  EXPECT_FALSE(looper->IsLocked());
  looper->Unlock();  // not held: ignored
  bool lockedThere = false;
  {
    qdtest::TestThread other([&] {
      lockedThere = looper->Lock() && looper->IsLocked();
      looper->Unlock();
    });
    qdtest::JoinWithin(other, "the other thread's lock");
  }
  EXPECT_TRUE(lockedThere);
  looper->Quit();
}

TEST(Application, MakingOneSetsBeAppAndDeletingItClearsIt) {
  ASSERT_EQ(be_app, nullptr);
  auto* app = new BApplication("application/x-Example.Sample");
  EXPECT_EQ(be_app, app);
  EXPECT_STREQ(app->Signature(), "application/x-Example.Sample");
  EXPECT_EQ(app->Thread(), B_ERROR);  // not run
  delete app;
  EXPECT_EQ(be_app, nullptr);
}
