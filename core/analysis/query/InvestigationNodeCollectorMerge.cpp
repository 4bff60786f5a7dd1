// Merging the collectors of a split walk's shares without ranking their matches again.
//
// Every path below an entered folder goes through one of its children: a share's match lies in
// one of its share's children or is one, and what lies below an entered child of an entered folder
// is placed the same way, one level down. So the children of the entered folders that lead to a
// kept match are ranked by their caseless names, each with "/" when a match lies below it, as the
// ranking by the tree does, and a match's place is its child's place, then its place in its share.
#include <algorithm>
#include <queue>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "core/analysis/query/InvestigationNodeCollector.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// A child of an entered folder leading to kept matches, placed among its siblings.
struct SplitChild {
  std::size_t folder;  // the entered folder it lies in
  std::string_view text;
  std::uint32_t index;  // among the folder's children
  bool below;
  std::size_t holder;  // a share, or kNoHolder for the entered folders' own collector
  std::uint32_t ref;   // the share's anchor; an entered folder; or a kept match of the entered folders'
  static constexpr std::size_t kNoHolder = static_cast<std::size_t>(-1);
};

// The places of the split's children, from the start down, the start's own place first.
class SplitChildPlacement {
 public:
  explicit SplitChildPlacement(std::vector<SplitChild> children) : children_(std::move(children)) {
    std::ranges::sort(children_, [](const SplitChild& left, const SplitChild& right) {
      return std::tie(left.folder, left.text, left.index) < std::tie(right.folder, right.text, right.index);
    });
    formPlaces_.resize(children_.size());
    places_.resize(children_.size());
  }

  // False when two children's caselessly equal names lead below both.
  bool place() { return placeFolder(0); }

  std::span<const SplitChild> children() const { return children_; }
  std::uint64_t formPlace(std::size_t child) const { return formPlaces_[child]; }
  std::uint64_t place(std::size_t child) const { return places_[child]; }

 private:
  bool placeFolder(std::size_t folder) {
    const auto group = std::ranges::equal_range(children_, folder, {}, &SplitChild::folder);
    const auto first = static_cast<std::size_t>(group.begin() - children_.begin());
    for (std::size_t each = first; each < first + group.size(); ++each) {
      const SplitChild& child = children_[each];
      const bool tiesPrevious = each > first && children_[each - 1].text == child.text;
      if (child.below && tiesPrevious) {
        return false;
      }
      if (child.below && child.holder == SplitChild::kNoHolder) {
        if (!placeFolder(child.ref)) {
          return false;
        }
        continue;
      }
      formPlaces_[each] = tiesPrevious ? nextFormPlace_ - 1 : nextFormPlace_++;
      places_[each] = nextPlace_++;
    }
    return true;
  }

  std::vector<SplitChild> children_;
  std::vector<std::uint64_t> formPlaces_;
  std::vector<std::uint64_t> places_;
  std::uint64_t nextFormPlace_ = 1;  // the start's own place is 0
  std::uint64_t nextPlace_ = 1;
};

}  // namespace

void InvestigationNodeCollector::rankShare() {
  keepBestRanked();
  std::ranges::sort(kept_, [this](const Kept& first, const Kept& second) { return precedes(first, second, true); });
  anchorShare();
}

// Finds the anchor of every kept match; the share's folder is folder 0.
void InvestigationNodeCollector::anchorShare() {
  std::vector<std::uint32_t> topFolder(folders_.size(), 0);  // the folder's ancestor-or-self in folder 0
  for (std::uint32_t folder = 1; folder < folders_.size(); ++folder) {
    const std::uint32_t parent = folders_[folder].parent;
    topFolder[folder] = parent == 0 ? folder : topFolder[parent];
  }
  std::unordered_map<std::uint64_t, std::uint32_t> anchorOf;  // by index and below
  keptAnchors_.reserve(kept_.size());
  for (const Kept& kept : kept_) {
    const bool below = kept.folder != 0;
    const std::uint32_t index = below ? folders_[topFolder[kept.folder]].index : kept.index;
    const auto [found, added] =
        anchorOf.try_emplace((std::uint64_t{index} << 1) | (below ? 1U : 0U), static_cast<std::uint32_t>(anchors_.size()));
    if (added) {
      const IndexNodeView child = below ? folders_[topFolder[kept.folder]].node : kept.node;
      Anchor anchor{index, below, matchingForm(child.name(), CaseSensitivity::insensitive)};
      if (below) {
        anchor.form += '/';
      }
      anchors_.push_back(std::move(anchor));
    }
    keptAnchors_.push_back(found->second);
  }
}

