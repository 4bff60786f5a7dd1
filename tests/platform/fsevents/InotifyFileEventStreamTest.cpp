#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/DescriptorReactor.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/fsevents/FileEventFlags.h"
#include "platform/fsevents/FileEventStream.h"
#include "platform/fsevents/InotifyTreeRegistration.h"
#include "platform/fs/FileDescriptor.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::makeDirectory;
using testing::TemporaryDirectory;

// Collects what a stream hands on and lets the test wait for an event.
class EventLog {
 public:
  FileEventStream::BatchHandler batchHandler() {
    return [this](std::vector<FileEvent> batch) {
      std::lock_guard lock(mutex_);
      events_.insert(events_.end(), batch.begin(), batch.end());
      changed_.notify_all();
    };
  }
  FileEventStream::FailureHandler failureHandler() {
    return [this](FileEventStreamError error) {
      std::lock_guard lock(mutex_);
      failure_ = std::move(error);
      changed_.notify_all();
    };
  }
  // The first event for `path` carrying every bit of `flags`, waiting up to ten seconds.
  std::optional<FileEvent> waitFor(const std::string& path, std::uint32_t flags) {
    std::unique_lock lock(mutex_);
    std::optional<FileEvent> found;
    changed_.wait_for(lock, std::chrono::seconds(10), [&] {
      for (const FileEvent& event : events_) {
        if (event.path == path && (event.flags & flags) == flags) {
          found = event;
          return true;
        }
      }
      return false;
    });
    return found;
  }
  std::vector<FileEvent> events() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<FileEvent> events_;
  std::optional<FileEventStreamError> failure_;
};

struct StartedStream {
  std::unique_ptr<FileEventStream> stream;
  EventLog log;
};

std::unique_ptr<StartedStream> startStream(const std::string& root) {
  auto started = std::make_unique<StartedStream>();
  started->stream = makeInotifyFileEventStream({root, std::chrono::milliseconds(5)});
  auto result = started->stream->start(started->log.batchHandler(), started->log.failureHandler());
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().message);
  return started;
}

// Keeps the reactor busy while it lives, so that changes made meanwhile are read together: the
// order in which the stream meets them is then the kernel's, not a race with the test.
class ReactorHold {
 public:
  ReactorHold() {
    // The reactor may still be inside its wait when this is gone: it shares the latch.
    DescriptorReactor::shared().post([held = held_, released = released_] {
      held->count_down();
      released->wait();
    });
    held_->wait();
  }
  ~ReactorHold() { released_->count_down(); }
  ReactorHold(const ReactorHold&) = delete;
  ReactorHold& operator=(const ReactorHold&) = delete;

 private:
  std::shared_ptr<std::latch> held_ = std::make_shared<std::latch>(1);
  std::shared_ptr<std::latch> released_ = std::make_shared<std::latch>(1);
};

TEST(InotifyFileEventStreamTest, WatchesEveryExistingFolderBeforeStartReturns) {
  TemporaryDirectory root;
  makeDirectory(root / "a");
  makeDirectory(root / "a/b");
  makeDirectory(root / "a/b/c");
  auto watched = startStream(root.path());
  EXPECT_GE(watched->stream->watchCount(), 4u);

  root.writeFile("a/b/c/deep", "x");
  const auto created = watched->log.waitFor(root / "a/b/c/deep", FileEventFlags::itemCreated);
  ASSERT_TRUE(created);
  EXPECT_NE(created->flags & FileEventFlags::itemIsFile, 0u);
  ASSERT_EQ(unlink((root / "a/b/c/deep").c_str()), 0);
  EXPECT_TRUE(watched->log.waitFor(root / "a/b/c/deep", FileEventFlags::itemRemoved));
}

