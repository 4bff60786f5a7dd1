/*
 * Compares a starting-scan tree with the current index tree, then ranks the changed items. The
 * comparison merges two name-sorted child lists per folder and prunes unchanged subtrees on the
 * way back up. Ranking is a separate pass over the finished comparison: a collector walks it with
 * one shared path buffer, splits the entries by sign of change, and each list is then cut to the
 * limit.
 */
#include "core/documents/growth/GrowthDiff.h"

#include <algorithm>
#include <ranges>
#include <span>
#include <string>

#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

using Status = GrowthNode::Status;

// Judges by size alone, so a file rewritten with the same number of bytes counts as unchanged.
Status statusOf(std::int64_t baselineSize, std::int64_t currentSize) noexcept {
  if (baselineSize < currentSize) {
    return Status::grown;
  }
  return baselineSize > currentSize ? Status::shrunk : Status::unchanged;
}

GrowthNode added(IndexNodeView current) {
  return {std::string(current.name()), current.kind(), Status::added, 0, current.size(), {}};
}

GrowthNode removed(const BaselineNode& baseline) {
  return {baseline.name, baseline.kind, Status::removed, baseline.size, 0, {}};
}

// Looking one level down is enough, because compare has already emptied every unchanged folder
// with nothing changed below. An unchanged folder that still has children hides changes that
// cancel out, such as one file growing by 5 bytes and another shrinking by 5.
bool isQuiet(const GrowthNode& node) noexcept { return node.status == Status::unchanged && node.children.empty(); }

GrowthNode compare(const BaselineNode& baseline, IndexNodeView current) {
  GrowthNode result{std::string(current.name()), current.kind(), statusOf(baseline.size, current.size()), baseline.size,
                    current.size(), {}};
  const std::span<const BaselineNode> before = baseline.children;
  const std::ranges::subrange after(current.children());
  // greater_equal also catches two equal neighbours, so duplicate names are refused as well as
  // misordered ones. The merge below would pair items wrongly on such a list.
  requireInvariant(std::ranges::adjacent_find(before, std::ranges::greater_equal{}, &BaselineNode::name) ==
                       before.end(),
                   "starting-scan children out of name order");
  result.children.reserve(std::max(before.size(), after.size()));
  std::size_t b = 0;
  std::size_t a = 0;
  while (b < before.size() || a < after.size()) {
    // The end-of-list tests come first so that neither list is indexed past its end. With a, c
    // before and b, c now, the merge removes a, adds b and compares the two c.
    if (a == after.size() || (b < before.size() && std::string_view(before[b].name) < after[a].name())) {
      result.children.push_back(removed(before[b++]));
    } else if (b == before.size() || after[a].name() < std::string_view(before[b].name)) {
      result.children.push_back(added(after[a++]));
    } else if (before[b].kind == after[a].kind()) {
      result.children.push_back(compare(before[b++], after[a++]));
    } else {
      // Same name but another kind: both sides advance together, since the names are used up on
      // both.
      result.children.push_back(added(after[a++]));
      result.children.push_back(removed(before[b++]));
    }
  }
  // An unchanged folder in which nothing changed below says nothing through its children.
  if (result.status == Status::unchanged && std::ranges::all_of(result.children, isQuiet)) {
    result.children.clear();
    // clear keeps the capacity reserved above, which would otherwise stay allocated for every
    // unchanged folder in the result.
    result.children.shrink_to_fit();
  }
  return result;
}

// Collects the entries below one node, the path of each visited node built in one buffer.
class EntryCollector {
 public:
  explicit EntryCollector(std::string_view rootPath) : path_(rootPath) {}

  // Depth-first walk that leaves path_ as it found it, which the recursion and the next sibling
  // rely on.
  void visitChildren(const GrowthNode& node) {
    const std::size_t parentLength = path_.size();
    for (const GrowthNode& child : node.children) {
      if (path_.empty() || path_.back() != '/') {
        path_.push_back('/');
      }
      path_.append(child.name);
      // A folder on both sides is entered even when its own size is unchanged, because changes
      // below it may cancel out.
      const bool standsAlone = child.kind != NodeKind::directory || child.status == Status::added ||
                               child.status == Status::removed;
      // An item that changed kind appears twice under one path, but the added one has a positive
      // delta and the removed one a negative, so they land in different lists. An added empty
      // folder has size 0 on both sides, goes to the other branch and yields nothing.
      if (standsAlone && child.currentSize != child.baselineSize) {
        (child.delta() > 0 ? growers_ : shrinkers_)
            .push_back({path_, child.name, child.delta(), child.currentSize, child.status});
      } else {
        visitChildren(child);
      }
      // Drops the name together with any slash added for it; a root path's own trailing slash is
      // within parentLength and stays.
      path_.resize(parentLength);
    }
  }

  std::vector<GrowthEntry>& growers() noexcept { return growers_; }
  std::vector<GrowthEntry>& shrinkers() noexcept { return shrinkers_; }

 private:
  std::string path_;
  std::vector<GrowthEntry> growers_;
  std::vector<GrowthEntry> shrinkers_;
};

// The first `limit` entries in the order `before` gives (a total order: paths in one list are
// unique).
template <typename Before>
void keepFirst(std::vector<GrowthEntry>& entries, std::size_t limit, Before before) {
  const std::size_t kept = std::min(limit, entries.size());
  // Only the first `kept` entries are put in order; the rest are left in no particular order and
  // cut off next.
  std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end(), before);
  entries.resize(kept);
}

}  // namespace

GrowthNode GrowthDiff::diff(const BaselineNode& baseline, const IndexNode& current) {
  return compare(baseline, current);
}

GrowthDiff::Entries GrowthDiff::entries(const GrowthNode& root, std::string_view rootPath, std::int64_t limit) {
  EntryCollector collector(rootPath);
  collector.visitChildren(root);
  // Clamped before the cast, since a negative limit would turn into a huge unsigned count and keep
  // everything.
  const std::size_t kept = limit < 0 ? 0 : static_cast<std::size_t>(limit);
  keepFirst(collector.growers(), kept, [](const GrowthEntry& left, const GrowthEntry& right) {
    return left.delta != right.delta ? left.delta > right.delta : left.path < right.path;
  });
  // Shrinkers have negative deltas, so the smaller value is the larger loss: -900 comes before
  // -20.
  keepFirst(collector.shrinkers(), kept, [](const GrowthEntry& left, const GrowthEntry& right) {
    return left.delta != right.delta ? left.delta < right.delta : left.path < right.path;
  });
  return {std::move(collector.growers()), std::move(collector.shrinkers())};
}

}  // namespace quorrel
