#include "Quorrel/layout/TreemapLayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/LayoutTree.h"
#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "core/index/tree/Instrumentation.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/memory/HugePages.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

namespace {

using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;
using Container = TreemapLayoutSnapshot::LaidOutContainer;
using Mark = TreemapLayoutSnapshot::AIModelTileMark;
using Provider = LocalModelArtifactProvider;

// A folder below the root with more children than this, each under 64 square points, is one tile.
constexpr std::size_t kCrowdedChildCount = 2000;
constexpr double kSmallestChildArea = 64;
constexpr std::size_t kAIModelWalkLimit = 4096;
constexpr std::size_t kWalkPollStride = 256;

// The parent name the model-file tests look at: only a "blobs" folder's changes their answer, so
// other names are not passed on, and each folder's name is tested once rather than once for each
// of its items.
std::optional<std::string_view> blobsFolderName(std::optional<std::string_view> name) {
  if (!name || !LocalModelArtifactClassifier::isBlobsFolderName(*name)) {
    return std::nullopt;
  }
  return name;
}

// The last non-empty piece of the path, when it has at least two.
std::optional<std::string> lastPathComponentOrNil(std::string_view path) {
  std::size_t pieces = 0;
  std::string_view last;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) {
      ++pieces;
      last = path.substr(start, slash - start);
    }
    start = slash + 1;
  }
  return pieces < 2 ? std::nullopt : std::optional<std::string>(last);
}

bool runsThroughApplicationBundle(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start && lowercased(path.substr(start, slash - start)).ends_with(".app")) {
      return true;
    }
    start = slash + 1;
  }
  return false;
}

std::optional<Mark> singleItemMark(const IndexNodeStorage& node, std::optional<Provider> hint,
                                   std::optional<std::string_view> parentName) {
  const auto artifact = LocalModelArtifactClassifier::classifyWithHint(node.name(), node.kind(), hint, parentName);
  if (!artifact) {
    return std::nullopt;
  }
  return Mark{{artifact->provider}, false};
}

struct StripItem {
  enum class Kind { scanned, free, unscanned };
  Kind kind;
  double weight;
};

std::vector<LayoutRect> layoutTopStrips(const std::vector<StripItem>& items, const LayoutRect& rect) {
  double total = 0;
  for (const StripItem& item : items) {
    total += std::max(item.weight, 0.0);
  }
  if (!(total > 0)) {
    return {};
  }
  std::vector<LayoutRect> strips;
  double x = rect.x;
  for (std::size_t index = 0; index < items.size(); ++index) {
    const bool last = index + 1 == items.size();
    const double width = last ? std::max(rect.x + rect.width - x, 0.0) : rect.width * (items[index].weight / total);
    strips.push_back({x, rect.y, width, rect.height});
    x += width;
  }
  return strips;
}

// One run of the layout: the output arrays, the key's inputs and the cancellation check (none
// for the synchronous form).
//
// The synchronous form spreads a large layout over the cores: a folder whose area is a small
// share of the whole is handed off, laid out by a run of its own on another thread, and its tiles
// and frames are put back where this run would have made them, so the result is the same in
// every respect. The cancellable form polls its check from the calling thread alone, in order; the
// stoppable form spreads, and every thread polls the stop token.
class LayoutRun {
 public:
  // `spreads`: folders may be handed off to other threads, which then ask the check too.
  LayoutRun(const TreemapLayoutKey& key, const TreemapLayoutEngine::CancellationCheck* isCancelled, bool spreads)
      : highlightedCategory_(key.highlightedCategory),
        ordering_(key.verticalOrdering),
        isCancelled_(isCancelled),
        spreads_(spreads) {}

  bool cancelled() const { return isCancelled_ != nullptr && (*isCancelled_)(); }

  // Lays out the node and everything below it; false when the run was cancelled.
  bool layOutTree(const IndexNodeStorage& root, std::string_view path, const LayoutRect& rect) {
    const auto components = LocalModelArtifactClassifier::lowercasedPathComponents(path);
    rootParentName_ = lastPathComponentOrNil(path);
    if (spreads_) {
      handOffArea_ = rect.width * rect.height / kHandOffShares;
    }
    std::vector<Level> pending;
    pending.push_back(Level{&root, std::string(path), 0, true, rect, std::nullopt,
                            LocalModelArtifactClassifier::providerHint(components),
                            blobsFolderName(rootParentName_ ? std::optional<std::string_view>(*rootParentName_)
                                                            : std::nullopt),
                            LocalModelArtifactClassifier::pieceMayNameToolStorage(path)});
    if (!layOutLevels(std::move(pending))) {
      return false;
    }
    layOutHandedOff();
    return true;
  }

