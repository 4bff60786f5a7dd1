/*
 * Checks a queue that opens requested files one at a time once it has been marked ready. The
 * fixture records each path handed over and keeps the task that ends the open, so the test decides
 * when the next one may start.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/savedscans/SavedScanOpenRequestQueue.h"

namespace quorrel {
namespace {

// Opens are held until the test ends them, as a slow import would be.
struct QueueFixture {
  // Runs the task at once, so availability does not hold an open back in these tests.
  SavedScanOpenRequestQueue queue{[](Task available) { available(); },
                                  [this](const std::string& path, Task done) {
                                    opened.push_back(path);
                                    finishOpen = std::move(done);
                                  }};
  std::vector<std::string> opened;
  Task finishOpen;
};

TEST(SavedScanOpenRequestQueue, WaitsUntilReadyThenOpensOneAtATimeWithoutDuplicates) {
  QueueFixture fixture;
  // The relative path is dropped and the second "/a.json" is a duplicate, which leaves two paths
  // waiting.
  EXPECT_TRUE(fixture.queue.enqueue({"/a.json", "relative.json", "/b.json", "/a.json"}));
  EXPECT_FALSE(fixture.queue.enqueue({"not-a-file-path"}));
  EXPECT_EQ(fixture.queue.requestRevision(), 1U) << "only requests that name a file count";
  EXPECT_TRUE(fixture.opened.empty());

  fixture.queue.markReady();
  fixture.queue.startDrainingIfReady();
  EXPECT_EQ(fixture.opened, std::vector<std::string>{"/a.json"});
  // Still accepted and counted as a request, which takes the revision from 1 to 2 although the
  // waiting list does not grow.
  EXPECT_TRUE(fixture.queue.enqueue({"/a.json", "/b.json"}));  // one open, one waiting: nothing new
  EXPECT_EQ(fixture.queue.pendingPaths().size(), 1U);
  EXPECT_EQ(fixture.queue.requestRevision(), 2U);
  fixture.finishOpen();
  EXPECT_EQ(fixture.opened, (std::vector<std::string>{"/a.json", "/b.json"}));
  fixture.finishOpen();
  EXPECT_FALSE(fixture.queue.hasPendingWork());
}

TEST(SavedScanOpenRequestQueue, StopDropsWhatWaitsAndRefusesWhatComes) {
  QueueFixture fixture;
  fixture.queue.markReady();
  fixture.queue.enqueue({"/a.json", "/b.json"});
  // At this point "/a.json" is open and "/b.json" waits, so ending the open must not start
  // another.
  fixture.queue.stop();
  fixture.finishOpen();  // the open in progress ends on its own
  EXPECT_EQ(fixture.opened, std::vector<std::string>{"/a.json"});
  EXPECT_FALSE(fixture.queue.hasPendingWork());
  EXPECT_FALSE(fixture.queue.enqueue({"/c.json"}));
  EXPECT_EQ(fixture.opened.size(), 1U);
}

}  // namespace
}  // namespace quorrel
