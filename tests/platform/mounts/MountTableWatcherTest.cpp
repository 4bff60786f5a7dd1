#include "platform/mounts/MountTableWatcher.h"

#include <gtest/gtest.h>

#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

TEST(MountTableWatcherTest, AMissingTableIsAnErrorNotASilentWatch) {
  MainQueue queue;
  const auto watcher = MountTableWatcher::start(queue, [] {}, "/nonexistent/mountinfo");
  ASSERT_FALSE(watcher);
  EXPECT_EQ(watcher.error().path, "/nonexistent/mountinfo");
  EXPECT_EQ(watcher.error().kind(), FileErrorCode::notFound);
}

TEST(MountTableWatcherTest, StopsAtOnceAndPostsNothingWithoutAChange) {
  MainQueue queue;
  int changes = 0;
  auto watcher = MountTableWatcher::start(queue, [&] { ++changes; });
  ASSERT_TRUE(watcher) << watcher.error().message();
  watcher->reset();  // returns only once the thread has ended
  queue.drain();
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace quorrel
