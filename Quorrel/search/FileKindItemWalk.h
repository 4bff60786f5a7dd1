#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/layout/FileKindCategory.h"
#include "core/analysis/IndexSubtreeSplit.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Walks the subtree of `start` and stops at every item a file kind counts: files, symbolic links,
// and application bundles as a whole (nothing inside them is walked); other folders are entered,
// never stopped at. Categories are decided from names where names suffice, and a path is built
// only for an item whose category needs it or whose caller asks for it, from the paths of its
// folders, each built once. The tree must outlive the walk.
class FileKindItemWalk {
 public:
  // A walk split by subtree (IndexSubtreeSplit), whose shares are walkable on their own and at the
  // same time as the others. Application bundles are never entered: a bundle is one item.
  using Share = IndexSubtreeSplit::Share;
  using Split = IndexSubtreeSplit;

  // Splits the walk of `start` into shares holding about `shareFiles` files or fewer. The shares'
  // walks together take every item the whole walk takes, decided alike, and every node once.
  static Split split(IndexNodeView start, std::string_view startPath, std::int64_t shareFiles);
  // The split the app's walks run on the compute executor (IndexSubtreeSplit::forThreads).
  static Split splitForThreads(IndexNodeView start, std::string_view startPath);
  // Walks every share of `split` on the compute executor's threads (IndexSubtreeSplit::walkShares).
  static void walkShares(const Split& split, const std::function<void(const Share&, std::size_t worker)>& takeShare);

  // `isCancelled` (may be empty: never) is asked before the walk and at every
  // `cancellationCheckInterval`-th walked node (values below 1 count as 1).
  FileKindItemWalk(IndexNodeView start, std::string_view startPath, std::int64_t cancellationCheckInterval,
                   std::function<bool()> isCancelled);
  // The walk of one share of a split.
  FileKindItemWalk(const Share& share, std::int64_t cancellationCheckInterval, std::function<bool()> isCancelled);
  FileKindItemWalk(const FileKindItemWalk&) = delete;
  FileKindItemWalk& operator=(const FileKindItemWalk&) = delete;

  // The next item, or nothing once the walk is over or was cancelled.
  std::optional<IndexNodeView> next();
  FileKindCategory category() const noexcept { return category_; }
  // The current item's path (the start's is `startPath`); valid until the next call of next.
  std::string_view path();

  bool cancelled() const noexcept { return cancelled_; }
  // Every node taken so far, folders included.
  std::int64_t walkedNodes() const noexcept { return walked_; }

 private:
  // A folder being walked and its children still to take.
  struct Level {
    IndexNodeView folder;
    IndexNodeChildren::Iterator next;
    IndexNodeChildren::Iterator end;
    bool mayNameToolStorage;  // whether its path may name a tool's storage
  };

  bool take(IndexNodeView node, bool mayNameToolStorage);
  void enter(IndexNodeView folder, std::ranges::subrange<IndexNodeChildren::Iterator> children, bool mayNameToolStorage);
  void buildFolderPaths();

  IndexNodeView start_;
  std::string startPath_;
  std::int64_t interval_;
  std::function<bool()> isCancelled_;
  std::vector<Level> levels_;
  // path_ starts with the paths of the outermost levels' folders, each extending the one before:
  // the i-th ends at folderPathLengths_[i]. Deeper folders' paths are added when asked for.
  std::string path_;
  std::vector<std::size_t> folderPathLengths_;
  std::optional<IndexNodeView> current_;
  FileKindCategory category_ = FileKindCategory::other;
  std::int64_t walked_ = 0;
  bool startTaken_ = false;
  bool cancelled_ = false;
};

}  // namespace quorrel
