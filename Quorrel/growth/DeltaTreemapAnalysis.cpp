#include "Quorrel/growth/DeltaTreemapAnalysis.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <utility>

#include "Quorrel/growth/DeltaTreemapCheckpoint.h"

namespace quorrel {
namespace {

constexpr std::uint32_t kDeltaTreemapNone = std::numeric_limits<std::uint32_t>::max();

std::unexpected<DeltaTreemapAnalysisFailure> deltaTreemapFailure(DeltaTreemapAnalysisError::Payload payload) {
  return std::unexpected(DeltaTreemapAnalysisFailure(DeltaTreemapAnalysisError{std::move(payload)}));
}

std::unexpected<DeltaTreemapAnalysisFailure> deltaTreemapCancelled() {
  return std::unexpected(DeltaTreemapAnalysisFailure(DeltaTreemapAnalysisCancelled{}));
}

// A node as the walk reads it. Its path is a view of the root path or of the path of the item
// that made it: an item's path is the root's prefix followed by its components, so its beginning
// up to a component is exactly the joined path of that component's node.
struct DeltaTreemapTrieNode {
  std::string_view path;
  std::uint32_t nameOffset = 0;  // where the node's own component starts in `path`
  std::uint32_t firstChild = kDeltaTreemapNone;
  std::uint32_t target = kDeltaTreemapNone;  // index of the item

  std::string_view name() const { return path.substr(nameOffset); }
  bool hasTarget() const { return target != kDeltaTreemapNone; }
};

// The visible paths below the scan root, each item the target of the node its components reach.
// Children are found through one open-addressed table keyed by parent and name. Nothing per node
// is allocated, and no block is of the size an allocator hands back to the system at once (8 MiB
// for jemalloc, which would then give back every page it touched): a trie of 250,000 nodes is made
// and, when a stop request ends the comparison, released in a few quick steps.
class DeltaTreemapVisibleTrie {
 public:
  // Room for `capacity` nodes, the most the items can make, is taken at once: growing the node
  // lists or the table on the way would copy and touch megabytes between two checkpoints, and a
  // stop request would wait for it.
  DeltaTreemapVisibleTrie(std::string_view rootPath, std::int64_t maximumPrefixNodes, std::size_t capacity)
      : maximumPrefixNodes_(maximumPrefixNodes),
        slotCount_(std::bit_ceil(std::max<std::size_t>(64, capacity * 2))),
        slots_(static_cast<std::uint32_t*>(std::calloc(slotCount_, sizeof(std::uint32_t))), &std::free) {
    if (slots_ == nullptr) {
      throw std::bad_alloc();
    }
    paths_.reserve(capacity);
    links_.reserve(capacity);
    paths_.push_back(rootPath);
    links_.push_back({static_cast<std::uint32_t>(rootPath.size())});
  }

  DeltaTreemapTrieNode node(std::size_t index) const {
    const Links& links = links_[index];
    return {paths_[index], links.nameOffset, links.firstChild, links.target};
  }

  // Makes `items[itemIndex]` the target of the node its components (views of its path) reach, or
  // tells why it cannot be: it lies inside another item, the nodes would exceed the limit, it
  // repeats an item, or another item lies inside it.
  std::optional<DeltaTreemapAnalysisFailure> insert(std::span<const DeltaTreemapVisibleItem> items,
                                                    std::size_t itemIndex,
                                                    const std::vector<std::string_view>& components,
                                                    DeltaTreemapCheckpoint& checkpoint) {
    const std::string_view itemPath = items[itemIndex].path;
    std::uint32_t current = 0;
    if (!components.empty() && node(0).hasTarget()) {
      return overlapping(paths_[0], itemPath);
    }
    for (std::size_t position = 0; position < components.size(); ++position) {
      const std::string_view component = components[position];
      const auto nameOffset = static_cast<std::uint32_t>(component.data() - itemPath.data());
      const std::uint32_t child = childNamed(current, itemPath.substr(0, nameOffset + component.size()), nameOffset);
      if (child == kDeltaTreemapNone) {
        return DeltaTreemapAnalysisFailure(
            DeltaTreemapAnalysisError{DeltaTreemapAnalysisError::VisiblePrefixLimitExceeded{maximumPrefixNodes_}});
      }
      if (!checkpoint.pass()) {
        return DeltaTreemapAnalysisFailure(DeltaTreemapAnalysisCancelled{});
      }
      current = child;
      if (position + 1 < components.size() && node(current).hasTarget()) {
        return overlapping(paths_[current], itemPath);
      }
    }
    if (node(current).hasTarget()) {
      return DeltaTreemapAnalysisFailure(
          DeltaTreemapAnalysisError{DeltaTreemapAnalysisError::DuplicateVisiblePath{std::string(itemPath)}});
    }
    if (const auto below = firstDescendantTargetPath(current)) {
      return overlapping(itemPath, *below);
    }
    links_[current].target = static_cast<std::uint32_t>(itemIndex);
    return std::nullopt;
  }

