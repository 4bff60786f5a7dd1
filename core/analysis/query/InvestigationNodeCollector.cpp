#include "core/analysis/query/InvestigationNodeCollector.h"

#include <algorithm>
#include <numeric>
#include <ranges>
#include <utility>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "platform/invariant/Invariant.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// A child's path is its folder's path and its name joined by exactly one "/".
bool collectorNeedsSeparator(std::string_view folderPath) { return !folderPath.ends_with('/'); }

}  // namespace

InvestigationNodeCollector::InvestigationNodeCollector(std::int64_t capacity,
                                                       std::vector<InvestigationSortDescriptor> sort)
    : capacity_(static_cast<std::size_t>(capacity)), sort_(std::move(sort)) {
  requireInvariant(capacity >= 1, "a node collector needs room for at least one match");
}

std::uint32_t InvestigationNodeCollector::addWalkStart(IndexNodeView node, std::string_view path) {
  folders_.push_back({node, kNoFolder, 0, 0});
  const auto folder = static_cast<std::uint32_t>(folders_.size() - 1);
  pathText(folder) = path;
  starts_.push_back({IndexNode(node), std::string(path)});
  startFolders_.push_back(folder);
  return folder;
}

std::uint32_t InvestigationNodeCollector::addFolder(IndexNodeView node, std::uint32_t parent) {
  folders_.push_back({node, parent, indexInParent(parent, node), folders_[parent].depth + 1});
  return static_cast<std::uint32_t>(folders_.size() - 1);
}

std::string& InvestigationNodeCollector::pathText(std::uint32_t folder) {
  std::uint32_t& text = folders_[folder].text;
  if (text == kNoText) {
    text = static_cast<std::uint32_t>(paths_.size());
    paths_.emplace_back();
  }
  return paths_[text];
}

const std::string& InvestigationNodeCollector::folderPath(std::uint32_t folder) {
  // The folders up to the nearest one whose path is known, then their paths from the top down.
  std::vector<std::uint32_t> unknown;
  for (std::uint32_t each = folder; folders_[each].parent != kNoFolder && folders_[each].text == kNoText;
       each = folders_[each].parent) {
    unknown.push_back(each);
  }
  for (const std::uint32_t child : unknown | std::views::reverse) {
    const std::string& parentPath = pathText(folders_[child].parent);
    const std::string_view name = folders_[child].node.name();
    std::string path;
    path.reserve(parentPath.size() + 1 + name.size());
    path = parentPath;
    if (collectorNeedsSeparator(path)) {
      path += '/';
    }
    path += name;
    pathText(child) = std::move(path);
  }
  return pathText(folder);
}

std::string InvestigationNodeCollector::pathOf(const Kept& kept) {
  const std::string& folder = folderPath(kept.folder);
  std::string path;
  path.reserve(folder.size() + 1 + kept.node.name().size());
  path = folder;
  if (!kept.isWalkStart) {
    if (collectorNeedsSeparator(path)) {
      path += '/';
    }
    path += kept.node.name();
  }
  return path;
}

// What InvestigationQueryEvaluator::compare gives for the two nodes' views, read straight from the
// nodes: a walk weighs most nodes of a query sorted by name, kind or extension against the last
// match kept. Not for paths.
std::weak_ordering InvestigationNodeCollector::keyOrder(const Kept& first, const Kept& second,
                                                        InvestigationSortField field) {
  switch (field) {
    case InvestigationSortField::sizeBytes:
      return first.sizeBytes <=> second.sizeBytes;
    case InvestigationSortField::name:
      return compareText(first.node.name(), second.node.name(), CaseSensitivity::insensitive);
    case InvestigationSortField::nodeKind:  // lower-case ASCII names: byte order is their caseless order
      return rawValue(first.node.kind()) <=> rawValue(second.node.kind());
    case InvestigationSortField::fileExtension:
      return compareText(InvestigationQueryEvaluator::spelledExtension(first.node).value_or(""),
                         InvestigationQueryEvaluator::spelledExtension(second.node).value_or(""),
                         CaseSensitivity::insensitive);
    case InvestigationSortField::modifiedAt:
    case InvestigationSortField::path:
      break;
  }
  return InvestigationQueryEvaluator::compare(InvestigationQueryEvaluator::measuredView(first.node),
                                              InvestigationQueryEvaluator::measuredView(second.node), field);
}

