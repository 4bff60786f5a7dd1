/*
 * Compares the items shown below a scope with an earlier scan and gives each its earlier size, its
 * change and a status. analyzeVisibleItems checks the scope and the item count, then puts the item
 * paths into a trie that rejects repeated and nested ones. After that the trie and the baseline
 * tree are walked in step, so a folder shared by many items is looked up once. Without a baseline
 * the trie still checks the paths, and the facts are marked unknown. A failure or a stop returns
 * no partial facts.
 */
#include "Quorrel/analysiswindows/DeltaTreemapAnalysis.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "Quorrel/analysiswindows/DeltaTreemapCheckpoint.h"

namespace quorrel {
namespace {

// The largest index stands for no target, because 0 is a valid item index.
constexpr std::size_t kDeltaTreemapNoTarget = std::numeric_limits<std::size_t>::max();

std::unexpected<DeltaTreemapAnalysisFailure> deltaTreemapFailure(DeltaTreemapAnalysisError::Payload payload) {
  return std::unexpected(DeltaTreemapAnalysisFailure(DeltaTreemapAnalysisError{std::move(payload)}));
}

std::unexpected<DeltaTreemapAnalysisFailure> deltaTreemapCancelled() {
  return std::unexpected(DeltaTreemapAnalysisFailure(DeltaTreemapAnalysisCancelled{}));
}

// Children are indexes into the trie's node deque, in order of creation until sortChildrenByName
// reorders them.
struct DeltaTreemapTrieNode {
  std::string path;
  std::size_t nameOffset = 0;  // where the node's own component starts in `path`
  std::size_t target = kDeltaTreemapNoTarget;
  std::vector<std::size_t> children;

  std::string_view name() const { return std::string_view(path).substr(nameOffset); }
  bool hasTarget() const { return target != kDeltaTreemapNoTarget; }
};

// The parent is part of the key because the same name can occur below many folders.
struct DeltaTreemapTrieChildKey {
  std::size_t parent = 0;
  std::string_view name;  // a view of the child's own path, which never moves
  friend bool operator==(const DeltaTreemapTrieChildKey&, const DeltaTreemapTrieChildKey&) = default;
};

struct DeltaTreemapTrieChildKeyHash {
  std::size_t operator()(const DeltaTreemapTrieChildKey& key) const noexcept {
    // The multiplication spreads small parent indexes over the whole word, so equal names below
    // different parents get different hashes. A collision costs only time, as equality compares
    // both fields.
    return std::hash<std::string_view>{}(key.name) ^ (key.parent * 0x9E37'79B9'7F4A'7C15ULL);
  }
};

// The visible paths below the scan root, each item the target of the node its components reach.
// Nodes live in a deque, so a node's path, and the name views into it, stay where they are.
class DeltaTreemapVisibleTrie {
 public:
  DeltaTreemapVisibleTrie(std::string_view rootPath, std::int64_t maximumPrefixNodes)
      : maximumPrefixNodes_(maximumPrefixNodes) {
    // The root's name offset is its full length, so its name() is empty.
    nodes_.push_back({std::string(rootPath), rootPath.size(), kDeltaTreemapNoTarget, {}});
  }

  DeltaTreemapTrieNode& node(std::size_t index) { return nodes_[index]; }

  // Makes `items[itemIndex]` the target of the node its components reach, or tells why it cannot
  // be: it lies inside another item, the nodes would exceed the limit, it repeats an item, or
  // another item lies inside it.
  std::optional<DeltaTreemapAnalysisFailure> insert(std::span<const DeltaTreemapVisibleItem> items,
                                                    std::size_t itemIndex,
                                                    const std::vector<std::string_view>& components,
                                                    DeltaTreemapCheckpoint& checkpoint) {
    const std::string& itemPath = items[itemIndex].path;
    std::size_t current = 0;
    // The loop below tests only nodes it has stepped into, so a root that is itself an item needs
    // its own test. With "/data" as an item, "/data/a" is refused here.
    if (!components.empty() && nodes_[0].hasTarget()) {
      return overlapping(nodes_[0].path, itemPath);
    }
    for (std::size_t position = 0; position < components.size(); ++position) {
      // This creates missing nodes as it goes. A failure later in the loop leaves them behind, so
      // the trie is not meant for use after insert has reported one.
      const auto child = childNamed(current, components[position]);
      if (!child) {
        return DeltaTreemapAnalysisFailure(
            DeltaTreemapAnalysisError{DeltaTreemapAnalysisError::VisiblePrefixLimitExceeded{maximumPrefixNodes_}});
      }
      if (!checkpoint.pass()) {
        return DeltaTreemapAnalysisFailure(DeltaTreemapAnalysisCancelled{});
      }
      current = *child;
      // The last component is left out: a target there is the same path and is reported as a
      // duplicate below, not as an overlap.
      if (position + 1 < components.size() && nodes_[current].hasTarget()) {
        return overlapping(nodes_[current].path, itemPath);
      }
    }
    if (nodes_[current].hasTarget()) {
      return DeltaTreemapAnalysisFailure(
          DeltaTreemapAnalysisError{DeltaTreemapAnalysisError::DuplicateVisiblePath{itemPath}});
    }
    // Catches the other order of arrival: "/data/a/b" came first and "/data/a" comes now. The node
    // itself has no target at this point, so whatever is found lies strictly below it.
    if (auto below = firstDescendantTargetPath(current)) {
      return overlapping(itemPath, std::move(*below));
    }
    nodes_[current].target = itemIndex;
    return std::nullopt;
  }

