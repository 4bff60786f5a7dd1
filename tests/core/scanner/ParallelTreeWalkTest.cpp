// The parallel walk beyond what every road shares: opening from the root when it keeps no
// descriptors for later, and a tree that changes under its walkers.

#include "core/scanner/ParallelTreeWalk.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "core/scanner/FastLocalFilesystemEnumerator.h"
#include "tests/core/scanner/EnumerationWalk.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::makeDirectory;
using testing::TemporaryDirectory;
using testing::WalkLog;

constexpr std::size_t kStressWalkers = 4;

WalkLog walkInParallel(const std::string& root, const EntrySettlePolicy& policy, int sharedDescriptorLimit) {
  FastLocalFilesystemEnumerator enumerator(
      ParallelTreeWalk::open(root, policy, kStressWalkers, sharedDescriptorLimit));
  return testing::walk(enumerator, policy, FilesystemPathNamespace::forRoot(root));
}

// Fan-out and depth, so that walkers meet each other's subtrees.
void makeBushyTree(const TemporaryDirectory& root, int fanOut, int depth, const std::string& below = "") {
  if (depth == 0) {
    return;
  }
  for (int index = 0; index < fanOut; ++index) {
    const std::string directory = below + "d" + std::to_string(index);
    makeDirectory(root / directory);
    root.writeFile(directory + "/f");
    root.writeFile(directory + "/g", "g");
    makeBushyTree(root, fanOut, depth - 1, directory + "/");
  }
}

TEST(ParallelTreeWalkTest, OpensFromTheRootWhatItKeptNoDescriptorFor) {
  TemporaryDirectory root;
  makeBushyTree(root, 3, 4);
  const EntrySettlePolicy policy = testing::scannerLikePolicy(testing::deviceOf(root.path()));
  const WalkLog fromParents = walkInParallel(root.path(), policy, ParallelTreeWalk::defaultSharedDescriptorLimit);
  const WalkLog fromRoot = walkInParallel(root.path(), policy, 0);
  EXPECT_EQ(fromRoot, testing::walkOrdered(root.path(), policy));
  EXPECT_EQ(fromRoot, fromParents);
  EXPECT_EQ(fromRoot.completions.size(), 3U + 9U + 27U + 81U);
  testing::expectSubtreeOrder(fromRoot);
}

// Folders renamed, removed, made and swapped for links while the walkers read them: every walk
// ends once with `finished`, completes nothing twice and keeps the order the consumer relies on.
TEST(ParallelTreeWalkTest, ATreeChangingUnderItsWalkersStillEndsInOrder) {
  TemporaryDirectory root;
  makeBushyTree(root, 4, 3);
  const EntrySettlePolicy policy = testing::scannerLikePolicy(testing::deviceOf(root.path()));

  std::atomic<bool> done{false};
  std::thread mutator([&] {
    for (unsigned round = 0; !done.load(); ++round) {
      const std::string top = root / ("d" + std::to_string(round % 4));
      const std::string inner = top + "/d" + std::to_string(round % 3);
      rename(inner.c_str(), (root / "moved").c_str());
      mkdir(inner.c_str(), 0755);
      rmdir(inner.c_str());
      symlink("..", inner.c_str());
      unlink(inner.c_str());
      rename((root / "moved").c_str(), inner.c_str());
      unlink((top + "/f").c_str());
      close(creat((top + "/f").c_str(), 0644));
    }
  });
  for (int pass = 0; pass < 20; ++pass) {
    const WalkLog log = walkInParallel(root.path(), policy, pass % 2 == 0 ? 256 : 0);
    EXPECT_EQ(log.terminalStepIndex, 6U) << "pass " << pass;
    testing::expectSubtreeOrder(log);
  }
  done = true;
  mutator.join();
}

}  // namespace
}  // namespace quorrel
