#include "core/analysis/query/InvestigationNodeCollector.h"

#include <algorithm>
#include <array>
#include <ranges>
#include <utility>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "platform/invariant/Invariant.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// A child's path is its folder's path and its name joined by exactly one "/".
bool collectorNeedsSeparator(std::string_view folderPath) { return !folderPath.ends_with('/'); }

InvestigationMatchView collectorNamedView(const IndexNode& node) {
  InvestigationMatchView view = InvestigationQueryEvaluator::measuredView(node);
  InvestigationQueryEvaluator::addName(view, node);
  return view;
}

}  // namespace

InvestigationNodeCollector::InvestigationNodeCollector(std::int64_t capacity,
                                                       std::vector<InvestigationSortDescriptor> sort)
    : capacity_(static_cast<std::size_t>(capacity)), sort_(std::move(sort)) {
  requireInvariant(capacity >= 1, "a node collector needs room for at least one match");
}

std::uint32_t InvestigationNodeCollector::addWalkStart(const IndexNode& node, std::string_view path) {
  folders_.push_back({&node, kNoFolder});
  const auto folder = static_cast<std::uint32_t>(folders_.size() - 1);
  textOf(folder).path = path;
  starts_.push_back({node, std::string(path)});
  startFolders_.push_back(folder);
  return folder;
}

std::uint32_t InvestigationNodeCollector::addFolder(const IndexNode& node, std::uint32_t parent) {
  folders_.push_back({&node, parent});
  return static_cast<std::uint32_t>(folders_.size() - 1);
}

InvestigationNodeCollector::FolderText& InvestigationNodeCollector::textOf(std::uint32_t folder) {
  std::uint32_t& text = folders_[folder].text;
  if (text == kNoText) {
    text = static_cast<std::uint32_t>(texts_.size());
    texts_.emplace_back();
  }
  return texts_[text];
}

const InvestigationNodeCollector::FolderText* InvestigationNodeCollector::knownText(std::uint32_t folder) const {
  const std::uint32_t text = folders_[folder].text;
  return text == kNoText ? nullptr : &texts_[text];
}

const std::string& InvestigationNodeCollector::folderPath(std::uint32_t folder) {
  // The folders up to the nearest one whose path is known, then their paths from the top down.
  std::vector<std::uint32_t> unknown;
  std::uint32_t each = folder;
  for (; folders_[each].parent != kNoFolder; each = folders_[each].parent) {
    if (const FolderText* known = knownText(each); known != nullptr && !known->path.empty()) {
      break;
    }
    unknown.push_back(each);
  }
  for (const std::uint32_t child : unknown | std::views::reverse) {
    const std::string& parentPath = textOf(folders_[child].parent).path;
    const std::string_view name = folders_[child].node->name();
    std::string path;
    path.reserve(parentPath.size() + 1 + name.size());
    path = parentPath;
    if (collectorNeedsSeparator(path)) {
      path += '/';
    }
    path += name;
    textOf(child).path = std::move(path);
  }
  return textOf(folder).path;
}

// A folder's form is its parent's form, "/" and its name's form: "/" stands alone and combines
// with nothing around it, so each folder folds only its own name.
const std::string& InvestigationNodeCollector::folderForm(std::uint32_t folder) {
  std::vector<std::uint32_t> unknown;
  std::uint32_t each = folder;
  for (;; each = folders_[each].parent) {
    if (const FolderText* known = knownText(each); known != nullptr && !known->form.empty()) {
      break;
    }
    if (folders_[each].parent == kNoFolder) {  // a walk's start, whose path is known
      FolderText& start = textOf(each);
      start.form = matchingForm(start.path, CaseSensitivity::insensitive);
      break;
    }
    unknown.push_back(each);
  }
  for (const std::uint32_t child : unknown | std::views::reverse) {
    const std::uint32_t parent = folders_[child].parent;
    std::string form = textOf(parent).form;
    if (separatesChildren(parent)) {
      form += '/';
    }
    appendMatchingForm(folders_[child].node->name(), CaseSensitivity::insensitive, form);
    textOf(child).form = std::move(form);
  }
  return textOf(folder).form;
}

// Whether a child's path adds "/" to the folder's: only a walk's start may end in one already.
bool InvestigationNodeCollector::separatesChildren(std::uint32_t folder) const {
  return folders_[folder].parent != kNoFolder || collectorNeedsSeparator(knownText(folder)->path);
}

std::string InvestigationNodeCollector::pathOf(const Kept& kept) {
  const std::string& folder = folderPath(kept.folder);
  std::string path;
  path.reserve(folder.size() + 1 + kept.node->name().size());
  path = folder;
  if (!kept.isWalkStart) {
    if (collectorNeedsSeparator(path)) {
      path += '/';
    }
    path += kept.node->name();
  }
  return path;
}

