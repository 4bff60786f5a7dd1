#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/scanner/EntrySettlePolicy.h"
#include "core/scanner/FolderListingHook.h"
#include "core/scanner/WalkHandover.h"

namespace quorrel {

// A walk of a local tree that fills pages of steps on threads of its own, for the fast
// enumerator to hand out: a directory's entry before anything below it, its completion after
// everything below it, `finished` last and once.
class LocalTreeWalk {
 public:
  virtual ~LocalTreeWalk() = default;

  virtual const std::string& rootPath() const = 0;
  // How many threads the walk can keep busy; it runs on at least one.
  virtual std::size_t mostWalkers() const = 0;
  // On each walker's thread, side by side: sends pages to `handover` until the walk ends (the
  // last page then ends in `finished`) or the handover is abandoned.
  virtual void run(WalkHandover& handover) = 0;
  // From any thread, after the handover was abandoned: wakes walkers that wait for work.
  virtual void abandon() = 0;

  // Before run(): `hook` is told of each folder below the root before it is listed, on the
  // walker's thread, several at once.
  void tellBeforeListing(FolderListingHook hook) { beforeListing_ = std::move(hook); }

 protected:
  void folderWillBeListed(std::string_view path, int descriptor) const {
    if (beforeListing_) {
      beforeListing_(path, descriptor);
    }
  }

 private:
  FolderListingHook beforeListing_;
};

// Opens the walk of `rootPath` for `walkers` threads: one walks without a shared queue
// (DescriptorTreeWalk), more share one (ParallelTreeWalk). Blocks in the file system: call it
// inside a broker call. Nothing for a path no call can take (empty, or holding a NUL byte).
std::shared_ptr<LocalTreeWalk> openLocalTreeWalk(std::string rootPath, EntrySettlePolicy settlePolicy,
                                                 std::size_t walkers);

}  // namespace quorrel