  void appendSyntheticLeaf(std::string_view path, std::string_view name, std::int64_t bytes, std::int64_t depth,
                           const LayoutRect& rect) {
    Leaf leaf;
    leaf.path = path;
    leaf.name = NodeName(name);
    leaf.kind = NodeKind::file;
    leaf.currentSize = bytes;
    leaf.depth = depth;
    leaf.rect = rect;
    leaves_.push_back(std::move(leaf));
  }

  std::vector<Leaf> takeLeaves() { return std::move(leaves_); }
  std::vector<Container> takeContainers() { return std::move(containers_); }

 private:
  // A folder is handed off when its area is at most this share of the laid-out area: enough
  // pieces to keep every core busy, each large enough to be worth a hand-off.
  static constexpr double kHandOffShares = 256;

  struct Level {
    const IndexNodeStorage* node;
    std::string path;
    std::int64_t depth;
    bool isRoot;
    LayoutRect rect;
    std::optional<NodeName> semanticTopFolder;
    std::optional<Provider> providerHint;
    // The parent folder's name when it is a "blobs" folder: a name of the tree, which outlives
    // the run.
    std::optional<std::string_view> parentDirectoryName;
    bool pathMayNameToolStorage;
  };

  // A folder laid out by a run of its own, and where its tiles and frames go among this run's.
  struct HandedOff {
    Level level;
    std::size_t leafPosition;
    std::size_t containerPosition;
    std::vector<Leaf> leaves;
    std::vector<Container> containers;
  };

  enum class WalkResult { found, notFound, cancelled };

  LayoutRun(std::optional<FileKindCategory> highlightedCategory, TreemapVerticalOrdering ordering,
            const TreemapLayoutEngine::CancellationCheck* isCancelled)
      : highlightedCategory_(highlightedCategory), ordering_(ordering), isCancelled_(isCancelled), spreads_(false) {}

  // Lays out the pending levels, last first, and all they push. False when cancelled.
  bool layOutLevels(std::vector<Level> pending) {
    while (!pending.empty()) {
      Level level = std::move(pending.back());
      pending.pop_back();
      if (isHandedOff(level)) {
        handedOff_.push_back({std::move(level), leaves_.size(), containers_.size(), {}, {}});
        continue;
      }
      if (!layOutLevel(std::move(level), pending)) {
        return false;
      }
    }
    return true;
  }

  bool isHandedOff(const Level& level) const {
    return !level.isRoot && level.rect.width * level.rect.height <= handOffArea_ &&
           !level.node->children().empty() && !TreemapLayoutEngine::isTooSmallToSubdivide(level.rect);
  }

  // Lays out the handed-off folders on this thread and the compute threads, then puts their tiles
  // and frames in place.
  void layOutHandedOff() {
    if (handedOff_.empty()) {
      return;
    }
    ComputeExecutor::shared().parallelFor(handedOff_.size(), [this](std::size_t index) {
      HandedOff& part = handedOff_[index];
      LayoutRun run(highlightedCategory_, ordering_, isCancelled_);
      std::vector<Level> pending;
      pending.push_back(std::move(part.level));
      run.layOutLevels(std::move(pending));
      part.leaves = run.takeLeaves();
      part.containers = run.takeContainers();
    });
    putHandedOffInPlace();
  }

  void putHandedOffInPlace() {
    std::size_t leafCount = leaves_.size();
    std::size_t containerCount = containers_.size();
    for (const HandedOff& part : handedOff_) {
      leafCount += part.leaves.size();
      containerCount += part.containers.size();
    }
    // Tens of megabytes written once: on a virtual machine one fault per 4 KiB page of them costs
    // more than moving the tiles.
    std::vector<Leaf> leaves;
    leaves.reserve(leafCount);
    adviseHugePages(leaves.data(), leaves.capacity() * sizeof(Leaf));
    std::vector<Container> containers;
    containers.reserve(containerCount);
    adviseHugePages(containers.data(), containers.capacity() * sizeof(Container));
    std::size_t leafFrom = 0;
    std::size_t containerFrom = 0;
    for (HandedOff& part : handedOff_) {
      std::move(leaves_.begin() + static_cast<std::ptrdiff_t>(leafFrom),
                leaves_.begin() + static_cast<std::ptrdiff_t>(part.leafPosition), std::back_inserter(leaves));
      std::move(part.leaves.begin(), part.leaves.end(), std::back_inserter(leaves));
      std::move(containers_.begin() + static_cast<std::ptrdiff_t>(containerFrom),
                containers_.begin() + static_cast<std::ptrdiff_t>(part.containerPosition),
                std::back_inserter(containers));
      std::move(part.containers.begin(), part.containers.end(), std::back_inserter(containers));
      leafFrom = part.leafPosition;
      containerFrom = part.containerPosition;
    }
    std::move(leaves_.begin() + static_cast<std::ptrdiff_t>(leafFrom), leaves_.end(), std::back_inserter(leaves));
    std::move(containers_.begin() + static_cast<std::ptrdiff_t>(containerFrom), containers_.end(),
              std::back_inserter(containers));
    leaves_ = std::move(leaves);
    containers_ = std::move(containers);
    handedOff_.clear();
  }