  // The child indexes of `index` in ascending byte order of name.
  void sortChildrenByName(std::size_t index) {
    std::ranges::sort(nodes_[index].children, std::less{}, [this](std::size_t child) { return nodes_[child].name(); });
  }

 private:
  static DeltaTreemapAnalysisFailure overlapping(std::string ancestor, std::string descendant) {
    return DeltaTreemapAnalysisError{
        DeltaTreemapAnalysisError::OverlappingVisiblePaths{std::move(ancestor), std::move(descendant)}};
  }

  // The existing child, or a new one while the node limit allows it.
  std::optional<std::size_t> childNamed(std::size_t parent, std::string_view name) {
    // Looking in the hash map avoids a scan of the parent's children, which would grow costly in a
    // folder with many items.
    if (const auto found = childIndex_.find({parent, name}); found != childIndex_.end()) {
      return found->second;
    }
    // The root counts towards the limit: with a limit of 3, two more nodes fit. Existing nodes are
    // found above, so a full trie still accepts paths that need no new one.
    if (static_cast<std::int64_t>(nodes_.size()) >= maximumPrefixNodes_) {
      return std::nullopt;
    }
    const std::string& parentPath = nodes_[parent].path;
    std::string path = parentPath;
    // A root such as "/" already ends in a slash. Below it "usr" becomes "/usr" with name offset
    // 1; below "/data", "a" becomes "/data/a" with offset 6.
    if (path.empty() || path.back() != '/') {
      path += '/';
    }
    const std::size_t nameOffset = path.size();
    path += name;
    const std::size_t child = nodes_.size();
    nodes_.push_back({std::move(path), nameOffset, kDeltaTreemapNoTarget, {}});
    nodes_[parent].children.push_back(child);
    // The key has to view the path inside the stored node. A view of the local string would
    // dangle, since moving a short string copies its characters to a new address.
    childIndex_.emplace(DeltaTreemapTrieChildKey{parent, nodes_[child].name()}, child);
    return child;
  }

  // The first target below `start` depth first, smallest name first. A fresh node has no children,
  // so this goes deeper only when the comparison is about to fail.
  std::optional<std::string> firstDescendantTargetPath(std::size_t start) {
    std::vector<std::size_t> stack{start};
    while (!stack.empty()) {
      const std::size_t index = stack.back();
      stack.pop_back();
      if (nodes_[index].hasTarget()) {
        return nodes_[index].path;
      }
      // Sorting here makes the reported overlap the same whatever order the items were inserted
      // in.
      sortChildrenByName(index);
      // Pushed in reverse, so the smallest name is on top of the stack and is visited next.
      stack.insert(stack.end(), nodes_[index].children.rbegin(), nodes_[index].children.rend());
    }
    return std::nullopt;
  }