InvestigationNodeCollector::Kept InvestigationNodeCollector::kept(const IndexNode& node, std::uint32_t folder,
                                                                  bool isWalkStart) {
  return {&node, node.size(), folder, isWalkStart,
          isWalkStart ? std::string() : matchingForm(node.name(), CaseSensitivity::insensitive)};
}

// The caseless order of two kept paths, read as their folders' forms, "/" and their names' forms:
// that is the form of the whole path, since "/" stands alone and combines with nothing around it.
std::weak_ordering InvestigationNodeCollector::pathFormOrder(const Kept& first, const Kept& second) {
  if (first.folder == second.folder && first.isWalkStart == second.isWalkStart) {
    return first.nameForm.compare(second.nameForm) <=> 0;
  }
  if (const std::optional<std::weak_ordering> ranked = rankedFormOrder(first, second)) {
    return *ranked;
  }
  const auto pieces = [this](const Kept& kept) {
    const std::string& folder = folderForm(kept.folder);
    const bool separated = !kept.isWalkStart && separatesChildren(kept.folder);
    return std::array<std::string_view, 3>{folder, separated ? "/" : "", kept.nameForm};
  };
  std::array<std::string_view, 3> left = pieces(first);
  std::array<std::string_view, 3> right = pieces(second);
  std::size_t leftPiece = 0;
  std::size_t rightPiece = 0;
  while (true) {
    while (leftPiece < left.size() && left[leftPiece].empty()) {
      ++leftPiece;
    }
    while (rightPiece < right.size() && right[rightPiece].empty()) {
      ++rightPiece;
    }
    if (leftPiece == left.size() || rightPiece == right.size()) {
      return (leftPiece == left.size() ? 0 : 1) <=> (rightPiece == right.size() ? 0 : 1);
    }
    std::string_view& leftText = left[leftPiece];
    std::string_view& rightText = right[rightPiece];
    const std::size_t length = std::min(leftText.size(), rightText.size());
    if (const int order = leftText.substr(0, length).compare(rightText.substr(0, length)); order != 0) {
      return order <=> 0;
    }
    leftText.remove_prefix(length);
    rightText.remove_prefix(length);
  }
}

// Two paths whose folders' forms differ before either ends are ordered as those forms, whatever
// follows them; only a form that starts another (or equals it) needs the pieces compared.
std::optional<std::weak_ordering> InvestigationNodeCollector::rankedFormOrder(const Kept& first,
                                                                              const Kept& second) const {
  if (formRanks_.empty() || first.isWalkStart || second.isWalkStart) {
    return std::nullopt;
  }
  const FormRank left = formRanks_[first.folder];
  const FormRank right = formRanks_[second.folder];
  if (left.rank < right.rank && right.rank > left.prefixEnd) {
    return std::weak_ordering::less;
  }
  if (right.rank < left.rank && left.rank > right.prefixEnd) {
    return std::weak_ordering::greater;
  }
  return std::nullopt;
}

// Ranks the forms of the kept matches' folders: sorted, the forms starting with one form follow it
// in one run, which ends at its prefixEnd.
void InvestigationNodeCollector::rankFolderForms() {
  std::vector<std::pair<std::string_view, std::uint32_t>> forms;  // form, folder
  std::vector<bool> listed(folders_.size(), false);
  for (const Kept& kept : kept_) {
    if (!kept.isWalkStart && !listed[kept.folder]) {
      listed[kept.folder] = true;
      forms.emplace_back(folderForm(kept.folder), kept.folder);
    }
  }
  std::ranges::sort(forms);
  std::vector<std::string_view> distinct;  // by rank
  std::vector<std::uint32_t> rankOf(forms.size());
  for (std::size_t index = 0; index < forms.size(); ++index) {
    if (distinct.empty() || distinct.back() != forms[index].first) {
      distinct.push_back(forms[index].first);
    }
    rankOf[index] = static_cast<std::uint32_t>(distinct.size() - 1);
  }
  std::vector<std::uint32_t> prefixEnd(distinct.size());
  std::vector<std::uint32_t> open;  // the ranks whose forms start the current one
  for (std::uint32_t rank = 0; rank < distinct.size(); ++rank) {
    while (!open.empty() && !distinct[rank].starts_with(distinct[open.back()])) {
      prefixEnd[open.back()] = rank - 1;
      open.pop_back();
    }
    open.push_back(rank);
  }
  for (const std::uint32_t rank : open) {
    prefixEnd[rank] = static_cast<std::uint32_t>(distinct.size() - 1);
  }
  formRanks_.assign(folders_.size(), {0, 0});
  for (std::size_t index = 0; index < forms.size(); ++index) {
    formRanks_[forms[index].second] = {rankOf[index], prefixEnd[rankOf[index]]};
  }
}