  // Lays out one level: a single tile, or a container whose children are pushed (in reverse,
  // so the largest is taken next). False when cancelled.
  bool layOutLevel(Level level, std::vector<Level>& pending) {
    if (cancelled()) {
      return false;
    }
    const IndexNodeStorage& node = *level.node;
    const auto& children = node.children();
    if (TreemapLayoutEngine::isTooSmallToSubdivide(level.rect)) {
      return appendAggregatedLeaf(level);
    }
    if (children.empty()) {
      if (cancelled()) {
        return false;
      }
      auto mark = singleItemMark(node, level.providerHint, level.parentDirectoryName);
      appendLeaf(std::move(level), std::nullopt, std::move(mark));
      return true;
    }
    if (!level.isRoot) {
      if (children.size() > kCrowdedChildCount &&
          level.rect.width * level.rect.height / static_cast<double>(children.size()) < kSmallestChildArea) {
        return appendAggregatedLeaf(level);
      }
      containers_.push_back({level.path, level.depth, level.rect});
    }
    std::vector<const IndexNodeStorage*> ordered;
    ordered.reserve(children.size());
    for (const IndexNodeView child : children) {
      ordered.push_back(&child.storage());
    }
    sortNodesBySizeDescending(ordered);
    std::vector<LayoutRect> rects(ordered.size());
    SquarifiedTreemap::layOut(
        ordered.size(), [&ordered](std::size_t index) { return static_cast<double>(ordered[index]->size()); },
        level.rect, SquarifiedTreemap::Order::asGiven,
        [&rects](std::size_t index, const LayoutRect& placed) { rects[index] = placed; });
    if (ordering_ == TreemapVerticalOrdering::largerTowardBottom) {
      for (LayoutRect& placed : rects) {
        placed.y = level.rect.y + (level.rect.y + level.rect.height) - (placed.y + placed.height);
      }
    }
    const std::string_view nodeName = node.name();
    const std::optional<std::string_view> childrensBlobsParent = blobsFolderName(nodeName);
    for (std::size_t index = ordered.size(); index-- > 0;) {
      const IndexNodeStorage& child = *ordered[index];
      const std::string_view childName = child.name();
      pending.push_back(Level{&child, layoutChildPath(level.path, childName), level.depth + 1, false, rects[index],
                              level.isRoot ? std::optional<NodeName>(child.name()) : level.semanticTopFolder,
                              LocalModelArtifactClassifier::providerHintEntering(level.providerHint, nodeName,
                                                                                 childName, child.kind()),
                              childrensBlobsParent,
                              level.pathMayNameToolStorage ||
                                  LocalModelArtifactClassifier::pieceMayNameToolStorage(childName)});
    }
    return true;
  }

  // The node as one tile although it may have children. False when cancelled.
  bool appendAggregatedLeaf(Level& level) {
    const IndexNodeStorage& node = *level.node;
    const bool isFilledFolder = node.kind() == NodeKind::directory && !node.children().empty();
    std::optional<SmallEnumSet<FileKindCategory>> contained;
    if (isFilledFolder && highlightedCategory_) {
      const WalkResult found = categoryTraversal(node, level.path, *highlightedCategory_);
      if (found == WalkResult::cancelled) {
        return false;
      }
      contained.emplace();
      if (found == WalkResult::found) {
        contained->insert(*highlightedCategory_);
      }
    }
    if (cancelled()) {
      return false;
    }
    std::optional<Mark> mark;
    if (isFilledFolder) {
      mark = aiModelTraversal(node, level.providerHint, level.parentDirectoryName);
      if (cancelled()) {
        return false;
      }
    } else {
      mark = singleItemMark(node, level.providerHint, level.parentDirectoryName);
    }
    appendLeaf(std::move(level), std::move(contained), std::move(mark));
    return true;
  }

