#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/scanner/EntrySettlePolicy.h"
#include "core/scanner/LocalTreeWalk.h"
#include "core/scanner/WalkPage.h"
#include "core/scanner/WalkProgress.h"

namespace quorrel {

// Walks a directory tree relative to open directory descriptors: each lstat and each open names
// one component inside an open directory, so the kernel never walks a full path again.
//
// It visits like a physical fts walk that keeps the working directory: a directory's children in
// the order the kernel lists them; each item handed out as an entry and settled at once by the
// caller's policy, before the walk reads on; a walked directory completed after its whole subtree
// with its represented-node count (itself plus every tracked item below it), which then goes to
// its parent; the root never handed out nor completed. Symbolic links are never followed, a
// directory on another device than the root's is never entered (whatever the policy says), and a
// directory met again below itself (a bind mount) is reported as a cycle instead of walked. An
// item whose lstat fails is an entry with the errno; a directory that cannot be entered is
// reported and completed unwalked; a root that cannot be read is reported.
//
// Descriptors stay bounded however deep the tree: only the innermost `maximumOpenDirectories`
// levels stay open, and a closed level is opened again through ".." of the level below it. Every
// directory opened is checked against the device and inode its listing gave, so one replaced by a
// link or another directory meanwhile is reported as unreadable, never walked.
//
// Not thread-safe: one thread walks, page by page.
class DescriptorTreeWalk final : public LocalTreeWalk {
 public:
  static constexpr std::size_t maximumOpenDirectories = 32;

  // Looks at the root (lstat, then open when it is a directory) on the calling thread; what it
  // finds there (missing, unreadable, not a directory) comes out of the walk. Nothing for a path
  // no call can take: empty, or holding a NUL byte.
  static std::unique_ptr<DescriptorTreeWalk> open(std::string rootPath, EntrySettlePolicy settlePolicy);

  ~DescriptorTreeWalk() override;
  DescriptorTreeWalk(const DescriptorTreeWalk&) = delete;
  DescriptorTreeWalk& operator=(const DescriptorTreeWalk&) = delete;

  const std::string& rootPath() const override { return rootPath_; }
  std::size_t mostWalkers() const override { return 1; }
  void run(WalkHandover& handover) override;
  // The walk stops at its next item once its progress is abandoned: nothing to wake.
  void abandon() override {}

  // Clears `page` and adds steps until it has no room for another item, the walk ends (the last
  // step is then `finished`) or `progress` was abandoned. Not called again once the walk ended.
  void fill(WalkPage& page, WalkProgress& progress);

 private:
  // A directory being walked.
  struct Frame {
    int descriptor = -1;  // -1 while closed to bound descriptor use
    // Its children's paths are the first `pathLength` bytes of path_, "/" and their names.
    std::size_t pathLength = 0;
    std::string names;  // every child, as readDirectoryNames gives them
    std::size_t nextName = 0;
    std::int64_t representedNodeCount = 1;
    struct stat statBuffer {};
  };
  enum class Phase { atRoot, walking, finished };

  DescriptorTreeWalk(std::string rootPath, EntrySettlePolicy settlePolicy);

  void lookAtRoot();
  void closeDescriptors();
  void visitRoot(WalkPage& page, WalkProgress& progress);
  void visitNextChild(WalkPage& page, WalkProgress& progress);
  void enter(WalkPage& page, WalkProgress& progress, const char* name, const struct stat& statBuffer);
  void leaveDirectory(WalkPage& page);
  void finish(WalkPage& page);

  // Counts and completions of items that are not walked; path_ is the item's path.
  void settleLeaf(WalkPage& page, const EntrySettlement& settlement);
  void completeUnwalked(WalkPage& page, const struct stat& statBuffer);
  void creditInnermost(std::int64_t count);

  Frame& push(int descriptor, const struct stat& statBuffer, std::size_t pathLength);
  // Reads every name of the innermost directory; the errno of a failed read, else 0.
  int readNames(WalkProgress& progress);
  bool isBeingWalked(const struct stat& statBuffer) const;
  // Opens frames_[index] again while leaving frames_[index + 1]; the errno when it is gone.
  int reopen(std::size_t index);
  std::expected<int, int> openAlongPath(std::size_t index) const;
  std::string_view directoryPath(std::size_t index) const;

  const std::string rootPath_;
  const EntrySettlePolicy settlePolicy_;
  Phase phase_ = Phase::atRoot;
  struct stat rootStat_ {};
  int rootError_ = 0;
  int rootDescriptor_ = -1;  // until the walk takes it

  std::string path_;  // of the item being visited; every walked directory's path is a prefix
  std::vector<Frame> frames_;  // the first depth_ are being walked; the rest keep their buffers
  std::size_t depth_ = 0;
  std::size_t lowestOpen_ = 0;  // frames below this index have their descriptors closed
  std::unique_ptr<char[]> readBuffer_;
};

}  // namespace quorrel