bool InvestigationNodeCollector::precedes(const Kept& first, const Kept& second, bool byPlaces) {
  std::optional<PathOrder> paths;
  const auto pathsOrder = [&]() -> const PathOrder& {
    if (!paths) {
      paths = byPlaces ? PathOrder{first.formPlace <=> second.formPlace, first.place <=> second.place}
                       : pathOrder(first, second);
    }
    return *paths;
  };
  for (const InvestigationSortDescriptor& descriptor : sort_) {
    const std::weak_ordering order = descriptor.field == InvestigationSortField::path
                                         ? pathsOrder().form
                                         : keyOrder(first, second, descriptor.field);
    if (order != 0) {
      return descriptor.direction == InvestigationSortDirection::ascending ? order < 0 : order > 0;
    }
  }
  const PathOrder& order = pathsOrder();
  return order.form != 0 ? order.form < 0 : order.bytes < 0;
}

InvestigationNodeCollector::PathOrder InvestigationNodeCollector::pathOrder(const Kept& first, const Kept& second) {
  if (std::optional<PathOrder> order = treePathOrder(first, second)) {
    return *order;
  }
  const std::string left = pathOf(first);
  const std::string right = pathOf(second);
  return {compareText(left, right, CaseSensitivity::insensitive), left <=> right};
}

// Two paths below one start part where they lie in different children of a folder: they are
// ordered as those children's names, with "/" after the name of one they lie below. Nothing when
// the start differs, or two sibling folders' names are caselessly equal (their contents interleave).
std::optional<InvestigationNodeCollector::PathOrder> InvestigationNodeCollector::treePathOrder(const Kept& first,
                                                                                                const Kept& second) {
  if (first.isWalkStart || second.isWalkStart) {
    return std::nullopt;
  }
  if (weighed_.folder == first.folder && weighed_.other == &second.node.storage() && weighed_.otherFolder == second.folder) {
    return weighed_.order;
  }
  struct Side {
    IndexNodeView child;
    bool below;
    std::uint32_t folder;
  };
  Side left{first.node, false, first.folder};
  Side right{second.node, false, second.folder};
  const auto climb = [this](Side& side) {
    side = {folders_[side.folder].node, true, folders_[side.folder].parent};
  };
  while (folders_[left.folder].depth > folders_[right.folder].depth) {
    climb(left);
  }
  while (folders_[right.folder].depth > folders_[left.folder].depth) {
    climb(right);
  }
  while (left.folder != right.folder) {
    if (folders_[left.folder].parent == kNoFolder) {
      return std::nullopt;
    }
    climb(left);
    climb(right);
  }
  const auto remembered = [&](PathOrder order) {
    if (left.below) {
      weighed_ = {first.folder, &second.node.storage(), second.folder, order};
    }
    return order;
  };
  if (left.child.isSameNode(right.child)) {  // one lies below the other, or they are one
    return remembered({left.below <=> right.below, left.below <=> right.below});
  }
  leftText_ = left.child->name();
  rightText_ = right.child->name();
  if (left.below) {
    leftText_ += '/';
  }
  if (right.below) {
    rightText_ += '/';
  }
  const std::weak_ordering form = compareText(leftText_, rightText_, CaseSensitivity::insensitive);
  if (form == 0 && left.below) {
    return std::nullopt;
  }
  return remembered({form, leftText_ <=> rightText_});
}

// `match` against `other` by the first sort key when it is a size, date or kind; equivalent otherwise.
std::weak_ordering InvestigationNodeCollector::firstKeyOrder(const InvestigationMatchView& match,
                                                             const Kept& other) const {
  if (sort_.empty()) {
    return std::weak_ordering::equivalent;
  }
  const InvestigationSortDescriptor& first = sort_.front();
  std::weak_ordering order = std::weak_ordering::equivalent;
  if (first.field == InvestigationSortField::sizeBytes) {
    order = match.sizeBytes <=> other.sizeBytes;
  } else if (first.field == InvestigationSortField::modifiedAt || first.field == InvestigationSortField::nodeKind) {
    order = InvestigationQueryEvaluator::compare(match, InvestigationQueryEvaluator::measuredView(other.node),
                                                 first.field);
  }
  return first.direction == InvestigationSortDirection::ascending ? order : 0 <=> order;
}

// The text a name or extension first sort key reads of a node.
std::string_view InvestigationNodeCollector::sortText(IndexNodeView node) const {
  return sort_.front().field == InvestigationSortField::name
             ? node.name()
             : InvestigationQueryEvaluator::spelledExtension(node).value_or("");
}

