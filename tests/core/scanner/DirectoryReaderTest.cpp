/*
 * Exercises the local and the timed directory reader through the interface they share: paging,
 * entry metadata, listing errors, timeouts, cancellation and refusal for want of a permit. Tests
 * on real files build a temporary directory and read it page by page, handing each page's
 * continuation to the next read until none comes back. Timing tests swap the real listing for one
 * that blocks on latches and semaphores, run it through a background read and move a manual clock,
 * so ten seconds pass without waiting. Such a test has to release the blocked listing before its
 * locals go away, because the abandoned operation still uses them.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <latch>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/scanner/DirectoryReading.h"
#include "core/scanner/LocalDirectoryReader.h"
#include "core/scanner/TimedDirectoryReader.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/dispatch/Semaphore.h"
#include "tests/core/scanner/BackgroundCall.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using testing::TemporaryDirectory;

// Any outcome but a value is recorded as a failure and becomes an empty result, whose missing
// continuation also ends a caller's paging loop.
DirectoryReadResult readPage(DirectoryReading& reader, const std::string& directory,
                             std::shared_ptr<DirectoryPageToken> continuation = nullptr) {
  DirectoryReadOutcome outcome = reader.read({}, directory, std::move(continuation));
  EXPECT_EQ(outcome.outcome(), ScanIOOutcome::value);
  return outcome.hasValue() ? std::move(outcome).value() : DirectoryReadResult{};
}

// Names run from f0 to f(count - 1), so a test can rebuild each name from its index.
void fillDirectory(const TemporaryDirectory& directory, int count) {
  for (int index = 0; index < count; ++index) {
    directory.writeFile("f" + std::to_string(index));
  }
}

// Both readers list the same pages; the timed one without a stall.
std::vector<std::unique_ptr<DirectoryReading>> bothReaders() {
  std::vector<std::unique_ptr<DirectoryReading>> readers;
  // A volume known to be local gets the local reader; nullopt, for one not known to be, gets the
  // timed reader.
  readers.push_back(makeDirectoryReader(true));
  readers.push_back(makeDirectoryReader(std::nullopt));
  return readers;
}

TEST(DirectoryReaderTest, MakesTheFastReaderOnlyForLocalVolumes) {
  // The temporary owner lives until the end of the full expression, so the borrowed pointer is
  // still valid when the cast inspects it.
  EXPECT_NE(dynamic_cast<LocalDirectoryReader*>(makeDirectoryReader(true).get()), nullptr);
  EXPECT_NE(dynamic_cast<TimedDirectoryReader*>(makeDirectoryReader(false).get()), nullptr);
  EXPECT_NE(dynamic_cast<TimedDirectoryReader*>(makeDirectoryReader(std::nullopt).get()), nullptr);
}

TEST(DirectoryReaderTest, PagesHoldAtMost256Entries) {
  // The counts sit on both sides of a page boundary: 256 gives pages of 256 and 0, 257 gives 256
  // and 1, and 600 gives 256, 256 and 88.
  for (const int count : {0, 1, 256, 257, 600}) {
    TemporaryDirectory directory;
    fillDirectory(directory, count);
    for (const auto& reader : bothReaders()) {
      std::vector<std::size_t> pageSizes;
      std::set<std::string> seen;
      std::shared_ptr<DirectoryPageToken> continuation;
      // The body runs before the test of the token because the first read starts from a null one,
      // and even an empty directory yields one page.
      do {
        DirectoryReadResult page = readPage(*reader, directory.path(), std::move(continuation));
        EXPECT_TRUE(page.issues.empty());
        pageSizes.push_back(page.entries.size());
        for (const DirectoryEntry& entry : page.entries) {
          // The set drops repeats, so its size matches the count only if no name was handed out
          // twice in place of another.
          seen.insert(entry.path);
          ASSERT_TRUE(entry.metadata.statBuffer.has_value()) << entry.path;
          EXPECT_FALSE(entry.metadata.statError.has_value());
          EXPECT_TRUE(S_ISREG(entry.metadata.statBuffer->st_mode));
        }
        continuation = std::move(page.continuation);
      } while (continuation);

      std::vector<std::size_t> expected;
      for (int left = count; left >= 256; left -= 256) {
        expected.push_back(256);
      }
      expected.push_back(static_cast<std::size_t>(count % 256));  // a full last page is followed by an empty one
      EXPECT_EQ(pageSizes, expected) << count;
      EXPECT_EQ(seen.size(), static_cast<std::size_t>(count));
      if (count > 0) {
        EXPECT_TRUE(seen.contains(directory / "f0"));
      }
    }
  }
}

// Had the reader entered sub or followed link, inner would show up as an additional key, or link
// would carry a directory's mode. The map makes the comparison independent of listing order.
TEST(DirectoryReaderTest, DescribesLinksAndSubdirectoriesWithoutEnteringThem) {
  TemporaryDirectory directory;
  ASSERT_EQ(mkdir((directory / "sub").c_str(), 0755), 0);
  directory.writeFile("sub/inner");
  ASSERT_EQ(symlink("sub", (directory / "link").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/target", (directory / "dangling").c_str()), 0);

  LocalDirectoryReader reader;
  const DirectoryReadResult page = readPage(reader, directory.path());
  std::map<std::string, mode_t> modes;
  for (const DirectoryEntry& entry : page.entries) {
    ASSERT_TRUE(entry.metadata.statBuffer.has_value()) << entry.path;
    modes[entry.path] = entry.metadata.statBuffer->st_mode & S_IFMT;
  }
  EXPECT_EQ(modes, (std::map<std::string, mode_t>{
                       {directory / "sub", S_IFDIR}, {directory / "link", S_IFLNK}, {directory / "dangling", S_IFLNK}}));
  EXPECT_FALSE(page.continuation);
}

TEST(DirectoryReaderTest, AnEntryRemovedBeforeItsLstatIsKeptWithItsError) {
  TemporaryDirectory directory;
  // One file more than a page holds leaves exactly one name for the second read.
  fillDirectory(directory, 257);
  LocalDirectoryReader reader;
  DirectoryReadResult first = readPage(reader, directory.path());
  ASSERT_EQ(first.entries.size(), 256U);
  ASSERT_TRUE(first.continuation);

  // The listing already holds the last name; remove its file before the next page reads it.
  std::set<std::string> listed;
  for (const DirectoryEntry& entry : first.entries) {
    listed.insert(entry.path);
  }
  std::string remaining;
  // Listing order is up to the file system, so the name left over is found by elimination; the
  // loop stops as soon as it is set.
  for (int index = 0; index < 257 && remaining.empty(); ++index) {
    if (!listed.contains(directory / ("f" + std::to_string(index)))) {
      remaining = directory / ("f" + std::to_string(index));
    }
  }
  ASSERT_EQ(unlink(remaining.c_str()), 0);

  const DirectoryReadResult second = readPage(reader, directory.path(), first.continuation);
  ASSERT_EQ(second.entries.size(), 1U);
  EXPECT_EQ(second.entries[0].path, remaining);
  // The name survives without stat data, so a vanished file stays distinguishable from one that
  // was never listed.
  EXPECT_EQ(second.entries[0].metadata, (DirectoryEntryMetadata{.statBuffer = std::nullopt, .statError = ENOENT}));
}

TEST(DirectoryReaderTest, AnUnlistableDirectoryIsOneIssueWithItsErrno) {
  TemporaryDirectory directory;
  const std::string file = directory.writeFile("file");
  ASSERT_EQ(symlink(directory.path().c_str(), (directory / "link").c_str()), 0);
  // The explicit length 6 keeps the embedded NUL and the x behind it. Cut at the NUL, the path
  // would be /tmp, a different directory from the one asked for.
  const std::vector<std::pair<std::string, int>> cases{
      {directory / "missing", ENOENT},
      {file, ENOTDIR},
      {directory / "link", ENOTDIR},  // a final link is never followed
      {std::string("/tmp\0x", 6), EINVAL},
  };
  for (const auto& reader : bothReaders()) {
    for (const auto& [path, errorNumber] : cases) {
      const DirectoryReadResult page = readPage(*reader, path);
      EXPECT_TRUE(page.entries.empty());
      EXPECT_FALSE(page.continuation);
      ASSERT_EQ(page.issues.size(), 1U) << path;
      EXPECT_EQ(page.issues[0].path, path);
      EXPECT_EQ(page.issues[0].error.errorNumber, errorNumber) << path;
    }
  }
}

// A listing whose first read reports when it starts, produces `entries` heartbeats when the test
// lets it, then stalls until released; later reads return an empty page at once.
struct StallingListing {
  // Atomic because a later read may run the operation on another thread while the first one is
  // still stalled.
  std::atomic<int> reads{0};
  std::latch started{1};
  // proceed lets the listing send one heartbeat and beat reports that it was sent, which keeps the
  // test and the listing in step.
  Semaphore proceed;
  Semaphore beat;
  std::latch release{1};
  Semaphore returned;
  // Set this before the read starts; the operation reads it without synchronisation.
  int entries = 0;

  TimedDirectoryReader::ListingOperation operation() {
    // The closure holds a plain pointer to this object, which therefore has to outlive the running
    // operation.
    return [this](const std::string&, std::shared_ptr<DirectoryPageToken>, const ScanIOControl& control) {
      if (reads++ > 0) {
        return DirectoryReadResult{};
      }
      started.count_down();
      for (int entry = 0; entry < entries; ++entry) {
        proceed.wait();
        control.sendHeartbeat();
        beat.signal();
      }
      release.wait();
      returned.signal();
      return DirectoryReadResult{};
    };
  }
  // Call it once, after a first read has started: the latch may be counted down only once, and the
  // wait ends only when that stalled read signals.
  void finish() {
    release.count_down();
    returned.wait();
  }
};

TEST(DirectoryReaderTest, ATimedReadStallsOutTenSecondsAfterItsLastEntry) {
  ManualClock clock;
  StallingListing listing;
  listing.entries = 3;
  TimedDirectoryReader reader(10.0, listing.operation(), clock);
  BackgroundCall<DirectoryReadOutcome> read([&](std::stop_token stop) { return reader.read(stop, "/x", nullptr); });
  listing.started.wait();
  for (int entry = 0; entry < listing.entries; ++entry) {
    // Three advances make 27 seconds in total, well past the limit, so the read survives only if
    // each heartbeat restarts the ten seconds.
    clock.advance(9s);  // each entry arrives just in time
    listing.proceed.signal();
    // Without this wait the clock could move again before the heartbeat was sent, putting 18
    // seconds between two beats.
    listing.beat.wait();
  }
  // One millisecond short of the limit, counted from the last heartbeat.
  clock.advance(9999ms);
  EXPECT_FALSE(read.hasReturned());
  clock.advance(1ms);
  EXPECT_EQ(read.get().outcome(), ScanIOOutcome::timedOut);

  // The next read is admitted at once and runs beside the stalled one.
  EXPECT_EQ(reader.read({}, "/x", nullptr).outcome(), ScanIOOutcome::value);
  // The timeout gave up on the read, but its operation is still blocked inside listing.
  listing.finish();
}

TEST(DirectoryReaderTest, AReaderServesOneReadAtATimeAndHonoursCancellation) {
  ManualClock clock;
  StallingListing listing;
  TimedDirectoryReader reader(10.0, listing.operation(), clock);
  BackgroundCall<DirectoryReadOutcome> first([&](std::stop_token stop) { return reader.read(stop, "/x", nullptr); });
  listing.started.wait();

  // The first read is still stalled, so a second one on the same reader is turned away instead of
  // queued.
  EXPECT_EQ(reader.read({}, "/x", nullptr).outcome(), ScanIOOutcome::workerBudgetExhausted);

  first.cancel();
  EXPECT_EQ(first.get().outcome(), ScanIOOutcome::cancelled);
  std::stop_source stopped;
  stopped.request_stop();
  TemporaryDirectory directory;
  LocalDirectoryReader fast;
  // The directory exists and is readable, so only the stop requested beforehand can account for
  // this outcome.
  EXPECT_EQ(fast.read(stopped.get_token(), directory.path(), nullptr).outcome(), ScanIOOutcome::cancelled);
  listing.finish();
}

TEST(DirectoryReaderTest, ReadsAreRefusedWhileEveryPermitIsTaken) {
  std::vector<BlockingWorkExecutor::Permit> taken;
  // Takes permits from the shared executor until it has none left; the vector keeps them taken.
  while (auto permit = BlockingWorkExecutor::shared().tryAcquire()) {
    taken.push_back(std::move(*permit));
  }
  TemporaryDirectory directory;
  TimedDirectoryReader timed;
  LocalDirectoryReader fast;
  EXPECT_EQ(timed.read({}, directory.path(), nullptr).outcome(), ScanIOOutcome::workerBudgetExhausted);
  EXPECT_EQ(fast.read({}, directory.path(), nullptr).outcome(), ScanIOOutcome::workerBudgetExhausted);

  // Destroying one permit frees a single place, enough for the same reader that was refused a
  // moment ago.
  taken.pop_back();
  EXPECT_EQ(timed.read({}, directory.path(), nullptr).outcome(), ScanIOOutcome::value);
}

}  // namespace
}  // namespace quorrel
