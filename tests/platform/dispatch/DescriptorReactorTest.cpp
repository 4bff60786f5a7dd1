/*
 * Checks a reactor that watches descriptors and runs their callbacks, along with posted tasks, on
 * one thread of its own. Pipes supply readiness on demand, and sync, which returns once its task
 * has run there, serves as a barrier between the test and the reactor. Ending a watch from another
 * thread waits for a running callback, while ending it from inside the callback does not.
 */
#include "platform/dispatch/DescriptorReactor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

#include "platform/dispatch/Semaphore.h"
#include "platform/fs/FileDescriptor.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using ::testing::ElementsAre;

struct ReactorPipe {
  ReactorPipe() {
    int ends[2] = {-1, -1};
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
    readEnd = FileDescriptor(ends[0]);
    writeEnd = FileDescriptor(ends[1]);
  }
  // One byte is enough to make the read end ready, and it stays ready until the byte is read.
  void send() const { EXPECT_EQ(::write(writeEnd.get(), "x", 1), 1); }

  FileDescriptor readEnd;
  FileDescriptor writeEnd;
};

TEST(DescriptorReactor, RunsCallbacksAndTasksOnItsThreadUntilTheWatchEnds) {
  DescriptorReactor reactor;
  ReactorPipe pipe;
  std::atomic<int> calls{0};
  Semaphore called;
  auto watch = reactor.watch(pipe.readEnd.get(), DescriptorReadiness::readable, [&](std::uint32_t readiness) {
    EXPECT_TRUE(reactor.isCurrent());
    EXPECT_EQ(readiness & DescriptorReadiness::readable, DescriptorReadiness::readable);
    char byte = 0;
    // Takes the byte out, or the descriptor would stay ready and the callback would run again.
    EXPECT_EQ(::read(pipe.readEnd.get(), &byte, 1), 1);
    ++calls;
    called.signal();
  });
  ASSERT_TRUE(watch.has_value());
  EXPECT_FALSE(reactor.isCurrent());
  pipe.send();
  called.wait();
  std::vector<int> order;
  reactor.post([&] { order.push_back(1); });
  reactor.sync([&] { order.push_back(2); });
  // Both entries are present because the post came first and sync waits for its own task; that
  // wait also makes the plain vector readable here.
  EXPECT_THAT(order, ElementsAre(1, 2));

  watch->reset();
  pipe.send();
  reactor.sync([] {});
  EXPECT_EQ(calls, 1) << "no callback after the watch ended";

  testing::TemporaryDirectory folder;
  folder.writeFile("plain");
  const FileDescriptor plain(::open((folder / "plain").c_str(), O_RDONLY | O_CLOEXEC));
  // A regular file cannot be polled for readiness: epoll refuses it with EPERM, and watch hands
  // that error back.
  const auto refused = reactor.watch(plain.get(), DescriptorReadiness::readable, [](std::uint32_t) {});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), EPERM);
}

TEST(DescriptorReactor, EndingAWatchWaitsOutItsRunningCallbackOrEndsItFromInside) {
  DescriptorReactor reactor;
  ReactorPipe pipe;
  std::latch entered(1);
  std::latch release(1);
  std::atomic<bool> finished{false};
  auto slow = reactor.watch(pipe.readEnd.get(), DescriptorReadiness::readable, [&](std::uint32_t) {
    entered.count_down();
    release.wait();
    finished = true;
  });
  ASSERT_TRUE(slow.has_value());
  pipe.send();
  entered.wait();
  std::jthread ender([&] {
    slow->reset();
    EXPECT_TRUE(finished) << "reset returned while the callback ran";
  });
  // The reset may begin before or after this, but either way it must not return until the callback
  // has set finished.
  release.count_down();
  ender.join();

  // The byte stays unread, so the descriptor stays ready: only the callback's own reset stops it.
  std::atomic<int> calls{0};
  std::optional<DescriptorWatch> once;
  // Setting up the watch on the reactor's thread keeps the callback from running before once holds
  // the watch it resets.
  reactor.sync([&] {
    auto watched = reactor.watch(pipe.readEnd.get(), DescriptorReadiness::readable, [&](std::uint32_t) {
      ++calls;
      once->reset();
    });
    ASSERT_TRUE(watched.has_value());
    once = std::move(*watched);
  });
  // Gives the reactor further turns in which a watch that was still active could call back again.
  reactor.sync([] {});
  reactor.sync([] {});
  EXPECT_EQ(calls, 1);
}

TEST(DescriptorReactor, InterestCanChangeWhileWatching) {
  DescriptorReactor reactor;
  ReactorPipe pipe;
  Semaphore writable;
  // An empty pipe can be written to from the start, so only the missing interest keeps the
  // callback quiet.
  auto watch = reactor.watch(pipe.writeEnd.get(), 0, [&](std::uint32_t readiness) {
    if ((readiness & DescriptorReadiness::writable) != 0) {
      writable.signal();
    }
  });
  ASSERT_TRUE(watch.has_value());
  reactor.sync([] {});
  EXPECT_FALSE(writable.waitFor(std::chrono::seconds(0))) << "no interest, no callback";
  watch->setInterest(DescriptorReadiness::writable);
  writable.wait();
  // The pipe stays writable, so the callback would go on firing if the interest were left on.
  watch->setInterest(0);
}

}  // namespace
}  // namespace quorrel