// InvestigationQueryEvaluator::precedes, with the kept forms in place of folding the paths again.
bool InvestigationNodeCollector::precedes(const Kept& first, const Kept& second) {
  for (const InvestigationSortDescriptor& descriptor : sort_) {
    std::weak_ordering order = std::weak_ordering::equivalent;
    if (descriptor.field == InvestigationSortField::path) {
      order = pathFormOrder(first, second);
    } else if (descriptor.field == InvestigationSortField::sizeBytes) {
      order = first.sizeBytes <=> second.sizeBytes;
    } else {
      order = InvestigationQueryEvaluator::compare(collectorNamedView(*first.node), collectorNamedView(*second.node),
                                                   descriptor.field);
    }
    if (order != 0) {
      return descriptor.direction == InvestigationSortDirection::ascending ? order < 0 : order > 0;
    }
  }
  if (const std::weak_ordering order = pathFormOrder(first, second); order != 0) {
    return order < 0;
  }
  return pathOf(first) < pathOf(second);  // bytes; a proper prefix first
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
    order = InvestigationQueryEvaluator::compare(match, InvestigationQueryEvaluator::measuredView(*other.node),
                                                 first.field);
  }
  return first.direction == InvestigationSortDirection::ascending ? order : 0 <=> order;
}

bool InvestigationNodeCollector::dropsByFirstKey(const InvestigationMatchView& match) const {
  return full_ && firstKeyOrder(match, kept_[capacity_ - 1]) > 0;
}

bool InvestigationNodeCollector::weighsWhole(const InvestigationMatchView& match) const {
  return full_ && firstKeyOrder(match, kept_[capacity_ - 1]) >= 0;
}

void InvestigationNodeCollector::offer(const InvestigationMatchView& match, const IndexNode& node,
                                       std::uint32_t folder, bool isWalkStart) {
  if (weighsWhole(match)) {
    // A tie on the first key: the whole order decides, folding the two paths only from where
    // they differ.
    const Kept& last = kept_[capacity_ - 1];
    if (lastPath_.empty()) {
      lastPath_ = pathOf(last);
    }
    InvestigationMatchView lastView = collectorNamedView(*last.node);
    lastView.path = lastPath_;
    if (!InvestigationQueryEvaluator::precedes(match, lastView, sort_)) {
      return;
    }
  }
  kept_.push_back(kept(node, folder, isWalkStart));
  if (kept_.size() == (full_ ? 2 * capacity_ : capacity_)) {
    keepBest();
  }
}

// Drops all but the first capacity_ kept matches, leaving the last of them at capacity_ - 1.
void InvestigationNodeCollector::keepBest() {
  const auto last = kept_.begin() + static_cast<std::ptrdiff_t>(capacity_ - 1);
  std::ranges::nth_element(kept_, last, [this](const Kept& first, const Kept& second) {
    return precedes(first, second);
  });
  kept_.resize(capacity_);
  if (!full_) {
    kept_.reserve(2 * capacity_);  // room until the next selection, taken once the walk fills it
  }
  full_ = true;
  lastPath_.clear();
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
    Listing::Folder entry{entered.node, Listing::kNoFolder, 0};
    if (entered.parent == kNoFolder) {
      entry.node = nullptr;  // a start is read from its own handle
      entry.start = static_cast<std::uint32_t>(std::ranges::find(startFolders_, each) - startFolders_.begin());
    } else {
      entry.parent = listed[entered.parent];
    }
    listed[each] = static_cast<std::uint32_t>(sorted.listing.folders.size());
    sorted.listing.folders.push_back(entry);
    sorted.nodes.context.push_back(&entered.node->storage());
  }
  return listed[folder];
}

InvestigationNodeCollector::Sorted InvestigationNodeCollector::sorted() && {
  if (kept_.size() > capacity_) {
    keepBest();
  }
  rankFolderForms();
  std::ranges::sort(kept_, [this](const Kept& first, const Kept& second) { return precedes(first, second); });
  formRanks_.clear();
  Sorted sorted;
  sorted.listing.rows.reserve(kept_.size());
  sorted.nodes.matched.reserve(kept_.size());
  std::vector<std::uint32_t> listed(folders_.size(), InvestigationNodeResult::Listing::kNoFolder);
  for (const Kept& kept : kept_) {
    sorted.nodes.matched.push_back(&kept.node->storage());
    if (!kept.isWalkStart) {
      sorted.nodes.context.push_back(&kept.node->storage());
    }
    sorted.listing.rows.push_back(
        {kept.isWalkStart ? nullptr : kept.node, listFolder(kept.folder, listed, sorted), kept.isWalkStart});
  }
  sorted.listing.starts = std::move(starts_);
  kept_.clear();
  full_ = false;
  lastPath_.clear();
  folders_.clear();
  texts_.clear();
  starts_.clear();
  startFolders_.clear();
  return sorted;
}

}  // namespace quorrel
