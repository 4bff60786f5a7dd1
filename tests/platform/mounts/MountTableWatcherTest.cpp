/*
 * Checks how a mount table watch starts and ends. Starting yields either a watcher or an error
 * that carries the path, and a change callback is handed over together with the queue. The real
 * table is used where no path is given.
 */
#include "platform/mounts/MountTableWatcher.h"

#include <gtest/gtest.h>

#include "platform/dispatch/MainQueue.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

TEST(MountTableWatcherTest, AMissingTableIsAnErrorNotASilentWatch) {
  MainQueue queue;
  const auto watcher = MountTableWatcher::start(queue, [] {}, "/nonexistent/mountinfo");
  ASSERT_FALSE(watcher);
  EXPECT_EQ(watcher.error().path, "/nonexistent/mountinfo");
  EXPECT_EQ(watcher.error().kind(), FileErrorCode::notFound);

  testing::TemporaryDirectory folder;
  // This file exists and can be opened, so the refusal comes from its kind and not from its
  // absence.
  folder.writeFile("mountinfo");
  const auto plain = MountTableWatcher::start(queue, [] {}, folder / "mountinfo");
  ASSERT_FALSE(plain) << "a plain file never signals a change";
  EXPECT_EQ(plain.error().path, folder / "mountinfo");
}

TEST(MountTableWatcherTest, StopsAtOnceAndPostsNothingWithoutAChange) {
  MainQueue queue;
  int changes = 0;
  auto watcher = MountTableWatcher::start(queue, [&] { ++changes; });
  ASSERT_TRUE(watcher) << watcher.error().message();
  watcher->reset();  // returns only once the watch has ended
  queue.drain();
  EXPECT_EQ(changes, 0);
}

}  // namespace
}  // namespace quorrel
