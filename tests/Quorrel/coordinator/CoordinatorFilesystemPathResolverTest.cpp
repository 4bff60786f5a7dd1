/*
 * Checks how a path text becomes a classification. The classification tests call classifyPath
 * directly, against a small temporary tree and against `/` and `/proc`, while the last test goes
 * through resolve, with a ManualClock and a caller queue, so that the deadline passes only when
 * the test advances the clock. Answers are mostly compared as whole Resolution values, so the path
 * text they carry matters as much as their kind. `/proc` must be mounted for these tests to pass.
 */
#include "Quorrel/coordinator/CoordinatorFilesystemPathResolver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "platform/fs/RealPath.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using Resolution = CoordinatorFilesystemPathResolution;
using testing::TemporaryDirectory;

// Never asks the classification to stop, so the answer depends on the file system alone.
struct AlwaysActive final : ScanIOControl {
  void sendHeartbeat() const override {}
  bool active() const override { return true; }
};

Resolution classify(const std::string& path) {
  return CoordinatorFilesystemPathResolver::classifyPath(path, AlwaysActive());
}

// Points into `resolution`, so the caller must keep that object in a named variable while it uses
// the pointer. Null means any other kind of answer.
const VolumeInfo* directoryOf(const Resolution& resolution) {
  const auto* directory = std::get_if<Resolution::Directory>(&resolution.value);
  return directory ? &directory->volume : nullptr;
}

// photos/ (a folder), notes.txt (a file), link -> photos, dangling -> nowhere
class PathResolverTreeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = *resolveRealPath(tree_.path());  // the temporary folder may lie behind a link itself
    testing::makeDirectory(root_ + "/photos");
    tree_.writeFile("notes.txt", "x");
    // Both targets are relative and so are looked up in the folder that holds the link: `link`
    // reaches root_/photos, while `dangling` names a sibling that is never created.
    ASSERT_EQ(symlink("photos", (root_ + "/link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (root_ + "/dangling").c_str()), 0);
  }

  TemporaryDirectory tree_;
  std::string root_;
};

TEST_F(PathResolverTreeTest, ClassifiesFoldersFilesLinksAndMissingPaths) {
  const Resolution folder = classify(root_ + "/photos/");
  const VolumeInfo* volume = directoryOf(folder);
  ASSERT_NE(volume, nullptr);
  EXPECT_EQ(volume->rootURL, root_ + "/photos");
  EXPECT_EQ(volume->rootKind, ScanRootKind::directory);
  EXPECT_EQ(volume->name, "photos");
  EXPECT_TRUE(volume->isBrowsable);
  ASSERT_TRUE(volume->backingVolumeURL);
  // The mount point depends on the machine, so only a textual prefix is required: for a root below
  // /tmp, both `/` and `/tmp` would pass.
  EXPECT_TRUE(root_.starts_with(*volume->backingVolumeURL)) << *volume->backingVolumeURL;
  EXPECT_FALSE(volume->fileSystemType.empty());

  const Resolution throughLink = classify(root_ + "/link");
  ASSERT_NE(directoryOf(throughLink), nullptr);
  EXPECT_EQ(directoryOf(throughLink)->rootURL, root_ + "/photos");
  EXPECT_EQ(throughLink, folder) << "one directory, whichever text names it";

  // One component of 5000 characters exceeds the Linux limits for a name and for a whole path, so
  // the lookup fails for its length rather than for absence. It must still count as missing.
  const std::string longPath = root_ + "/" + std::string(5000, 'a');
  // A file is answered under its resolved path, so the detour through `photos/..` disappears. A
  // missing path keeps the requested text less its trailing slashes, and a dangling link is
  // reported under its own name, not its target's.
  const struct {
    std::string path;
    Resolution expected;
  } cases[] = {
      {root_ + "/notes.txt", Resolution{Resolution::File{root_ + "/notes.txt"}}},
      {root_ + "/./photos/../notes.txt", Resolution{Resolution::File{root_ + "/notes.txt"}}},
      {root_ + "/absent//", Resolution{Resolution::Missing{root_ + "/absent"}}},
      {root_ + "/dangling", Resolution{Resolution::Missing{root_ + "/dangling"}}},
      {longPath + "/", Resolution{Resolution::Missing{longPath}}},
  };
  for (const auto& testCase : cases) {
    // Cuts the label to 200 characters so that a failure on the long path stays readable.
    EXPECT_EQ(classify(testCase.path), testCase.expected) << testCase.path.substr(0, 200);
  }
}

TEST(PathResolverTest, AVolumesMountPointIsAVolumeNamedByItsLastComponent) {
  const VolumeInfo* root = nullptr;
  const Resolution slash = classify("/");
  root = directoryOf(slash);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->rootURL, "/");
  EXPECT_EQ(root->rootKind, ScanRootKind::volume);
  EXPECT_EQ(root->name, "/");
  EXPECT_EQ(root->backingVolumeURL, "/");

  // On Linux `/proc` is a mount of its own, which gives a second volume besides `/` without
  // mounting anything.
  const Resolution proc = classify("/proc/");
  const VolumeInfo* procVolume = directoryOf(proc);
  ASSERT_NE(procVolume, nullptr);
  EXPECT_EQ(procVolume->rootKind, ScanRootKind::volume);
  EXPECT_EQ(procVolume->name, "proc");
  EXPECT_EQ(procVolume->backingVolumeURL, "/proc");
  EXPECT_EQ(procVolume->fileSystemType, "proc");
  EXPECT_TRUE(procVolume->isBrowsable) << "a named path is always offered";
}

