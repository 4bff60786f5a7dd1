/*
 * Cuts a subtree walk into shares by recursion, then lets workers take them. A start that is too
 * small or refused becomes one whole share; otherwise enter() records the folder, gathers its
 * small children into runs and calls itself for the large ones, all appending to one result.
 * forThreads() derives the share size from the file and core counts and goes through of().
 * walkShares() hands out share indices from one atomic counter.
 */
#include "core/analysis/IndexSubtreeSplit.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/UsableCoreCount.h"

namespace quorrel {
namespace {

// A split's folders, entered from the start down while they hold more than a share.
class IndexSubtreeSplitter {
 public:
  // A share size of at least 1 keeps the thresholds meaningful for zero or negative input. The
  // callback is held by reference, so it must outlive the splitter.
  IndexSubtreeSplitter(std::int64_t shareFiles, const IndexSubtreeSplit::EntersFolder& entersFolder)
      : shareFiles_(std::max<std::int64_t>(shareFiles, 1)), entersFolder_(entersFolder) {}

  IndexSubtreeSplit split(IndexNodeView start, std::string_view startPath) {
    if (!entersWhole(start, startPath)) {
      result_.shares.push_back({start, {}, std::string(startPath), true, IndexSubtreeSplit::kNoFolder});
      return std::move(result_);
    }
    enter(start, std::string(startPath), IndexSubtreeSplit::kNoFolder);
    return std::move(result_);
  }

 private:
  // Whether `node` is a folder to enter that holds more than a share.
  bool entersWhole(IndexNodeView node, std::string_view path) const {
    // The size is tested first, so the callback is asked only about folders larger than a share.
    return node.kind() == NodeKind::directory && node.fileCount() > shareFiles_ &&
           (!entersFolder_ || entersFolder_(node, path));
  }

  // Shares out the children of an entered folder: runs of small ones together, large ones entered.
  void enter(IndexNodeView folder, const std::string& path, std::size_t parent) {
    // The place is kept as an index because the recursion below grows `entered`, which may move
    // its elements.
    const std::size_t self = result_.entered.size();
    result_.entered.push_back({folder, path, parent});
    ++result_.walkedNodes;
    const IndexNodeChildren& children = folder.children();
    std::size_t runStart = 0;
    std::int64_t runFiles = 0;
    const auto endRun = [&](std::size_t end) {
      // Two entered folders side by side leave an empty run between them, which makes no share.
      if (end > runStart) {
        const auto first = children.begin() + static_cast<std::ptrdiff_t>(runStart);
        result_.shares.push_back({folder, {first, first + static_cast<std::ptrdiff_t>(end - runStart)}, path, false, self});
      }
      runStart = end;
      runFiles = 0;
    };
    for (std::size_t index = 0; index < children.size(); ++index) {
      const IndexNodeView child = children[index];
      // Kind and size are tested before the path is built, so small children cost no string.
      if (child.kind() == NodeKind::directory && child.fileCount() > shareFiles_) {
        std::string childPath = path.ends_with('/') ? path : path + '/';
        childPath += child.name();
        if (entersWhole(child, childPath)) {
          // The run so far is closed before the child is entered, which keeps the shares in walk
          // order; the next run starts after the child, as its subtree is shared out separately.
          endRun(index);
          enter(child, childPath, self);
          runStart = index + 1;
          continue;
        }
      }
      // A child without files still counts as 1, so that a long row of empty folders is also cut.
      // With a share of 100, children of 60, 50 and 30 files give one run of 110 and a last one of
      // 30.
      runFiles += std::max<std::int64_t>(child.fileCount(), 1);
      if (runFiles >= shareFiles_) {
        endRun(index + 1);
      }
    }
    endRun(children.size());
  }

  std::int64_t shareFiles_;
  const IndexSubtreeSplit::EntersFolder& entersFolder_;
  IndexSubtreeSplit result_;
};

}  // namespace

IndexSubtreeSplit IndexSubtreeSplit::of(IndexNodeView start, std::string_view startPath, std::int64_t shareFiles,
                                        const EntersFolder& entersFolder) {
  return IndexSubtreeSplitter(shareFiles, entersFolder).split(start, startPath);
}

IndexSubtreeSplit IndexSubtreeSplit::forThreads(IndexNodeView start, std::string_view startPath,
                                                const EntersFolder& entersFolder) {
  constexpr std::int64_t kSharesPerCore = 4;
  constexpr std::int64_t kSmallestShareFiles = 16'384;
  const auto cores = static_cast<std::int64_t>(usableCoreCount());
  // With 8 cores, 3,200,000 files give shares of 100,000, while 320,000 files would give 10,000
  // and are raised to 16,384.
  return of(start, startPath, std::max(start.fileCount() / (cores * kSharesPerCore), kSmallestShareFiles),
            entersFolder);
}

std::size_t IndexSubtreeSplit::workerCount() const {
  return std::min(shares.size(), usableCoreCount());
}

void IndexSubtreeSplit::walkShares(const std::function<void(std::size_t share, std::size_t worker)>& takeShare) const {
  std::atomic<std::size_t> nextShare = 0;
  ComputeExecutor::shared().parallelFor(workerCount(), [&](std::size_t worker) {
    // The atomic increment gives each index to one worker only, and a worker held up by a large
    // share leaves the rest to the others.
    for (std::size_t index = nextShare++; index < shares.size(); index = nextShare++) {
      takeShare(index, worker);
    }
  });
}

}  // namespace quorrel