std::optional<InvestigationNodeCollector::Sorted> InvestigationNodeCollector::mergeShares(
    const std::vector<InvestigationNodeCollector*>& shares, const IndexSubtreeSplit& split) && {
  if (kept_.size() > capacity_) {
    keepBest(true);
  }
  // The entered folders' own texts, stable while the children point into them.
  std::vector<std::string> texts;
  texts.reserve(split.entered.size() + kept_.size());
  std::vector<SplitChild> children;
  for (std::uint32_t folder = 1; folder < split.entered.size(); ++folder) {
    texts.push_back(matchingForm(folders_[folder].node.name(), CaseSensitivity::insensitive) + '/');
    children.push_back({split.entered[folder].parent, texts.back(), folders_[folder].index, true,
                        SplitChild::kNoHolder, folder});
  }
  for (std::uint32_t each = 0; each < kept_.size(); ++each) {
    if (!kept_[each].isWalkStart) {
      texts.push_back(matchingForm(kept_[each].node.name(), CaseSensitivity::insensitive));
      children.push_back({kept_[each].folder, texts.back(), kept_[each].index, false, SplitChild::kNoHolder, each});
    }
  }
  for (std::size_t share = 0; share < shares.size(); ++share) {
    const std::vector<Anchor>& anchors = shares[share]->anchors_;
    for (std::uint32_t anchor = 0; anchor < anchors.size(); ++anchor) {
      children.push_back({split.shares[share].enteredFolder, anchors[anchor].form, anchors[anchor].index,
                          anchors[anchor].below, share, anchor});
    }
  }
  SplitChildPlacement placement(std::move(children));
  if (!placement.place()) {
    return std::nullopt;
  }
  // Every kept match's place, its child's above its own.
  std::vector<std::vector<std::size_t>> anchorChildren(shares.size());
  for (std::size_t share = 0; share < shares.size(); ++share) {
    anchorChildren[share].resize(shares[share]->anchors_.size());
  }
  for (std::size_t child = 0; child < placement.children().size(); ++child) {
    const SplitChild& placed = placement.children()[child];
    if (placed.holder != SplitChild::kNoHolder) {
      anchorChildren[placed.holder][placed.ref] = child;
    } else if (!placed.below) {
      kept_[placed.ref].formPlace = placement.formPlace(child) << 32;
      kept_[placed.ref].place = placement.place(child) << 32;
    }
  }
  for (Kept& kept : kept_) {
    if (kept.isWalkStart) {
      kept.formPlace = 0;
      kept.place = 0;
    }
  }
  std::ranges::sort(kept_, [this](const Kept& first, const Kept& second) { return precedes(first, second, true); });
  for (std::size_t share = 0; share < shares.size(); ++share) {
    InvestigationNodeCollector& collector = *shares[share];
    for (std::size_t each = 0; each < collector.kept_.size(); ++each) {
      Kept& kept = collector.kept_[each];
      const std::size_t child = anchorChildren[share][collector.keptAnchors_[each]];
      const bool below = placement.children()[child].below;
      kept.formPlace = (placement.formPlace(child) << 32) | (below ? kept.formPlace : 0);
      kept.place = (placement.place(child) << 32) | (below ? kept.place : 0);
    }
    adoptShareFolders(collector, static_cast<std::uint32_t>(split.shares[share].enteredFolder));
  }
  kept_ = mergedInOrder(shares);
  return std::move(*this).listKept();
}

// Takes the share's folders below its own, which is the entered folder `enteredFolder` here, and
// points its kept matches at them.
void InvestigationNodeCollector::adoptShareFolders(InvestigationNodeCollector& share, std::uint32_t enteredFolder) {
  const auto offset = static_cast<std::uint32_t>(folders_.size() - 1);
  const auto adopted = [&](std::uint32_t folder) { return folder == 0 ? enteredFolder : offset + folder; };
  const std::uint32_t depth = folders_[enteredFolder].depth;
  for (std::uint32_t folder = 1; folder < share.folders_.size(); ++folder) {
    const Folder& theirs = share.folders_[folder];
    folders_.push_back({theirs.node, adopted(theirs.parent), theirs.index, theirs.depth + depth});
  }
  for (Kept& kept : share.kept_) {
    kept.folder = adopted(kept.folder);
  }
}

// The first capacity_ of kept_ and the shares' kept matches, each already in result order.
std::vector<InvestigationNodeCollector::Kept> InvestigationNodeCollector::mergedInOrder(
    const std::vector<InvestigationNodeCollector*>& shares) {
  std::vector<const std::vector<Kept>*> lists{&kept_};
  for (const InvestigationNodeCollector* share : shares) {
    lists.push_back(&share->kept_);
  }
  using Head = std::pair<std::size_t, std::size_t>;  // a list, and the place of its first unmerged
  const auto after = [&](const Head& first, const Head& second) {
    return precedes((*lists[second.first])[second.second], (*lists[first.first])[first.second], true);
  };
  std::priority_queue<Head, std::vector<Head>, decltype(after)> heads(after);
  for (std::size_t list = 0; list < lists.size(); ++list) {
    if (!lists[list]->empty()) {
      heads.emplace(list, 0);
    }
  }
  std::vector<Kept> merged;
  merged.reserve(capacity_);
  while (!heads.empty() && merged.size() < capacity_) {
    const auto [list, place] = heads.top();
    heads.pop();
    merged.push_back((*lists[list])[place]);
    if (place + 1 < lists[list]->size()) {
      heads.emplace(list, place + 1);
    }
  }
  return merged;
}

}  // namespace quorrel