  std::deque<DeltaTreemapTrieNode> nodes_;
  // Holds views into nodes_, so a node's path must not be changed once its key is in here.
  std::unordered_map<DeltaTreemapTrieChildKey, std::size_t, DeltaTreemapTrieChildKeyHash> childIndex_;
  std::int64_t maximumPrefixNodes_;
};

// The child of `parent` named `name`, found by binary search in the stored ascending byte order;
// every child read is counted on the inspection.
std::expected<const BaselineNode*, DeltaTreemapAnalysisError> deltaTreemapBaselineChild(
    const BaselineNode& parent, std::string_view name, std::string_view parentPath,
    DeltaTreemapVisibleLookupInspection* inspection) {
  // Both the search and the checks after it read names through this, so the count covers them all.
  // A null inspection turns counting off.
  const auto read = [&](std::size_t index) -> std::string_view {
    if (inspection != nullptr) {
      inspection->countStoredBaselineChildRead();
    }
    return parent.children[index].name;
  };
  const std::size_t count = parent.children.size();
  // Narrows to the first child whose name is not smaller than the one wanted. This relies on the
  // stored order being the byte order that string_view compares in; in other orders a present
  // child could be missed.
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
  // No match is not an error: null tells the caller that the starting scan had nothing here.
  if (low == count || read(low) != name) {
    return nullptr;
  }
  // Sorted children put equal names side by side and the search stops at the first, so one look at
  // the next is enough to find a repeat.
  if (low + 1 < count && read(low + 1) == name) {
    return std::unexpected(DeltaTreemapAnalysisError{
        DeltaTreemapAnalysisError::DuplicateBaselineChild{std::string(parentPath), std::string(name)}});
  }
  return &parent.children[low];
}

// Pairs every target with the starting-scan node at its path, depth first, smallest name first.
// Starting-scan children are looked up only below a starting-scan folder.
std::optional<DeltaTreemapAnalysisFailure> walkDeltaTreemapTrie(
    DeltaTreemapVisibleTrie& trie, std::span<const DeltaTreemapVisibleItem> items, const BaselineNode* baselineRoot,
    DeltaTreemapCheckpoint& checkpoint, DeltaTreemapVisibleLookupInspection* inspection,
    std::unordered_map<std::string, DeltaTreemapCurrentFact>& facts) {
  // Trie node 0 is paired with the baseline root without comparing names, so both must stand for
  // the same folder.
  std::vector<std::pair<std::size_t, const BaselineNode*>> stack{{0, baselineRoot}};
  while (!stack.empty()) {
    const auto [index, baselineNode] = stack.back();
    stack.pop_back();
    if (!checkpoint.pass()) {
      return DeltaTreemapAnalysisCancelled{};
    }
    // insert lets no target lie below another, so nothing is lost by leaving out this node's
    // children.
    if (const DeltaTreemapTrieNode& reached = trie.node(index); reached.hasTarget()) {
      const DeltaTreemapVisibleItem& item = items[reached.target];
      facts.emplace(item.path, DeltaTreemapAnalysis::currentFact(item, baselineNode));
      continue;
    }
    // The facts go into a hash map, so the order does not show there; it decides which failure is
    // met first.
    trie.sortChildrenByName(index);
    const DeltaTreemapTrieNode& node = trie.node(index);
    // Once a path has left the baseline, null is passed on to everything below it, and currentFact
    // reports those items as added without further lookups.
    const bool looksUp = baselineNode != nullptr && baselineNode->kind == NodeKind::directory;
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
      if (!checkpoint.pass()) {
        return DeltaTreemapAnalysisCancelled{};
      }
      const BaselineNode* baselineChild = nullptr;
      if (looksUp) {
        auto found = deltaTreemapBaselineChild(*baselineNode, trie.node(*child).name(), node.path, inspection);
        if (!found) {
          // A repeated name makes the pairing ambiguous, so the whole analysis fails instead of
          // picking one of the two.
          return std::move(found.error());
        }
        baselineChild = *found;
      }
      stack.emplace_back(*child, baselineChild);
    }
  }
  return std::nullopt;
}

// |value| as an unsigned count; the most negative value gives 2^63.
std::uint64_t deltaTreemapMagnitude(std::int64_t value) {
  // For -5 the conversion gives 2^64 - 5, and 0 minus that wraps round to 5. Negating while still
  // signed would overflow for the most negative value.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace

// Splits what follows the base into names: "/data/a/b" against "/data" gives "a" and "b". Equal
// paths give an empty list, while a path outside the base gives nullopt, so callers must keep the
// two apart. The views point into `path` and last no longer than its text.
std::optional<std::vector<std::string_view>> DeltaTreemapAnalysis::pathComponents(std::string_view path,
                                                                                  std::string_view base) {
  if (path == base) {
    return std::vector<std::string_view>{};
  }
  const bool baseEndsInSlash = !base.empty() && base.back() == '/';
  const std::size_t prefixLength = baseEndsInSlash ? base.size() : base.size() + 1;
  // The character after the base has to be a slash, or "/database" would pass as lying inside
  // "/data". A base that ends in a slash has already matched it.
  if (path.size() <= prefixLength || !path.starts_with(base) || (!baseEndsInSlash && path[base.size()] != '/')) {
    return std::nullopt;
  }
  std::vector<std::string_view> components;
  std::string_view remainder = path.substr(prefixLength);
  while (true) {
    const std::size_t slash = remainder.find('/');
    const std::string_view piece = remainder.substr(0, slash);
    // Doubled and trailing slashes leave an empty piece: "/data/a//b" and "/data/a/" are both
    // refused, so one node cannot be reached by two spellings.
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

// Turns one item and the starting-scan node at its path into sizes, a direction and a status. Null
// means that the starting scan had no such path.
DeltaTreemapCurrentFact DeltaTreemapAnalysis::currentFact(const DeltaTreemapVisibleItem& item,
                                                          const BaselineNode* baselineNode) {
  using Direction = DeltaTreemapSignedBytes::Direction;
  DeltaTreemapCurrentFact fact{item.path, item.kind, item.currentSize, std::nullopt, std::nullopt, {}};
  const std::int64_t current = item.currentSize;
  // A file where a folder used to be, or the reverse, counts as new: the old size is ignored and
  // the full current size becomes the change.
  if (baselineNode == nullptr || baselineNode->kind != item.kind) {
    const Direction direction = current > 0   ? Direction::increase
                                : current < 0 ? Direction::decrease
                                              : Direction::unchanged;
    fact.baselineSize = 0;
    fact.delta = DeltaTreemapSignedBytes{direction, deltaTreemapMagnitude(current)};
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
    // With 700 before and 200 now, this is a decrease of 500; the amount carries no sign, so the
    // direction has to go with it.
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
  // Tested before the arguments, so a call that is already stopped reports cancellation and not an
  // argument error.
  if (stop.stop_requested()) {
    return deltaTreemapCancelled();
  }
  // A scope equal to the root passes, because the empty list is still a value.
  if (!pathComponents(scopePath, rootPath)) {
    return deltaTreemapFailure(
        DeltaTreemapAnalysisError::InvalidVisibleScope{std::string(rootPath), std::string(scopePath)});
  }
  // Refused before the trie is built, so an oversized request costs no nodes.
  if (static_cast<std::int64_t>(items.size()) > configuration.maximumTargets) {
    return deltaTreemapFailure(DeltaTreemapAnalysisError::VisibleTargetLimitExceeded{configuration.maximumTargets});
  }

  DeltaTreemapCheckpoint checkpoint(configuration.cancellationCheckStride, stop);
  DeltaTreemapVisibleTrie trie(rootPath, configuration.maximumPrefixNodes);
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (!checkpoint.pass()) {
      return deltaTreemapCancelled();
    }
    const std::string& path = items[index].path;
    // The first split only tests that the item lies in the scope. The second gives the names
    // counted from the root, where both the trie and the baseline start: for root "/data" and
    // scope "/data/x", the item "/data/x/a" gives "x" and "a".
    const auto components = pathComponents(path, scopePath) ? pathComponents(path, rootPath) : std::nullopt;
    if (!components) {
      return deltaTreemapFailure(DeltaTreemapAnalysisError::VisiblePathOutsideScope{path, std::string(scopePath)});
    }
    if (auto failure = trie.insert(items, index, *components, checkpoint)) {
      return std::unexpected(std::move(*failure));
    }
  }

  DeltaTreemapAnalysisResult result;
  // Repeated paths have been refused by now, so there is one fact for each item.
  result.currentFactsByPath.reserve(items.size());
  if (baseline.captured) {
    result.baseline.capturedAt = baseline.captured->at;
    if (auto failure = walkDeltaTreemapTrie(trie, items, baseline.captured->root.get(), checkpoint, inspection,
                                            result.currentFactsByPath)) {
      return std::unexpected(std::move(*failure));
    }
  } else {
    // Baseline size and delta stay empty here, which keeps an unknown change apart from an item
    // that was added or did not change.
    for (const DeltaTreemapVisibleItem& item : items) {
      if (!checkpoint.pass()) {
        return deltaTreemapCancelled();
      }
      result.currentFactsByPath.emplace(
          item.path, DeltaTreemapCurrentFact{item.path, item.kind, item.currentSize, std::nullopt, std::nullopt,
                                             DeltaTreemapChange::unknown()});
    }
  }
  // A stop that came in after the last checkpoint still wins over the finished result.
  if (stop.stop_requested()) {
    return deltaTreemapCancelled();
  }
  return result;
}

}  // namespace quorrel