// More folders than the walk keeps open while they wait, so some are opened later from the root;
// a symbolic link to a folder is never followed.
TEST(InotifyFileEventStreamTest, WatchesAWideTreeButNotWhatALinkPointsTo) {
  TemporaryDirectory root;
  constexpr int kFolders = 150;
  for (int folder = 0; folder < kFolders; ++folder) {
    makeDirectory(root / ("f" + std::to_string(folder)));
    makeDirectory(root / ("f" + std::to_string(folder) + "/inner"));
  }
  TemporaryDirectory outside;
  ASSERT_EQ(symlink(outside.path().c_str(), (root / "link").c_str()), 0);
  auto watched = startStream(root.path());
  EXPECT_GE(watched->stream->watchCount(), 2u * kFolders + 1);

  for (const int folder : {0, kFolders / 2, kFolders - 1}) {
    const std::string file = "f" + std::to_string(folder) + "/inner/new";
    root.writeFile(file, "x");
    EXPECT_TRUE(watched->log.waitFor(root / file, FileEventFlags::itemCreated)) << file;
  }
  outside.writeFile("unseen", "x");
  root.writeFile("sentinel", "x");
  ASSERT_TRUE(watched->log.waitFor(root / "sentinel", FileEventFlags::itemCreated));
  for (const FileEvent& event : watched->log.events()) {
    EXPECT_EQ(event.path.find("unseen"), std::string::npos) << event.path;
  }
}