TEST(PathResolverTest, AnInactiveControlStopsTheClassificationAsUnavailable) {
  // Inactive from the first question on, so even an existing folder such as /tmp is not
  // classified; the answer still carries the trimmed path.
  struct Inactive final : ScanIOControl {
    void sendHeartbeat() const override {}
    bool active() const override { return false; }
  };
  EXPECT_EQ(CoordinatorFilesystemPathResolver::classifyPath("/tmp/", Inactive()),
            Resolution{Resolution::Unavailable{"/tmp"}});
}

// `/proc/./` exists and is resolved, while `/no/such/volume//` cannot be, so it only loses its
// trailing slashes.
TEST(PathResolverTest, NormalizesAVolumeURLToItsRealPathElseTrimsIt) {
  EXPECT_EQ(CoordinatorFilesystemPathResolver::normalizedVolumeURL("/"), "/");
  EXPECT_EQ(CoordinatorFilesystemPathResolver::normalizedVolumeURL("/proc/./"), "/proc");
  EXPECT_EQ(CoordinatorFilesystemPathResolver::normalizedVolumeURL("/no/such/volume//"), "/no/such/volume");
}

// The worker's answer comes back on the caller's queue; a worker that hangs gives "unavailable"
// with the requested path once the deadline passes, and the late answer goes nowhere.
TEST(PathResolverTest, ResolvesOffTheCallersQueueAndAnswersUnavailableWhenTheWorkerHangs) {
  ManualClock clock;
  MainQueue caller;
  // Shared with the worker, which may still be returning from its wait when the test ends.
  const auto started = std::make_shared<std::latch>(1);
  const auto release = std::make_shared<std::latch>(1);
  const CoordinatorFilesystemPathResolver resolver(
      [started, release](const std::string& path, const ScanIOControl&) {
        if (path == "/hung/") {
          started->count_down();
          release->wait();
        }
        // Echoes the path exactly as the worker received it, which lets the assertions below tell
        // trimmed text from untrimmed.
        return Resolution{Resolution::File{path}};
      },
      clock);

  std::optional<Resolution> quick;
  resolver.resolve("/quick", {}, caller, [&](Resolution answer) { quick = std::move(answer); });
  ASSERT_TRUE(caller.drainUntil([&] { return quick.has_value(); }, 10s));
  EXPECT_EQ(quick, Resolution{Resolution::File{"/quick"}}) << "the worker sees the path untrimmed";

  std::optional<Resolution> hung;
  resolver.resolve("/hung/", {}, caller, [&](Resolution answer) { hung = std::move(answer); });
  // Makes sure the worker is already blocked before the clock moves, so the deadline is tested
  // against running work.
  started->wait();
  // 3999 ms and then 1 ms more place the deadline at exactly 4 seconds. Each step is followed by a
  // drain because the answer is delivered on `caller`.
  clock.advance(3999ms);
  caller.drain();
  EXPECT_FALSE(hung) << "still within the deadline";
  clock.advance(1ms);
  caller.drain();
  EXPECT_EQ(hung, Resolution{Resolution::Unavailable{"/hung"}});

  std::stop_source stop;
  std::optional<Resolution> cancelled;
  // The `/hung/` worker is still blocked here, so this request has to be answered without waiting
  // for it.
  resolver.resolve("/quick/", stop.get_token(), caller, [&](Resolution answer) { cancelled = std::move(answer); });
  stop.request_stop();
  ASSERT_TRUE(caller.drainUntil([&] { return cancelled.has_value(); }, 10s));
  EXPECT_TRUE(*cancelled == Resolution{Resolution::Unavailable{"/quick"}} ||
              *cancelled == Resolution{Resolution::File{"/quick/"}})
      << "a stop answers at once unless the worker was quicker";

  // Nothing else counts this latch down, so without this line the blocked worker would wait for
  // good.
  release->count_down();
}

}  // namespace
}  // namespace quorrel