// `offered` against the last kept match by the first sort key. A name or extension is weighed by
// its matching form, whose byte order is compareText's; the last kept match's form is worked out
// once for all the offers weighed against it, which nearly every node of the walk is.
std::weak_ordering InvestigationNodeCollector::offerOrder(const InvestigationMatchView& match, const Kept& offered) {
  const Kept& last = kept_[capacity_ - 1];
  if (sort_.empty() || (sort_.front().field != InvestigationSortField::name &&
                        sort_.front().field != InvestigationSortField::fileExtension)) {
    return firstKeyOrder(match, last);
  }
  if (boundaryNode_ != &last.node.storage()) {
    boundaryNode_ = &last.node.storage();
    boundaryForm_ = matchingForm(sortText(last.node), CaseSensitivity::insensitive);
  }
  const std::weak_ordering order =
      compareTextToForm(sortText(offered.node), boundaryForm_, CaseSensitivity::insensitive, offerForm_);
  return sort_.front().direction == InvestigationSortDirection::ascending ? order : 0 <=> order;
}

void InvestigationNodeCollector::offer(const InvestigationMatchView& match, IndexNodeView node,
                                       std::uint32_t folder, bool isWalkStart) {
  Kept offered{node, node.size(), folder, 0, isWalkStart};
  if (full_) {
    const std::weak_ordering first = offerOrder(match, offered);
    if (first > 0 || (first == 0 && !precedes(offered, kept_[capacity_ - 1], false))) {
      return;
    }
  }
  offered.index = isWalkStart ? 0 : indexInParent(folder, node);
  kept_.push_back(offered);
  if (kept_.size() == (full_ ? 2 * capacity_ : capacity_)) {
    keepBest(false);
  }
}

// Drops all but the first capacity_ kept matches, leaving the last of them at capacity_ - 1.
// When the first sort key is not the path, only the matches that tie with the last kept one by
// that key need their paths ranked, unless `ranksAll` asks for places that order all kept.
void InvestigationNodeCollector::keepBest(bool ranksAll) {
  auto tied = std::ranges::subrange(kept_.begin(), kept_.end());
  if (!ranksAll && ranksByFirstKey()) {
    tied = sortsByText() ? tiedByForms() : tiedByFirstKey();
  }
  const auto last = kept_.begin() + static_cast<std::ptrdiff_t>(capacity_ - 1);  // kept_ may have moved
  rankKept(tied);
  std::ranges::nth_element(tied, last, [this](const Kept& first, const Kept& second) {
    return precedes(first, second, true);
  });
  kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(capacity_), kept_.end());
  if (!full_) {
    kept_.reserve(2 * capacity_);  // room until the next selection, taken once the walk fills it
  }
  full_ = true;
}

// Puts the first capacity_ - 1 kept matches by the first sort key before the one at capacity_ - 1
// and the rest after it; answers those that tie with it by that key, which only the paths order.
std::ranges::subrange<std::vector<InvestigationNodeCollector::Kept>::iterator>
InvestigationNodeCollector::tiedByFirstKey() {
  const auto last = kept_.begin() + static_cast<std::ptrdiff_t>(capacity_ - 1);
  std::ranges::nth_element(kept_, last, [this](const Kept& first, const Kept& second) {
    return firstKeyOrder(first, second) < 0;
  });
  const Kept cut = *last;
  const auto before = [this, &cut](const Kept& kept) { return firstKeyOrder(kept, cut) < 0; };
  const auto ties = [this, &cut](const Kept& kept) { return firstKeyOrder(kept, cut) == 0; };
  return {std::partition(kept_.begin(), last + 1, before), std::partition(last + 1, kept_.end(), ties)};
}

// The same for a name or extension first key, each kept match's text folded once, not at each of
// the many comparisons that weigh it.
std::ranges::subrange<std::vector<InvestigationNodeCollector::Kept>::iterator>
InvestigationNodeCollector::tiedByForms() {
  keptForms_.clear();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> spans;  // offset and length in keptForms_
  spans.reserve(kept_.size());
  for (const Kept& kept : kept_) {
    const auto offset = static_cast<std::uint32_t>(keptForms_.size());
    appendMatchingForm(sortText(kept.node), CaseSensitivity::insensitive, keptForms_);
    spans.emplace_back(offset, static_cast<std::uint32_t>(keptForms_.size()) - offset);
  }
  const bool ascending = sort_.front().direction == InvestigationSortDirection::ascending;
  const auto order = [&](std::uint32_t first, std::uint32_t second) {
    const std::string_view forms(keptForms_);
    const std::weak_ordering byForm = forms.substr(spans[first].first, spans[first].second) <=>
                                      forms.substr(spans[second].first, spans[second].second);
    return ascending ? byForm : 0 <=> byForm;
  };
  std::vector<std::uint32_t> places(kept_.size());
  std::iota(places.begin(), places.end(), 0U);
  const auto last = places.begin() + static_cast<std::ptrdiff_t>(capacity_ - 1);
  std::ranges::nth_element(places, last, [&](std::uint32_t first, std::uint32_t second) {
    return order(first, second) < 0;
  });
  const std::uint32_t cut = *last;
  const auto tiedFrom = std::partition(places.begin(), last + 1, [&](std::uint32_t each) { return order(each, cut) < 0; });
  const auto tiedTo = std::partition(last + 1, places.end(), [&](std::uint32_t each) { return order(each, cut) == 0; });
  reordered_.clear();
  for (const std::uint32_t each : places) {
    reordered_.push_back(kept_[each]);
  }
  std::swap(kept_, reordered_);  // both keep their room for the next selection
  return {kept_.begin() + (tiedFrom - places.begin()), kept_.begin() + (tiedTo - places.begin())};
}