  void appendLeaf(Level&& level, std::optional<SmallEnumSet<FileKindCategory>> contained, std::optional<Mark> mark) {
    const IndexNodeStorage& node = *level.node;
    Leaf leaf;
    leaf.path = std::move(level.path);
    leaf.name = NodeName(node.name());
    leaf.kind = node.kind();
    leaf.currentSize = node.size();
    leaf.containedCategories = std::move(contained);
    leaf.depth = level.depth;
    leaf.sharedCoreStringUTF8Bytes = node.name().size() + (level.semanticTopFolder ? level.semanticTopFolder->size() : 0);
    leaf.semanticTopFolder = std::move(level.semanticTopFolder);
    leaf.semanticModifiedAt = node.mtime();
    leaf.aiModelMark = std::move(mark);
    leaf.pathMayNameToolStorage = level.pathMayNameToolStorage;
    leaf.rect = level.rect;
    leaves_.push_back(std::move(leaf));
  }

  // Whether the subtree holds an item of `sought`; an application bundle counts as one app item
  // and is not entered, and folders themselves never count.
  WalkResult categoryTraversal(const IndexNodeStorage& root, const std::string& path, FileKindCategory sought) {
    struct Item {
      const IndexNodeStorage* node;
      std::string path;
      bool insideApp;
    };
    std::vector<Item> pending{{&root, path, runsThroughApplicationBundle(path)}};
    std::size_t popped = 0;
    while (!pending.empty()) {
      Item item = std::move(pending.back());
      pending.pop_back();
      if (++popped % kWalkPollStride == 0 && cancelled()) {
        return WalkResult::cancelled;
      }
      const IndexNodeStorage& node = *item.node;
      const FileKindCategory category =
          item.insideApp ? FileKindCategory::app : FileKindPalette::category(node.name(), node.kind(), item.path);
      if (category == sought && category != FileKindCategory::directory) {
        return WalkResult::found;
      }
      if (node.kind() == NodeKind::directory && category != FileKindCategory::app) {
        for (const IndexNodeView child : node.children()) {
          pending.push_back({&child.storage(), layoutChildPath(item.path, child.name()), item.insideApp});
        }
      }
    }
    return cancelled() ? WalkResult::cancelled : WalkResult::notFound;
  }

  // A mark when every file below the folder is recognised model storage; walked only inside a
  // recognised store, and given up after 4096 items.
  std::optional<Mark> aiModelTraversal(const IndexNodeStorage& root, std::optional<Provider> hint,
                                       std::optional<std::string_view> parentName) {
    if (!hint) {
      return std::nullopt;
    }
    struct Item {
      const IndexNodeStorage* node;
      std::optional<std::string_view> parentName;
      std::optional<Provider> hint;
    };
    std::vector<Item> pending{{&root, parentName, hint}};
    Mark mark{{}, true};
    std::size_t visited = 0;
    std::size_t recognised = 0;
    while (!pending.empty()) {
      const Item item = pending.back();
      pending.pop_back();
      if (++visited > kAIModelWalkLimit) {
        return std::nullopt;
      }
      if (visited % kWalkPollStride == 0 && cancelled()) {
        return std::nullopt;
      }
      const IndexNodeStorage& node = *item.node;
      if (!node.children().empty()) {
        for (const IndexNodeView child : node.children()) {
          pending.push_back({&child.storage(), node.name(),
                             LocalModelArtifactClassifier::providerHintEntering(
                                 item.hint, node.name(), child.storage().name(), child.storage().kind())});
        }
        continue;
      }
      const auto artifact =
          LocalModelArtifactClassifier::classifyWithHint(node.name(), node.kind(), item.hint, item.parentName);
      if (!artifact) {
        return std::nullopt;
      }
      mark.providers.insert(artifact->provider);
      ++recognised;
    }
    if (cancelled() || recognised == 0) {
      return std::nullopt;
    }
    return mark;
  }

  std::optional<FileKindCategory> highlightedCategory_;
  TreemapVerticalOrdering ordering_;
  const TreemapLayoutEngine::CancellationCheck* isCancelled_;
  bool spreads_;
  std::optional<std::string> rootParentName_;
  double handOffArea_ = 0;  // none is handed off at 0
  std::vector<HandedOff> handedOff_;
  std::vector<Leaf> leaves_;
  std::vector<Container> containers_;
};

