#include "Quorrel/search/FileKindItemWalk.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {
namespace {

// A walk waits mostly on the first read of each node's storage, scattered through memory: the
// storages of the next children of a folder are asked for while the ones before are classified.
constexpr std::ptrdiff_t kPrefetchDistance = 8;

// The storage's first two cache lines: the name ends a storage and often runs into the second.
void prefetchStorage(const IndexNode& node) {
  const auto* storage = reinterpret_cast<const char*>(&node.storage());
  __builtin_prefetch(storage);
  __builtin_prefetch(storage + 64);
}

}  // namespace

FileKindItemWalk::FileKindItemWalk(const IndexNode& start, std::string_view startPath,
                                   std::int64_t cancellationCheckInterval, std::function<bool()> isCancelled)
    : start_(start),
      startPath_(startPath),
      interval_(std::max<std::int64_t>(cancellationCheckInterval, 1)),
      isCancelled_(std::move(isCancelled)) {
  cancelled_ = isCancelled_ && isCancelled_();
}

FileKindItemWalk::FileKindItemWalk(const Share& share, std::int64_t cancellationCheckInterval,
                                   std::function<bool()> isCancelled)
    : FileKindItemWalk(*share.folder, share.folderPath, cancellationCheckInterval, std::move(isCancelled)) {
  if (!share.whole) {
    startTaken_ = true;
    enter(*share.folder, share.children, share.mayNameToolStorage);
  }
}

namespace {

// A split's folders, entered from the start down while they hold more than a share.
class FileKindWalkSplitter {
 public:
  explicit FileKindWalkSplitter(std::int64_t shareFiles) : shareFiles_(std::max<std::int64_t>(shareFiles, 1)) {}

  FileKindItemWalk::Split split(const IndexNode& start, std::string_view startPath) {
    const bool mayNameToolStorage = LocalModelArtifactClassifier::pieceMayNameToolStorage(startPath);
    if (!entersWhole(start, startPath, mayNameToolStorage)) {
      result_.shares.push_back({&start, {}, std::string(startPath), mayNameToolStorage, true});
      return std::move(result_);
    }
    enter(start, std::string(startPath), mayNameToolStorage);
    return std::move(result_);
  }

 private:
  // Whether `node` is a folder the walk enters that holds more than a share.
  bool entersWhole(const IndexNode& node, std::string_view path, bool mayNameToolStorage) const {
    if (node.kind() != NodeKind::directory || node.fileCount() <= shareFiles_) {
      return false;
    }
    const auto decided = FileKindPalette::categoryWithoutPath(node.name(), node.kind(), mayNameToolStorage);
    return (decided ? *decided : FileKindPalette::category(node.name(), node.kind(), path, mayNameToolStorage)) !=
           FileKindCategory::app;
  }

  // Shares out the children of an entered folder: runs of small ones together, large ones entered.
  void enter(const IndexNode& folder, const std::string& path, bool mayNameToolStorage) {
    ++result_.walkedNodes;
    const std::span<const IndexNode> children = folder.children().entries();
    std::size_t runStart = 0;
    std::int64_t runFiles = 0;
    const auto endRun = [&](std::size_t end) {
      if (end > runStart) {
        result_.shares.push_back(
            {&folder, children.subspan(runStart, end - runStart), path, mayNameToolStorage, false});
      }
      runStart = end;
      runFiles = 0;
    };
    for (std::size_t index = 0; index < children.size(); ++index) {
      const IndexNode& child = children[index];
      const bool childMayName =
          mayNameToolStorage || LocalModelArtifactClassifier::pieceMayNameToolStorage(child.name());
      std::string childPath = path.ends_with('/') ? path : path + '/';
      childPath += child.name();
      if (entersWhole(child, childPath, childMayName)) {
        endRun(index);
        enter(child, childPath, childMayName);
        runStart = index + 1;
        continue;
      }
      runFiles += std::max<std::int64_t>(child.fileCount(), 1);
      if (runFiles >= shareFiles_) {
        endRun(index + 1);
      }
    }
    endRun(children.size());
  }

  std::int64_t shareFiles_;
  FileKindItemWalk::Split result_;
};

}  // namespace

FileKindItemWalk::Split FileKindItemWalk::split(const IndexNode& start, std::string_view startPath,
                                                std::int64_t shareFiles) {
  return FileKindWalkSplitter(shareFiles).split(start, startPath);
}

FileKindItemWalk::Split FileKindItemWalk::splitForThreads(const IndexNode& start, std::string_view startPath) {
  constexpr std::int64_t kSharesPerCore = 4;
  constexpr std::int64_t kSmallestShareFiles = 16'384;
  const auto cores = static_cast<std::int64_t>(std::max(std::thread::hardware_concurrency(), 1U));
  return split(start, startPath, std::max(start.fileCount() / (cores * kSharesPerCore), kSmallestShareFiles));
}

std::size_t FileKindItemWalk::workerCount(const Split& split) {
  return std::min<std::size_t>(split.shares.size(), std::max(std::thread::hardware_concurrency(), 1U));
}

void FileKindItemWalk::walkShares(const Split& split,
                                  const std::function<void(const Share&, std::size_t worker)>& takeShare) {
  std::atomic<std::size_t> nextShare = 0;
  ComputeExecutor::shared().parallelFor(workerCount(split), [&](std::size_t worker) {
    for (std::size_t index = nextShare++; index < split.shares.size(); index = nextShare++) {
      takeShare(split.shares[index], worker);
    }
  });
}

const IndexNode* FileKindItemWalk::next() {
  if (cancelled_) {
    return nullptr;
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
    const IndexNode& child = *level.next++;
    if (level.end - level.next >= kPrefetchDistance) {
      prefetchStorage(level.next[kPrefetchDistance - 1]);
    }
    const bool mayNameToolStorage =
        level.mayNameToolStorage || LocalModelArtifactClassifier::pieceMayNameToolStorage(child.name());
    if (take(child, mayNameToolStorage)) {
      return current_;
    }
  }
  return nullptr;
}

// Decides the node's category; true for an item, and a folder becomes the next level.
bool FileKindItemWalk::take(const IndexNode& node, bool mayNameToolStorage) {
  ++walked_;
  if (isCancelled_ && walked_ % interval_ == 0 && isCancelled_()) {
    cancelled_ = true;
    return false;
  }
  current_ = &node;
  const auto decided = FileKindPalette::categoryWithoutPath(node.name(), node.kind(), mayNameToolStorage);
  category_ = decided ? *decided : FileKindPalette::category(node.name(), node.kind(), path(), mayNameToolStorage);
  if (node.kind() != NodeKind::directory || category_ == FileKindCategory::app) {
    return true;
  }
  enter(node, node.children().entries(), mayNameToolStorage);
  return false;
}

void FileKindItemWalk::enter(const IndexNode& folder, std::span<const IndexNode> children, bool mayNameToolStorage) {
  for (std::size_t index = 0; index < std::min<std::size_t>(children.size(), kPrefetchDistance); ++index) {
    prefetchStorage(children[index]);
  }
  levels_.push_back({&folder, children.data(), children.data() + children.size(), mayNameToolStorage});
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
    path_ += levels_[folderPathLengths_.size()].folder->name();
    folderPathLengths_.push_back(path_.size());
  }
}

}  // namespace quorrel
