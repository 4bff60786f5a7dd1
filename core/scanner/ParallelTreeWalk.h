#pragma once

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/scanner/EntrySettlePolicy.h"
#include "core/scanner/LocalTreeWalk.h"

namespace quorrel {

// Walks a directory tree on several threads at once, with the same steps as DescriptorTreeWalk
// (the same entries, issues and completions with the same counts; siblings' subtrees interleave).
//
// Walkers take directories from a shared stack, most recent first, so that the directories
// waiting to be walked stay few. A walker lists a directory with getdents64 and lstats each item
// relative to the open directory, settles it by the caller's policy on its own thread (the policy
// must be safe to call from several threads at once), and puts the steps in its own page.
// The order the caller relies on holds across threads by two rules:
// - A subdirectory goes on the stack only once the page with its entry was sent, so nothing below
//   a directory can reach the queue before its entry.
// - A directory counts its unfinished parts (its own listing, and each subdirectory on the stack
//   or being walked). A part is finished only once the page holding its last step was sent; the
//   walker that finishes the last part puts the completion in its next page, and that page's
//   sending finishes a part of the parent. So a completion comes after everything below it.
// The root is never completed: finishing its last part ends the walk with `finished`.
//
// While few descriptors are open, the walker that lists a directory opens each subdirectory as it
// meets it and takes its status from that descriptor, so what it describes is what gets walked.
// Otherwise a subdirectory is opened later, relative to its parent's descriptor (shared while
// few are open) or component by component from the root, and that open is checked against the
// device and inode the listing gave, as in DescriptorTreeWalk. The walk never enters another
// device than the root's, and reports a directory met again below itself as a cycle.
class ParallelTreeWalk final : public LocalTreeWalk {
 public:
  // Descriptors kept open for subdirectories still to be walked; beyond them, subdirectories are
  // opened when walked, from the root, one lookup per component. Walkers leave many
  // subdirectories waiting, so the walk takes a quarter of the process's open-file limit, between
  // 256 and 4096.
  static int sharedDescriptorLimitFor(std::uint64_t openFileLimit);
  static int defaultSharedDescriptorLimit();
  // Grows the process's descriptor table to what a walk may hold open, so that no walk waits for
  // it to grow (see reserveDescriptorTable): for main, before the process starts a thread.
  static void reserveDescriptorsForWalks();

  // Looks at the root (lstat, then open when it is a directory) on the calling thread; what it
  // finds there comes out of the walk. Nothing for a path no call can take: empty, or holding a
  // NUL byte. `walkers` is at least 1.
  static std::unique_ptr<ParallelTreeWalk> open(std::string rootPath, EntrySettlePolicy settlePolicy,
                                                std::size_t walkers,
                                                int sharedDescriptorLimit = defaultSharedDescriptorLimit());

  ~ParallelTreeWalk() override;
  ParallelTreeWalk(const ParallelTreeWalk&) = delete;
  ParallelTreeWalk& operator=(const ParallelTreeWalk&) = delete;

  const std::string& rootPath() const override { return rootPath_; }
  std::size_t mostWalkers() const override { return walkers_; }
  void run(WalkHandover& handover) override;
  void abandon() override;

 private:
  struct Directory;
  class SpareBlocks;
  class Walker;

  ParallelTreeWalk(std::string rootPath, EntrySettlePolicy settlePolicy, std::size_t walkers,
                   int sharedDescriptorLimit);
  void lookAtRoot();

  // The shared stack of directories to walk. take() waits until there is one, and gives nothing
  // once the stack is closed (the walk ended or was abandoned).
  void push(std::vector<Directory*>& directories);
  Directory* take();
  Directory* tryTake();
  bool hasIdleWalkers() const { return idleWalkers_.load(std::memory_order_relaxed) > 0; }
  // Whether fewer descriptors are open than the walk may keep for subdirectories still to walk.
  bool mayKeepDescriptors() const {
    return openDescriptors_.load(std::memory_order_relaxed) < sharedDescriptorLimit_;
  }
  void close();
  // The walker's index, counting from 0 in the order they started.
  std::size_t walkerStarted();
  void walkerEnded();

  // A directory's descriptor, counted among those the walk holds open.
  void adoptDescriptor(Directory& directory, int descriptor);
  void closeDescriptor(Directory& directory);
  // Gives back one use of a directory's descriptor; the last closes it, but for the root's, which
  // stays open until the root is freed, to open from it what has no descriptor of its parent.
  void releaseDescriptor(Directory& directory);
  // Closes what a directory whose parts are all finished still holds open.
  void letGo(Directory& directory);
  // Frees a directory whose parts are all finished, closing what it still holds open.
  void free(Directory* directory);
  // Finishes a part of `directory` without reporting it, as an abandoned walk does: frees it when
  // that was its last part, then finishes that part of its parent, and so on up.
  void dropPart(Directory* directory);
  void dropWaiting(std::vector<Directory*> waiting);

  const std::string rootPath_;
  const EntrySettlePolicy settlePolicy_;
  const std::size_t walkers_;
  const int sharedDescriptorLimit_;
  struct stat rootStat_ {};
  int rootError_ = 0;
  std::atomic<int> openDescriptors_{0};
  std::atomic<bool> loneRootPending_{false};  // a root that is no walkable directory, not yet reported

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_. Directories waiting to be walked; what an abandoned walk leaves here is
  // dropped by the last walker to end, or by the abandon when none runs.
  std::vector<Directory*> stack_;
  bool closed_ = false;
  std::size_t runningWalkers_ = 0;
  std::size_t startedWalkers_ = 0;
  std::atomic<std::size_t> idleWalkers_{0};
};

}  // namespace quorrel