bool InvestigationNodeCollector::sortsByText() const {
  return !sort_.empty() && (sort_.front().field == InvestigationSortField::name ||
                            sort_.front().field == InvestigationSortField::fileExtension);
}

void InvestigationNodeCollector::keepBestRanked() {
  if (kept_.size() <= capacity_) {
    rankKept(kept_);
  } else if (ranksByFirstKey()) {
    keepBest(false);  // ranks the ties at the cut alone: then only what is left needs ranking
    rankKept(kept_);
  } else {
    keepBest(true);
  }
}

bool InvestigationNodeCollector::ranksByFirstKey() const {
  if (sort_.empty()) {
    return false;
  }
  return sort_.front().field != InvestigationSortField::path;
}

// The two by the first sort key, which ranksByFirstKey.
std::weak_ordering InvestigationNodeCollector::firstKeyOrder(const Kept& first, const Kept& second) const {
  const std::weak_ordering order = keyOrder(first, second, sort_.front().field);
  return sort_.front().direction == InvestigationSortDirection::ascending ? order : 0 <=> order;
}

// The place of `folder` in the listing, listing it and the folders above it first when they are
// not yet; each newly listed folder is marked as context.
std::uint32_t InvestigationNodeCollector::listFolder(std::uint32_t folder, std::vector<std::uint32_t>& listed,
                                                    Sorted& sorted) const {
  using Listing = InvestigationNodeResult::Listing;
  std::vector<std::uint32_t> unlisted;
  for (std::uint32_t each = folder; each != kNoFolder && listed[each] == Listing::kNoFolder;
       each = folders_[each].parent) {
    unlisted.push_back(each);
  }
  for (const std::uint32_t each : unlisted | std::views::reverse) {
    const Folder& entered = folders_[each];
    Listing::Folder entry{&entered.node.storage(), Listing::kNoFolder, 0};
    if (entered.parent == kNoFolder) {
      entry.node = nullptr;  // a start is read from its own handle
      entry.start = static_cast<std::uint32_t>(std::ranges::find(startFolders_, each) - startFolders_.begin());
    } else {
      entry.parent = listed[entered.parent];
    }
    listed[each] = static_cast<std::uint32_t>(sorted.listing.folders.size());
    sorted.listing.folders.push_back(entry);
    sorted.nodes.context.push_back(&entered.node.storage());
  }
  return listed[folder];
}

InvestigationNodeCollector::Sorted InvestigationNodeCollector::sorted() && {
  keepBestRanked();
  std::ranges::sort(kept_, [this](const Kept& first, const Kept& second) { return precedes(first, second, true); });
  return std::move(*this).listKept();
}

// Lists kept_ in its order.
InvestigationNodeCollector::Sorted InvestigationNodeCollector::listKept() && {
  Sorted sorted;
  sorted.listing.rows.reserve(kept_.size());
  sorted.nodes.matched.reserve(kept_.size());
  std::vector<std::uint32_t> listed(folders_.size(), InvestigationNodeResult::Listing::kNoFolder);
  for (const Kept& kept : kept_) {
    sorted.nodes.matched.push_back(&kept.node.storage());
    if (!kept.isWalkStart) {
      sorted.nodes.context.push_back(&kept.node.storage());
    }
    sorted.listing.rows.push_back(
        {kept.isWalkStart ? nullptr : &kept.node.storage(), listFolder(kept.folder, listed, sorted), kept.isWalkStart});
  }
  sorted.listing.starts = std::move(starts_);
  kept_.clear();
  full_ = false;
  weighed_ = {};
  folders_.clear();
  paths_.clear();
  folderForms_.clear();
  starts_.clear();
  startFolders_.clear();
  return sorted;
}

}  // namespace quorrel