  // The children of `index` in ascending byte order of name, into `children`.
  void childrenByName(std::size_t index, std::vector<std::size_t>& children) const {
    children.clear();
    for (std::uint32_t child = links_[index].firstChild; child != kDeltaTreemapNone; child = links_[child].nextSibling) {
      children.push_back(child);
    }
    std::ranges::sort(children, std::less{}, [this](std::size_t child) { return node(child).name(); });
  }

 private:
  // The node's place in the tree besides its path, apart from the paths so that neither list
  // nears the allocator's size for handing memory back at once.
  struct Links {
    std::uint32_t nameOffset = 0;
    std::uint32_t parent = kDeltaTreemapNone;
    std::uint32_t firstChild = kDeltaTreemapNone;
    std::uint32_t nextSibling = kDeltaTreemapNone;
    std::uint32_t target = kDeltaTreemapNone;
  };

  static DeltaTreemapAnalysisFailure overlapping(std::string_view ancestor, std::string_view descendant) {
    return DeltaTreemapAnalysisError{
        DeltaTreemapAnalysisError::OverlappingVisiblePaths{std::string(ancestor), std::string(descendant)}};
  }

  std::size_t slotOf(std::uint32_t parent, std::string_view name) const {
    return (std::hash<std::string_view>{}(name) ^ (parent * 0x9E37'79B9'7F4A'7C15ULL)) & (slotCount_ - 1);
  }

  // The existing child, a new one while the node limit allows it, or kDeltaTreemapNone.
  std::uint32_t childNamed(std::uint32_t parent, std::string_view path, std::uint32_t nameOffset) {
    const std::string_view name = path.substr(nameOffset);
    std::size_t slot = slotOf(parent, name);
    for (; slots_[slot] != 0; slot = (slot + 1) & (slotCount_ - 1)) {
      const std::uint32_t candidate = slots_[slot];
      if (links_[candidate].parent == parent && node(candidate).name() == name) {
        return candidate;
      }
    }
    if (static_cast<std::int64_t>(links_.size()) >= maximumPrefixNodes_ || links_.size() == links_.capacity() ||
        links_.size() >= kDeltaTreemapNone) {
      return kDeltaTreemapNone;
    }
    const auto child = static_cast<std::uint32_t>(links_.size());
    paths_.push_back(path);
    links_.push_back({nameOffset, parent, kDeltaTreemapNone, links_[parent].firstChild, kDeltaTreemapNone});
    links_[parent].firstChild = child;
    slots_[slot] = child;
    return child;
  }

  // The first target below `start` depth first, smallest name first. A fresh node has no children,
  // so this goes deeper only when the comparison is about to fail.
  std::optional<std::string_view> firstDescendantTargetPath(std::size_t start) const {
    std::vector<std::size_t> stack{start};
    std::vector<std::size_t> children;
    while (!stack.empty()) {
      const std::size_t index = stack.back();
      stack.pop_back();
      if (node(index).hasTarget()) {
        return paths_[index];
      }
      childrenByName(index, children);
      stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return std::nullopt;
  }

  std::int64_t maximumPrefixNodes_;
  std::vector<std::string_view> paths_;
  std::vector<Links> links_;
  std::size_t slotCount_;  // a power of two, at least twice the capacity
  // Node indexes; 0, the root, which is nobody's child, marks an empty slot. Zeroed by calloc,
  // whose fresh pages come zeroed and are touched only as nodes land in them.
  std::unique_ptr<std::uint32_t[], decltype(&std::free)> slots_;
};

// The most nodes the items can make: the root, and one per component, of which a path has at most
// one more than it has slashes; never more than the limit allows.
std::size_t deltaTreemapTrieCapacity(std::span<const DeltaTreemapVisibleItem> items, std::int64_t maximumPrefixNodes) {
  std::size_t components = 0;
  for (const DeltaTreemapVisibleItem& item : items) {
    components += static_cast<std::size_t>(std::ranges::count(item.path, '/')) + 1;
  }
  const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(maximumPrefixNodes, 1));
  return std::min(components + 1, limit);
}

// The child of `parent` named `name`, found by binary search in the stored ascending byte order;
// every child read is counted on the inspection.
std::expected<const BaselineNode*, DeltaTreemapAnalysisError> deltaTreemapBaselineChild(
    const BaselineNode& parent, std::string_view name, std::string_view parentPath,
    DeltaTreemapVisibleLookupInspection* inspection) {
  const auto read = [&](std::size_t index) -> std::string_view {
    if (inspection != nullptr) {
      inspection->countStoredBaselineChildRead();
    }
    return parent.children[index].name;
  };
  const std::size_t count = parent.children.size();
  std::size_t low = 0;
  std::size_t high = count;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (read(middle) < name) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == count || read(low) != name) {
    return nullptr;
  }
  if (low + 1 < count && read(low + 1) == name) {
    return std::unexpected(DeltaTreemapAnalysisError{
        DeltaTreemapAnalysisError::DuplicateBaselineChild{std::string(parentPath), std::string(name)}});
  }
  return &parent.children[low];
}

// Pairs every target with the starting-scan node at its path, depth first, smallest name first.
// Starting-scan children are looked up only below a starting-scan folder.
std::optional<DeltaTreemapAnalysisFailure> walkDeltaTreemapTrie(
    const DeltaTreemapVisibleTrie& trie, std::span<const DeltaTreemapVisibleItem> items,
    const BaselineNode* baselineRoot, DeltaTreemapCheckpoint& checkpoint,
    DeltaTreemapVisibleLookupInspection* inspection, DeltaTreemapFacts& facts) {
  std::vector<std::pair<std::size_t, const BaselineNode*>> stack{{0, baselineRoot}};
  std::vector<std::size_t> children;
  while (!stack.empty()) {
    const auto [index, baselineNode] = stack.back();
    stack.pop_back();
    if (!checkpoint.pass()) {
      return DeltaTreemapAnalysisCancelled{};
    }
    if (const DeltaTreemapTrieNode& reached = trie.node(index); reached.hasTarget()) {
      const DeltaTreemapVisibleItem& item = items[reached.target];
      facts.add(item.path, DeltaTreemapAnalysis::currentFact(item, baselineNode, false));
      continue;
    }
    trie.childrenByName(index, children);
    const DeltaTreemapTrieNode& node = trie.node(index);
    const bool looksUp = baselineNode != nullptr && baselineNode->kind == NodeKind::directory;
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (!checkpoint.pass()) {
        return DeltaTreemapAnalysisCancelled{};
      }
      const BaselineNode* baselineChild = nullptr;
      if (looksUp) {
        auto found = deltaTreemapBaselineChild(*baselineNode, trie.node(*child).name(), node.path, inspection);
        if (!found) {
          return std::move(found.error());
        }
        baselineChild = *found;
      }
      stack.emplace_back(*child, baselineChild);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string_view>> DeltaTreemapAnalysis::pathComponents(std::string_view path,
                                                                                  std::string_view base) {
  if (path == base) {
    return std::vector<std::string_view>{};
  }
  const bool baseEndsInSlash = !base.empty() && base.back() == '/';
  const std::size_t prefixLength = baseEndsInSlash ? base.size() : base.size() + 1;
  if (path.size() <= prefixLength || !path.starts_with(base) || (!baseEndsInSlash && path[base.size()] != '/')) {
    return std::nullopt;
  }
  std::vector<std::string_view> components;
  std::string_view remainder = path.substr(prefixLength);
  while (true) {
    const std::size_t slash = remainder.find('/');
    const std::string_view piece = remainder.substr(0, slash);
    if (piece.empty()) {
      return std::nullopt;
    }
    components.push_back(piece);
    if (slash == std::string_view::npos) {
      return components;
    }
    remainder.remove_prefix(slash + 1);
  }
}

DeltaTreemapCurrentFact DeltaTreemapAnalysis::currentFact(const DeltaTreemapVisibleItem& item,
                                                          const BaselineNode* baselineNode, bool withPath) {
  using Direction = DeltaTreemapSignedBytes::Direction;
  DeltaTreemapCurrentFact fact{withPath ? item.path : std::string(), item.kind, item.currentSize, std::nullopt,
                               std::nullopt, {}};
  const std::int64_t current = item.currentSize;
  if (baselineNode == nullptr || baselineNode->kind != item.kind) {
    const Direction direction = current > 0   ? Direction::increase
                                : current < 0 ? Direction::decrease
                                              : Direction::unchanged;
    fact.baselineSize = 0;
    fact.delta = DeltaTreemapSignedBytes{direction, unsignedMagnitude(current)};
    fact.change = DeltaTreemapChange::known(GrowthNode::Status::added);
    return fact;
  }
  const std::int64_t before = baselineNode->size;
  fact.baselineSize = before;
  // Two's-complement subtraction of the larger minus the smaller is the exact distance, below 2^64.
  if (current > before) {
    fact.delta = DeltaTreemapSignedBytes{Direction::increase,
                                         static_cast<std::uint64_t>(current) - static_cast<std::uint64_t>(before)};
    fact.change = DeltaTreemapChange::known(GrowthNode::Status::grown);
  } else if (current < before) {
    fact.delta = DeltaTreemapSignedBytes{Direction::decrease,
                                         static_cast<std::uint64_t>(before) - static_cast<std::uint64_t>(current)};
    fact.change = DeltaTreemapChange::known(GrowthNode::Status::shrunk);
  } else {
    fact.delta = DeltaTreemapSignedBytes{Direction::unchanged, 0};
    fact.change = DeltaTreemapChange::known(GrowthNode::Status::unchanged);
  }
  return fact;
}

std::expected<DeltaTreemapAnalysisResult, DeltaTreemapAnalysisFailure> DeltaTreemapAnalysis::analyzeVisibleItems(
    std::span<const DeltaTreemapVisibleItem> items, std::string_view rootPath, std::string_view scopePath,
    const DeltaTreemapBaseline& baseline, const DeltaTreemapVisibleAnalysisConfiguration& configuration,
    std::stop_token stop, DeltaTreemapVisibleLookupInspection* inspection) {
  if (stop.stop_requested()) {
    return deltaTreemapCancelled();
  }
  if (!pathComponents(scopePath, rootPath)) {
    return deltaTreemapFailure(
        DeltaTreemapAnalysisError::InvalidVisibleScope{std::string(rootPath), std::string(scopePath)});
  }
  if (static_cast<std::int64_t>(items.size()) > configuration.maximumTargets) {
    return deltaTreemapFailure(DeltaTreemapAnalysisError::VisibleTargetLimitExceeded{configuration.maximumTargets});
  }

  DeltaTreemapCheckpoint checkpoint(configuration.cancellationCheckStride, stop);
  DeltaTreemapVisibleTrie trie(rootPath, configuration.maximumPrefixNodes,
                               deltaTreemapTrieCapacity(items, configuration.maximumPrefixNodes));
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (!checkpoint.pass()) {
      return deltaTreemapCancelled();
    }
    const std::string& path = items[index].path;
    const auto components = pathComponents(path, scopePath) ? pathComponents(path, rootPath) : std::nullopt;
    if (!components) {
      return deltaTreemapFailure(DeltaTreemapAnalysisError::VisiblePathOutsideScope{path, std::string(scopePath)});
    }
    if (auto failure = trie.insert(items, index, *components, checkpoint)) {
      return std::unexpected(std::move(*failure));
    }
  }

  DeltaTreemapAnalysisResult result;
  std::size_t pathBytes = 0;
  for (const DeltaTreemapVisibleItem& item : items) {
    pathBytes += item.path.size();
  }
  // Reserved whole, so the facts never grow between two checkpoints.
  result.currentFactsByPath.reserve(items.size(), pathBytes);
  if (baseline.captured) {
    result.baseline.capturedAt = baseline.captured->at;
    if (auto failure = walkDeltaTreemapTrie(trie, items, baseline.captured->root.get(), checkpoint, inspection,
                                            result.currentFactsByPath)) {
      return std::unexpected(std::move(*failure));
    }
  } else {
    for (const DeltaTreemapVisibleItem& item : items) {
      if (!checkpoint.pass()) {
        return deltaTreemapCancelled();
      }
      result.currentFactsByPath.add(item.path, DeltaTreemapCurrentFact{{}, item.kind, item.currentSize, std::nullopt,
                                                                       std::nullopt, DeltaTreemapChange::unknown()});
    }
  }
  if (stop.stop_requested()) {
    return deltaTreemapCancelled();
  }
  return result;
}

}  // namespace quorrel