std::optional<TreemapLayoutSnapshot> layOut(const TreemapLayoutKey& key, const IndexNode& node, std::string_view path,
                                            LayoutRect rect, const TreemapLayoutEngine::CancellationCheck* isCancelled,
                                            bool spreads) {
  LayoutRun run(key, isCancelled, spreads);
  if (run.cancelled()) {
    return std::nullopt;
  }
  if (key.freeSpaceBytes > 0 || key.unscannedSpaceBytes > 0) {
    const double scannedWeight = static_cast<double>(key.scannedCapacityBytes.value_or(node.size()));
    std::vector<StripItem> items;
    const auto addScanned = [&] {
      if (scannedWeight >= 1) {
        items.push_back({StripItem::Kind::scanned, scannedWeight});
      }
    };
    if (key.freeSpacePlacement == FreeSpacePlacement::right) {
      addScanned();
    }
    if (key.freeSpacePlacement != FreeSpacePlacement::right && key.unscannedSpaceBytes > 0) {
      items.push_back({StripItem::Kind::unscanned, static_cast<double>(key.unscannedSpaceBytes)});
    }
    if (key.freeSpaceBytes > 0) {
      items.push_back({StripItem::Kind::free, static_cast<double>(key.freeSpaceBytes)});
    }
    if (key.freeSpacePlacement == FreeSpacePlacement::right && key.unscannedSpaceBytes > 0) {
      items.push_back({StripItem::Kind::unscanned, static_cast<double>(key.unscannedSpaceBytes)});
    }
    if (key.freeSpacePlacement != FreeSpacePlacement::right) {
      addScanned();
    }
    if (run.cancelled()) {
      return std::nullopt;
    }
    const std::vector<LayoutRect> strips = layoutTopStrips(items, rect);
    for (std::size_t index = 0; index < strips.size(); ++index) {
      switch (items[index].kind) {
        case StripItem::Kind::free:
          run.appendSyntheticLeaf(TreemapLayoutEngine::freeSpacePath, TreemapLayoutEngine::freeSpaceName,
                                  key.freeSpaceBytes, -1, strips[index]);
          break;
        case StripItem::Kind::unscanned:
          run.appendSyntheticLeaf(TreemapLayoutEngine::unscannedSpacePath, TreemapLayoutEngine::unscannedSpaceName,
                                  key.unscannedSpaceBytes, -2, strips[index]);
          break;
        case StripItem::Kind::scanned:
          if (!run.layOutTree(node.storage(), path, strips[index])) {
            return std::nullopt;
          }
          break;
      }
    }
  } else if (!run.layOutTree(node.storage(), path, rect)) {
    return std::nullopt;
  }
  if (run.cancelled()) {
    return std::nullopt;
  }
  return TreemapLayoutSnapshot{key, run.takeLeaves(), run.takeContainers()};
}

}  // namespace

bool TreemapLayoutEngine::isTooSmallToSubdivide(const LayoutRect& rect) noexcept {
  const double width = rect.width;
  const double height = rect.height;
  if (!std::isfinite(width) || !std::isfinite(height) || !(width > 0) || !(height > 0)) {
    return true;
  }
  return width < 6 || height < 6 || width * height < 64;
}

TreemapLayoutSnapshot TreemapLayoutEngine::layoutSnapshot(const TreemapLayoutKey& key, const IndexNode& node,
                                                          std::string_view path, LayoutRect rect) {
  return Instrumentation::span("layout.treemap", [&] { return *layOut(key, node, path, rect, nullptr, true); });
}

std::optional<TreemapLayoutSnapshot> TreemapLayoutEngine::layoutSnapshotCancellable(
    const TreemapLayoutKey& key, const IndexNode& node, std::string_view path, LayoutRect rect,
    const CancellationCheck& isCancelled) {
  return Instrumentation::span("layout.treemap", [&] { return layOut(key, node, path, rect, &isCancelled, false); });
}

std::optional<TreemapLayoutSnapshot> TreemapLayoutEngine::layoutSnapshotStoppable(const TreemapLayoutKey& key,
                                                                                  const IndexNode& node,
                                                                                  std::string_view path,
                                                                                  LayoutRect rect,
                                                                                  std::stop_token stop) {
  const CancellationCheck stopped = [&stop] { return stop.stop_requested(); };
  return Instrumentation::span("layout.treemap", [&] { return layOut(key, node, path, rect, &stopped, true); });
}

}  // namespace quorrel
