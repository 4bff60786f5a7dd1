#include "Quorrel/search/FileKindItemWalk.h"

#include <algorithm>
#include <utility>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/LocalModelArtifactClassifier.h"

namespace quorrel {
namespace {

// A walk waits mostly on the first read of each node's storage, scattered through memory: the
// storages of the next children of a folder are asked for while the ones before are classified.
constexpr std::ptrdiff_t kPrefetchDistance = 8;

// The storage's first two cache lines: the name ends a storage and often runs into the second.
void prefetchStorage(IndexNodeView node) {
  const auto* storage = reinterpret_cast<const char*>(&node.storage());
  __builtin_prefetch(storage);
  __builtin_prefetch(storage + 64);
}

}  // namespace

FileKindItemWalk::FileKindItemWalk(IndexNodeView start, std::string_view startPath,
                                   std::int64_t cancellationCheckInterval, std::function<bool()> isCancelled)
    : start_(start),
      startPath_(startPath),
      interval_(std::max<std::int64_t>(cancellationCheckInterval, 1)),
      isCancelled_(std::move(isCancelled)) {
  cancelled_ = isCancelled_ && isCancelled_();
}

FileKindItemWalk::FileKindItemWalk(const Share& share, std::int64_t cancellationCheckInterval,
                                   std::function<bool()> isCancelled)
    : FileKindItemWalk(share.folder, share.folderPath, cancellationCheckInterval, std::move(isCancelled)) {
  if (!share.whole) {
    startTaken_ = true;
    // No word of a tool's storage holds a "/", so the folder's whole path tells what its names do.
    enter(share.folder, share.children, LocalModelArtifactClassifier::pieceMayNameToolStorage(share.folderPath));
  }
}

namespace {

// Whether a split may enter `folder`: an application bundle is one item, never entered.
bool entersUnlessApp(IndexNodeView folder, std::string_view path) {
  const bool mayNameToolStorage = LocalModelArtifactClassifier::pieceMayNameToolStorage(path);
  const auto decided = FileKindPalette::categoryWithoutPath(folder.name(), folder.kind(), mayNameToolStorage);
  return (decided ? *decided : FileKindPalette::category(folder.name(), folder.kind(), path, mayNameToolStorage)) !=
         FileKindCategory::app;
}

}  // namespace

FileKindItemWalk::Split FileKindItemWalk::split(IndexNodeView start, std::string_view startPath,
                                                std::int64_t shareFiles) {
  return IndexSubtreeSplit::of(start, startPath, shareFiles, entersUnlessApp);
}

FileKindItemWalk::Split FileKindItemWalk::splitForThreads(IndexNodeView start, std::string_view startPath) {
  return IndexSubtreeSplit::forThreads(start, startPath, entersUnlessApp);
}

void FileKindItemWalk::walkShares(const Split& split,
                                  const std::function<void(const Share&, std::size_t worker)>& takeShare) {
  split.walkShares([&](std::size_t share, std::size_t worker) { takeShare(split.shares[share], worker); });
}

std::optional<IndexNodeView> FileKindItemWalk::next() {
  if (cancelled_) {
    return std::nullopt;
  }
  if (!startTaken_) {
    startTaken_ = true;
    // A tool's storage can only be named below a path that already names one or by a name along
    // it, so the path is searched for one name at a time.
    if (take(start_, LocalModelArtifactClassifier::pieceMayNameToolStorage(startPath_))) {
      return current_;
    }
  }
  while (!cancelled_ && !levels_.empty()) {
    Level& level = levels_.back();
    if (level.next == level.end) {
      levels_.pop_back();
      folderPathLengths_.resize(std::min(folderPathLengths_.size(), levels_.size()));
      continue;
    }
    const IndexNodeView child = *level.next++;
    if (level.end - level.next >= kPrefetchDistance) {
      prefetchStorage(level.next[kPrefetchDistance - 1]);
    }
    const bool mayNameToolStorage =
        level.mayNameToolStorage || LocalModelArtifactClassifier::pieceMayNameToolStorage(child.name());
    if (take(child, mayNameToolStorage)) {
      return current_;
    }
  }
  return std::nullopt;
}

// Decides the node's category; true for an item, and a folder becomes the next level.
bool FileKindItemWalk::take(IndexNodeView node, bool mayNameToolStorage) {
  ++walked_;
  if (isCancelled_ && walked_ % interval_ == 0 && isCancelled_()) {
    cancelled_ = true;
    return false;
  }
  current_ = node;
  const auto decided = FileKindPalette::categoryWithoutPath(node.name(), node.kind(), mayNameToolStorage);
  category_ = decided ? *decided : FileKindPalette::category(node.name(), node.kind(), path(), mayNameToolStorage);
  if (node.kind() != NodeKind::directory || category_ == FileKindCategory::app) {
    return true;
  }
  enter(node, {node.children().begin(), node.children().end()}, mayNameToolStorage);
  return false;
}

void FileKindItemWalk::enter(IndexNodeView folder, std::ranges::subrange<IndexNodeChildren::Iterator> children,
                             bool mayNameToolStorage) {
  for (std::size_t index = 0; index < std::min<std::size_t>(children.size(), kPrefetchDistance); ++index) {
    prefetchStorage(children[static_cast<std::ptrdiff_t>(index)]);
  }
  levels_.push_back({folder, children.begin(), children.end(), mayNameToolStorage});
}

std::string_view FileKindItemWalk::path() {
  if (levels_.empty()) {
    return startPath_;  // the start is the current node
  }
  buildFolderPaths();
  path_.resize(folderPathLengths_.back());
  if (!path_.ends_with('/')) {
    path_ += '/';
  }
  path_ += current_->name();
  return path_;
}

void FileKindItemWalk::buildFolderPaths() {
  if (folderPathLengths_.empty()) {
    path_ = startPath_;
    folderPathLengths_.push_back(path_.size());
  }
  while (folderPathLengths_.size() < levels_.size()) {
    path_.resize(folderPathLengths_.back());
    if (!path_.ends_with('/')) {
      path_ += '/';
    }
    path_ += levels_[folderPathLengths_.size()].folder.name();
    folderPathLengths_.push_back(path_.size());
  }
}

}  // namespace quorrel