// A folder is handed by its path or, as a walk opens it, through its descriptor.
TEST(InotifyFileEventStreamTest, WatchesOnlyTheFoldersItIsHandedWhenTheOwnerListsThem) {
  TemporaryDirectory root;
  makeDirectory(root / "byPath");
  makeDirectory(root / "opened");
  makeDirectory(root / "unlisted");
  StartedStream watched;
  FileEventStreamOptions options{root.path(), std::chrono::milliseconds(5)};
  options.watchesFoldersAsListed = true;
  watched.stream = makeInotifyFileEventStream(options);
  ASSERT_TRUE(watched.stream->start(watched.log.batchHandler(), watched.log.failureHandler()));
  const std::size_t rootAndAncestors = watched.stream->watchCount();
  watched.stream->watchFolder(root / "byPath", -1);
  const FileDescriptor opened(open((root / "opened").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(opened.isOpen());
  watched.stream->watchFolder(root / "opened", opened.get());
  EXPECT_EQ(watched.stream->watchCount(), rootAndAncestors + 2);

  root.writeFile("unlisted/file", "x");
  root.writeFile("byPath/file", "x");
  root.writeFile("opened/file", "x");
  root.writeFile("top", "x");
  EXPECT_TRUE(watched.log.waitFor(root / "byPath/file", FileEventFlags::itemCreated));
  EXPECT_TRUE(watched.log.waitFor(root / "opened/file", FileEventFlags::itemCreated));
  EXPECT_TRUE(watched.log.waitFor(root / "top", FileEventFlags::itemCreated));
  for (const FileEvent& event : watched.log.events()) {
    EXPECT_EQ(event.path.find("unlisted/"), std::string::npos) << event.path;
  }
  watched.stream->stop();
  watched.stream->watchFolder(root / "unlisted", -1);  // after stop: nothing
  EXPECT_EQ(watched.stream->watchCount(), rootAndAncestors + 2);
}

// A walker may hand a folder the stream already follows under a newer path (it arrived, or was
// moved, after the walk met it): the newer path stays.
TEST(InotifyFileEventStreamTest, AFolderHandedUnderAnOlderPathKeepsTheNewerOne) {
  TemporaryDirectory root;
  StartedStream watched;
  FileEventStreamOptions options{root.path(), std::chrono::milliseconds(5)};
  options.watchesFoldersAsListed = true;
  watched.stream = makeInotifyFileEventStream(options);
  ASSERT_TRUE(watched.stream->start(watched.log.batchHandler(), watched.log.failureHandler()));
  makeDirectory(root / "arrived");
  ASSERT_TRUE(watched.log.waitFor(root / "arrived", FileEventFlags::itemCreated | FileEventFlags::itemIsDir));
  const std::size_t watches = watched.stream->watchCount();

  const FileDescriptor opened(open((root / "arrived").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(opened.isOpen());
  watched.stream->watchFolder(root / "listed-before", opened.get());
  EXPECT_EQ(watched.stream->watchCount(), watches);
  root.writeFile("arrived/file", "x");
  EXPECT_TRUE(watched.log.waitFor(root / "arrived/file", FileEventFlags::itemCreated));
  for (const FileEvent& event : watched.log.events()) {
    EXPECT_EQ(event.path.find("listed-before"), std::string::npos) << event.path;
  }
}

// Walkers hand their folders at once while files land in them: an event met while its folder's
// watch is being stored is still reported, under that folder's path.
TEST(InotifyFileEventStreamTest, FoldersHandedByWalkersAtOnceLoseNoEvent) {
  TemporaryDirectory root;
  constexpr int kWalkers = 4;
  constexpr int kFoldersEach = 40;
  const auto name = [](int walker, int index) { return "w" + std::to_string(walker) + "-" + std::to_string(index); };
  const auto folder = [&](int walker, int index) { return root / name(walker, index); };
  for (int walker = 0; walker < kWalkers; ++walker) {
    for (int index = 0; index < kFoldersEach; ++index) {
      makeDirectory(folder(walker, index));
    }
  }
  StartedStream watched;
  FileEventStreamOptions options{root.path(), std::chrono::milliseconds(5)};
  options.watchesFoldersAsListed = true;
  watched.stream = makeInotifyFileEventStream(options);
  ASSERT_TRUE(watched.stream->start(watched.log.batchHandler(), watched.log.failureHandler()));
  std::vector<std::thread> walkers;
  for (int walker = 0; walker < kWalkers; ++walker) {
    walkers.emplace_back([&, walker] {
      for (int index = 0; index < kFoldersEach; ++index) {
        const FileDescriptor opened(open(folder(walker, index).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        watched.stream->watchFolder(folder(walker, index), opened.get());
        root.writeFile(name(walker, index) + "/after", "x");
        // Lands in a folder another walker may be watching right now.
        root.writeFile(name((walker + 1) % kWalkers, index) + "/during", "x");
      }
    });
  }
  for (std::thread& walker : walkers) {
    walker.join();
  }
  for (int walker = 0; walker < kWalkers; ++walker) {
    for (int index = 0; index < kFoldersEach; ++index) {
      EXPECT_TRUE(watched.log.waitFor(root / (name(walker, index) + "/after"), FileEventFlags::itemCreated))
          << name(walker, index);
    }
  }
  for (const FileEvent& event : watched.log.events()) {
    EXPECT_TRUE(event.path.ends_with("/after") || event.path.ends_with("/during")) << event.path;
  }
}

// How many inotify instances this process holds.
std::size_t inotifyInstanceCount() {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    count += std::filesystem::read_symlink(entry.path(), error) == "anon_inode:inotify" ? 1 : 0;
  }
  return count;
}

// Walkers' watches go to instances of their own, whose events come in no order between them: a
// folder moved from a folder one walker handed into one another handed is reported leaving and
// arriving anew, to be scanned again, and is watched at its new place. Every instance closes with
// the stream.
TEST(InotifyFileEventStreamTest, AFolderMovedBetweenTwoWalkersFoldersIsWatchedAtItsNewPlace) {
  TemporaryDirectory root;
  for (const char* folder : {"from", "from/moving", "from/moving/sub", "to"}) {
    makeDirectory(root / folder);
  }
  const std::size_t instancesBefore = inotifyInstanceCount();
  StartedStream watched;
  FileEventStreamOptions options{root.path(), std::chrono::milliseconds(5)};
  options.watchesFoldersAsListed = true;
  watched.stream = makeInotifyFileEventStream(options);
  ASSERT_TRUE(watched.stream->start(watched.log.batchHandler(), watched.log.failureHandler()));
  const auto hand = [&](std::vector<std::string> folders) {
    std::thread([&] {
      for (const std::string& folder : folders) {
        const FileDescriptor opened(open((root / folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        watched.stream->watchFolder(root / folder, opened.get());
      }
    }).join();
  };
  hand({"from", "from/moving", "from/moving/sub"});
  hand({"to"});

  ASSERT_EQ(rename((root / "from/moving").c_str(), (root / "to/moved").c_str()), 0);
  EXPECT_TRUE(watched.log.waitFor(root / "from/moving", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir));
  const auto arrived = watched.log.waitFor(root / "to/moved", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir);
  ASSERT_TRUE(arrived);
  const bool severalInstances = InotifyTreeRegistration::usableWalkers() > 1;
  EXPECT_EQ((arrived->flags & FileEventFlags::mustScanSubDirs) != 0, severalInstances);
  root.writeFile("to/moved/sub/file", "x");
  EXPECT_TRUE(watched.log.waitFor(root / "to/moved/sub/file", FileEventFlags::itemCreated));
  for (const FileEvent& event : watched.log.events()) {
    EXPECT_FALSE(event.path.starts_with(root / "from/moving/")) << event.path;
  }
  if (severalInstances) {
    EXPECT_GT(inotifyInstanceCount(), instancesBefore + 1);
  }
  watched.stream.reset();
  EXPECT_EQ(inotifyInstanceCount(), instancesBefore);
}

TEST(InotifyFileEventStreamTest, ReportsANewFolderForRescanWithWhatItAlreadyHolds) {
  TemporaryDirectory root;
  auto watched = startStream(root.path());
  // Built aside and moved in, so its contents predate any watch on it.
  TemporaryDirectory outside;
  makeDirectory(outside / "new");
  makeDirectory(outside / "new/inner");
  outside.writeFile("new/inner/file", "x");
  ASSERT_EQ(rename((outside / "new").c_str(), (root / "new").c_str()), 0);

  const auto arrived = watched->log.waitFor(root / "new", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir);
  ASSERT_TRUE(arrived);
  EXPECT_NE(arrived->flags & FileEventFlags::mustScanSubDirs, 0u);
  EXPECT_TRUE(watched->log.waitFor(root / "new/inner/file", FileEventFlags::itemCreated));
  // The new folders are watched from now on.
  root.writeFile("new/inner/later", "y");
  EXPECT_TRUE(watched->log.waitFor(root / "new/inner/later", FileEventFlags::itemCreated));

  makeDirectory(root / "made");
  const auto made = watched->log.waitFor(root / "made", FileEventFlags::itemCreated | FileEventFlags::itemIsDir);
  ASSERT_TRUE(made);
  EXPECT_NE(made->flags & FileEventFlags::mustScanSubDirs, 0u);
}

TEST(InotifyFileEventStreamTest, ReportsBothSidesOfAMoveAndFollowsAMovedFolder) {
  TemporaryDirectory root;
  makeDirectory(root / "from");
  makeDirectory(root / "from/sub");
  makeDirectory(root / "other");
  auto watched = startStream(root.path());

  ASSERT_EQ(rename((root / "from").c_str(), (root / "other/to").c_str()), 0);
  EXPECT_TRUE(watched->log.waitFor(root / "from", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir));
  const auto destination = watched->log.waitFor(root / "other/to", FileEventFlags::itemRenamed);
  ASSERT_TRUE(destination);
  EXPECT_EQ(destination->flags & FileEventFlags::mustScanSubDirs, 0u) << "a move inside the tree keeps its watches";

  root.writeFile("other/to/sub/file", "x");
  EXPECT_TRUE(watched->log.waitFor(root / "other/to/sub/file", FileEventFlags::itemCreated));
  for (const FileEvent& event : watched->log.events()) {
    EXPECT_FALSE(event.path.starts_with(root / "from/")) << event.path;
  }
}

// A watched tree with "leaving" (and "sub" in it) and a folder outside it.
struct LeavingFolder {
  TemporaryDirectory root;
  TemporaryDirectory outside;
  std::unique_ptr<StartedStream> watched = startStreamWithLeavingFolder(root);
  std::size_t watches = watched->stream->watchCount();

  static std::unique_ptr<StartedStream> startStreamWithLeavingFolder(const TemporaryDirectory& root) {
    makeDirectory(root / "leaving");
    makeDirectory(root / "leaving/sub");
    return startStream(root.path());
  }

  // Once "leaving" went to `outside` as "left" and a new, empty "leaving" was made: what is written
  // in the departed folder goes unreported, and the new one is followed.
  void expectOnlyTheNewFolderReports() const {
    outside.writeFile("left/unseen", "x");
    outside.writeFile("left/sub/unseen", "x");
    root.writeFile("leaving/seen", "x");
    EXPECT_TRUE(watched->log.waitFor(root / "leaving/seen", FileEventFlags::itemCreated));
    EXPECT_EQ(watched->stream->watchCount(), watches - 1);
    for (const FileEvent& event : watched->log.events()) {
      EXPECT_EQ(event.path.find("unseen"), std::string::npos) << event.path;
    }
  }
};

// A folder moved out of the tree takes its watches, and those below it, along: nothing inside it
// is reported any more, and a folder of the same name made later is followed on its own.
TEST(InotifyFileEventStreamTest, AFolderMovedOutOfTheTreeLeavesWithItsWatches) {
  const LeavingFolder leaving;
  const TemporaryDirectory& root = leaving.root;
  const TemporaryDirectory& outside = leaving.outside;
  const std::unique_ptr<StartedStream>& watched = leaving.watched;

  ASSERT_EQ(rename((root / "leaving").c_str(), (outside / "left").c_str()), 0);
  ASSERT_TRUE(watched->log.waitFor(root / "leaving", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir));
  makeDirectory(root / "leaving");
  ASSERT_TRUE(watched->log.waitFor(root / "leaving", FileEventFlags::itemCreated));
  leaving.expectOnlyTheNewFolderReports();
}

// Made and renamed before the stream reads either: the folder is gone under the name it was made
// with, so it is watched where it went, as a folder that arrived.
TEST(InotifyFileEventStreamTest, FollowsAFolderRenamedBeforeItsCreationWasRead) {
  TemporaryDirectory root;
  auto watched = startStream(root.path());
  {
    const ReactorHold hold;
    makeDirectory(root / "made");
    ASSERT_EQ(rename((root / "made").c_str(), (root / "renamed").c_str()), 0);
  }
  const auto arrived = watched->log.waitFor(root / "renamed", FileEventFlags::itemRenamed | FileEventFlags::itemIsDir);
  ASSERT_TRUE(arrived);
  EXPECT_NE(arrived->flags & FileEventFlags::mustScanSubDirs, 0u);
  root.writeFile("renamed/later", "x");
  EXPECT_TRUE(watched->log.waitFor(root / "renamed/later", FileEventFlags::itemCreated));
}

// The departure and the new folder of the same name are read together: the new one is watched
// before the departure is settled, which must still drop the departed folder's watches alone.
TEST(InotifyFileEventStreamTest, AFolderMadeWhereOneJustLeftIsFollowedAndTheLeaverIsNot) {
  const LeavingFolder leaving;
  const TemporaryDirectory& root = leaving.root;
  const TemporaryDirectory& outside = leaving.outside;
  const std::unique_ptr<StartedStream>& watched = leaving.watched;
  {
    const ReactorHold hold;
    ASSERT_EQ(rename((root / "leaving").c_str(), (outside / "left").c_str()), 0);
    makeDirectory(root / "leaving");
  }
  ASSERT_TRUE(watched->log.waitFor(root / "leaving", FileEventFlags::itemCreated | FileEventFlags::itemIsDir));
  leaving.expectOnlyTheNewFolderReports();
}

TEST(InotifyFileEventStreamTest, EventIdsIncrease) {
  TemporaryDirectory root;
  auto watched = startStream(root.path());
  for (int index = 0; index < 5; ++index) {
    root.writeFile("f" + std::to_string(index), "x");
  }
  ASSERT_TRUE(watched->log.waitFor(root / "f4", FileEventFlags::itemCreated));
  const std::vector<FileEvent> events = watched->log.events();
  for (std::size_t index = 1; index < events.size(); ++index) {
    EXPECT_GT(events[index].id, events[index - 1].id);
  }
}

TEST(InotifyFileEventStreamTest, KeepsNamesThatAreNotUtf8ByteForByte) {
  TemporaryDirectory root;
  auto watched = startStream(root.path());
  const std::string name("caf\xE9-\xFF", 6);
  root.writeFile(name, "x");
  EXPECT_TRUE(watched->log.waitFor(root / name, FileEventFlags::itemCreated));
}

TEST(InotifyFileEventStreamTest, ReportsTheRootsRemovalAndAnAncestorsMoveAsRootChanged) {
  TemporaryDirectory holder;
  makeDirectory(holder / "parent");
  makeDirectory(holder / "parent/root");
  {
    auto watched = startStream(holder / "parent/root");
    ASSERT_EQ(rename((holder / "parent").c_str(), (holder / "moved").c_str()), 0);
    EXPECT_TRUE(watched->log.waitFor(holder / "parent/root", FileEventFlags::rootChanged));
  }
  auto watched = startStream(holder / "moved/root");
  ASSERT_EQ(rmdir((holder / "moved/root").c_str()), 0);
  EXPECT_TRUE(watched->log.waitFor(holder / "moved/root", FileEventFlags::rootChanged));
}

TEST(InotifyFileEventStreamTest, ABatchWaitsOutItsLatencyOnTheStreamsClockAndNeverComesAfterStop) {
  TemporaryDirectory root;
  ManualClock clock;
  auto stream = makeInotifyFileEventStream({root.path(), std::chrono::seconds(1), &clock});
  EventLog log;
  ASSERT_TRUE(stream->start(log.batchHandler(), log.failureHandler()));

  root.writeFile("first", "x");
  clock.waitForPendingTasks(1);  // armed once the event was read
  clock.advance(std::chrono::milliseconds(999));
  EXPECT_TRUE(log.events().empty()) << "the latency has not passed";
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(log.waitFor(root / "first", FileEventFlags::itemCreated));

  root.writeFile("second", "x");
  clock.waitForPendingTasks(1);
  stream->stop();
  EXPECT_EQ(clock.pendingTaskCount(), 0U) << "stopping cancels the armed batch";
  clock.advance(std::chrono::seconds(1));
  for (const FileEvent& event : log.events()) {
    EXPECT_NE(event.path, root / "second");
  }
}

TEST(InotifyFileEventStreamTest, GathersAPathsEventsInOneBatchIntoOneEvent) {
  TemporaryDirectory root;
  // Long enough that the few calls making the file all fall into the batch its first one arms.
  auto stream = makeInotifyFileEventStream({root.path(), std::chrono::milliseconds(500)});
  EventLog log;
  ASSERT_TRUE(stream->start(log.batchHandler(), log.failureHandler()));

  root.writeFile("made", "x");  // created, modified, closed after writing
  ASSERT_TRUE(log.waitFor(root / "made", FileEventFlags::itemCreated));
  const std::vector<FileEvent> events = log.events();
  ASSERT_EQ(std::ranges::count(events, root / "made", &FileEvent::path), 1);
  EXPECT_EQ(events.front().flags & (FileEventFlags::itemCreated | FileEventFlags::itemModified),
            FileEventFlags::itemCreated | FileEventFlags::itemModified);
}

// The probe's event comes from a read-only open of the root, once: opens are watched only for
// it, and the folder is left as it was.
TEST(InotifyFileEventStreamTest, ALivenessEventIsProvokedByReadingTheRootAndChangesNothing) {
  for (const bool asListed : {false, true}) {
    TemporaryDirectory root;
    root.writeFile("kept", "k");
    makeDirectory(root / "sub");
    auto stream = makeInotifyFileEventStream({root.path(), std::chrono::milliseconds(5), &Clock::system(), asListed});
    EventLog log;
    ASSERT_TRUE(stream->start(log.batchHandler(), log.failureHandler()));
    if (asListed) {
      stream->watchFolder(root / "sub", -1);
    }

    ASSERT_TRUE(stream->provokeLivenessEvent()) << asListed;
    const auto provoked = log.waitFor(root.path(), FileEventFlags::liveness);
    ASSERT_TRUE(provoked) << asListed;
    EXPECT_EQ(provoked->flags, FileEventFlags::liveness | FileEventFlags::itemIsDir) << "nothing else happened";

    const FileDescriptor again(::open(root.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string text;
    ASSERT_TRUE(std::ifstream(root / "kept") >> text);
    root.writeFile("sub/marker", "m");
    ASSERT_TRUE(log.waitFor(root / "sub/marker", FileEventFlags::itemCreated)) << asListed;
    EXPECT_EQ(std::ranges::count_if(log.events(),
                                    [](const FileEvent& event) { return (event.flags & FileEventFlags::liveness) != 0; }),
              1)
        << "later opens are not watched: " << asListed;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "sub"})) << asListed;

    stream->stop();
    EXPECT_FALSE(stream->provokeLivenessEvent()) << "a stopped stream provokes nothing";
  }
}

TEST(InotifyFileEventStreamTest, ARootThatIsNotAFolderFailsToStartWithAReason) {
  TemporaryDirectory root;
  const std::string file = root.writeFile("plain", "x");
  auto stream = makeInotifyFileEventStream({file, std::chrono::milliseconds(5)});
  EventLog log;
  auto result = stream->start(log.batchHandler(), log.failureHandler());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().codeText(), "root_unreadable");
  EXPECT_NE(result.error().message.find(file), std::string::npos);
  stream->stop();
}

}  // namespace
}  // namespace quorrel
