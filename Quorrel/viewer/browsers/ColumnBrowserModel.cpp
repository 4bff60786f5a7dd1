/*
 * Holds the state behind a column browser and drives the attached surface. `update` compares the
 * new inputs with the stored ones: a new parent path reloads column zero at once, a changed tree,
 * filter or selection set posts an incremental reload, and a pending selection is applied by a
 * posted task of its own. Row queries go through `sortedChildren`, which filters and sorts once
 * per key, and `boxFor`, whose boxes the surface holds by plain pointer. Boxes are therefore freed
 * only in `reloadColumnZero`, while the surface holds none.
 */
#include "Quorrel/viewer/browsers/ColumnBrowserModel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// The set wins over the single path, which counts only when the set is empty. The result decides
// which rows are highlighted; the columns opened follow `selectedPath` alone.
InvestigationPathSet desiredColumnBrowserSelection(const ColumnBrowserInputs& inputs) {
  if (!inputs.selectedPaths.empty()) {
    return inputs.selectedPaths;
  }
  if (inputs.selectedPath) {
    return {*inputs.selectedPath};
  }
  return {};
}

struct SizedPosition {
  std::int64_t size;
  std::uint32_t position;
};

// Largest first, equal sizes in the order given: a stable radix sort of the sizes, a byte at a
// time from the lowest, skipping the bytes every size shares (most of the high ones). A hundred
// thousand children sort in a few passes over them, where a comparison sort takes several times
// as long.
void sortLargestFirst(std::vector<SizedPosition>& items) {
  // Descending sizes as ascending keys; the sign bit flipped first keeps negative sizes in order.
  const auto keyOf = [](const SizedPosition& item) {
    // Size 5 becomes 0x7FFFFFFFFFFFFFFA and size 3 becomes 0x7FFFFFFFFFFFFFFC, so 5 comes first in
    // ascending key order.
    return ~(static_cast<std::uint64_t>(item.size) ^ (std::uint64_t{1} << 63));
  };
  // One pass counts all eight bytes; the counts stay right for later passes because moving items
  // does not change how often a byte value occurs.
  std::array<std::array<std::uint32_t, 256>, 8> counts{};
  for (const SizedPosition& item : items) {
    const std::uint64_t key = keyOf(item);
    for (std::size_t digit = 0; digit < 8; ++digit) {
      ++counts[digit][(key >> (8 * digit)) & 0xFF];
    }
  }
  std::vector<SizedPosition> scratch(items.size());
  for (std::size_t digit = 0; digit < 8; ++digit) {
    std::array<std::uint32_t, 256>& count = counts[digit];
    // A bucket holding every item means this pass would move nothing. An empty list matches too,
    // with a count of 0, so all passes are skipped.
    if (std::ranges::find(count, static_cast<std::uint32_t>(items.size())) != count.end()) {
      continue;  // one value of this byte throughout
    }
    std::uint32_t start = 0;
    for (std::uint32_t& each : count) {
      // Turns counts into the first slot of each bucket: counts 2, 0, 3 become 0, 2, 2.
      start += std::exchange(each, start);
    }
    for (const SizedPosition& item : items) {
      // Taking items in their current order and advancing the slot keeps ties in place, which the
      // passes over higher bytes rely on.
      scratch[count[(keyOf(item) >> (8 * digit)) & 0xFF]++] = item;
    }
    items.swap(scratch);
  }
}

}  // namespace

ColumnBrowserSurface::~ColumnBrowserSurface() = default;

std::string joinColumnBrowserPath(std::string_view parentPath, std::string_view name) {
  std::string path;
  path.reserve(parentPath.size() + 1 + name.size());
  path += parentPath;
  if (path.empty() || path.back() != '/') {
    path += '/';
  }
  path += name;
  return path;
}

std::size_t ColumnBrowserModel::CacheKeyHash::operator()(const CacheKey& key) const noexcept {
  std::size_t hash = std::hash<const void*>{}(&key.node.storage());
  hash ^= std::hash<std::string_view>{}(key.path) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  return hash ^ (std::hash<std::uint64_t>{}(key.revision) << 1);
}

std::shared_ptr<ColumnBrowserModel> ColumnBrowserModel::make(Executor& mainQueue, ColumnBrowserInputs inputs) {
  return std::shared_ptr<ColumnBrowserModel>(new ColumnBrowserModel(mainQueue, std::move(inputs)));
}

ColumnBrowserModel::ColumnBrowserModel(Executor& mainQueue, ColumnBrowserInputs inputs)
    : mainQueue_(mainQueue), inputs_(std::move(inputs)), desiredSelectedPaths_(desiredColumnBrowserSelection(inputs_)) {}

void ColumnBrowserModel::attach(ColumnBrowserSurface* surface) { surface_ = surface; }

void ColumnBrowserModel::load() {
  reloadColumnZero();
  scheduleSelectionSync();
}

// All comparisons must come before the new inputs are moved into `inputs_`. Returns the kind of
// reload chosen; a selection sync may be scheduled even when that is `none`.
ColumnBrowserModel::Reload ColumnBrowserModel::update(ColumnBrowserInputs next) {
  if (next.focusRequestID != inputs_.focusRequestID && surface_) {
    surface_->focus();
  }
  InvestigationPathSet desired = desiredColumnBrowserSelection(next);
  const bool pathChanged = next.parentPath != inputs_.parentPath;
  const bool setChanged = desired != desiredSelectedPaths_;
  const bool selectionChanged = next.selectedPath != inputs_.selectedPath || setChanged;
  const bool treeChanged = !next.parent.isSameNode(inputs_.parent) || next.snapshotVersion != inputs_.snapshotVersion ||
                           next.investigation.revision != inputs_.investigation.revision;
  inputs_ = std::move(next);
  desiredSelectedPaths_ = std::move(desired);
  // Stays set across updates until `syncSelection` clears it, so a change waiting for its task is
  // not lost when the next update changes nothing.
  externalSelectionNeedsApply_ = externalSelectionNeedsApply_ || selectionChanged || pathChanged || treeChanged;

  if (pathChanged) {
    clearCaches();
    reloadColumnZero();
    scheduleSelectionSync();
    return Reload::columnZero;
  }
  if (!treeChanged && !setChanged) {
    scheduleSelectionSync();
    return Reload::none;
  }
  // The rows' titles and highlights depend on all of these, so nothing cached stays.
  clearCaches();
  // Queued ahead of the selection sync, so on a queue that runs tasks in order the user's place is
  // restored first and the viewer's selection is applied last.
  scheduleIncrementalReload();
  scheduleSelectionSync();
  return Reload::incremental;
}

const ColumnBrowserModel::Box& ColumnBrowserModel::rootBox() {
  return boxFor(inputs_.parent, inputs_.parentPath, nullptr, 0);
}

std::size_t ColumnBrowserModel::numberOfChildren(const Box* item) {
  const Box& shown = item ? *item : rootBox();
  return sortedChildren(shown.node, shown.path).size();
}

const ColumnBrowserModel::Box& ColumnBrowserModel::child(const Box* item, std::size_t index) {
  const Box& shown = item ? *item : rootBox();
  const auto& children = sortedChildren(shown.node, shown.path);
  if (index >= children.size()) {
    return rootBox();
  }
  // `children` and `shown` stay valid while `boxFor` adds a box: boxes are allocated one by one,
  // and that call leaves the cache of sorted children alone.
  return boxFor(children[index], joinColumnBrowserPath(shown.path, children[index].name()), &shown, index);
}

ColumnBrowserRow ColumnBrowserModel::row(const Box& item) const {
  ColumnBrowserRow row;
  row.title = displayedName(item.node.name()) + "   " + formatFileByteCount(item.node.size());
  row.isSelected = desiredSelectedPaths_.contains(item.path);
  row.isDimmed = inputs_.investigation.rowPresentation(item.path) ==
                 InvestigationPresentationState::RowPresentation::deemphasized;
  return row;
}

std::optional<std::string> ColumnBrowserModel::toolTip() const {
  if (inputs_.investigation.isActive && !inputs_.investigation.membershipComplete) {
    return std::string(partialMembershipToolTip);
  }
  return std::nullopt;
}

// Decides by the full path, not the name. Include mode keeps context paths as well as matches;
// highlight mode hides nothing and leaves the dimming to `row`.
bool ColumnBrowserModel::keepsChild(const std::string& childPath) const {
  const InvestigationPresentationState& filter = inputs_.investigation;
  if (!filter.isActive) {
    return true;
  }
  switch (filter.mode) {
    case InvestigationFilterMode::includeMatches:
      return filter.matchedPaths->contains(childPath) || filter.contextPaths->contains(childPath);
    case InvestigationFilterMode::excludeMatches:
      return !filter.matchedPaths->contains(childPath);
    case InvestigationFilterMode::highlightOnly:
      return true;
  }
  return true;
}

// The reference returned lasts until `clearCaches`; adding other entries to the map does not move
// it.
const std::vector<IndexNode>& ColumnBrowserModel::sortedChildren(const IndexNode& node, const std::string& path) {
  CacheKey key{node, path, inputs_.investigation.revision};
  if (const auto cached = sortedChildrenCache_.find(key); cached != sortedChildrenCache_.end()) {
    return cached->second;
  }
  // Each kept child is held as it is read, in the stored order, and then only moved: holding them
  // in sorted order would visit their storages at random.
  const auto& children = node.children();
  std::vector<IndexNode> held;
  held.reserve(children.size());
  std::vector<SizedPosition> order;
  order.reserve(children.size());
  const bool filtering = inputs_.investigation.isActive && inputs_.investigation.mode != InvestigationFilterMode::highlightOnly;
  // One buffer reused for every child, so that filtering a large folder need not allocate a string
  // for each.
  std::string childPath;
  for (const IndexNodeView each : children) {
    if (filtering) {
      childPath.assign(path);
      if (childPath.empty() || childPath.back() != '/') {
        childPath += '/';
      }
      childPath += each.name();
      if (!keepsChild(childPath)) {
        continue;
      }
    }
    // The position is the index the child is about to take in `held`, so this must come before the
    // `emplace_back`. With the first of three children filtered out, the other two get 0 and 1.
    order.push_back({each.size(), static_cast<std::uint32_t>(held.size())});
    held.emplace_back(each);
  }
  sortLargestFirst(order);
  std::vector<IndexNode> kept;
  kept.reserve(order.size());
  for (const SizedPosition& each : order) {
    kept.push_back(std::move(held[each.position]));
  }
  return sortedChildrenCache_.emplace(std::move(key), std::move(kept)).first->second;
}

// Walks down one name at a time, looking each up among the visible children. With parent "/a", the
// path "/a/b/c" gives the row of "b" in "/a", then the row of "c" in "/a/b".
std::optional<std::vector<std::size_t>> ColumnBrowserModel::indexPath(std::string_view path) {
  const std::string& parentPath = inputs_.parentPath;
  if (path == parentPath) {
    return std::vector<std::size_t>{};
  }
  // The closing slash keeps "/ab" from passing as something below "/a"; the root already ends in
  // one.
  const std::string prefix = parentPath == "/" ? parentPath : parentPath + "/";
  if (!path.starts_with(prefix)) {
    return std::nullopt;
  }
  std::vector<std::size_t> rows;
  IndexNode node = inputs_.parent;
  std::string nodePath = parentPath;
  std::string_view rest = path.substr(prefix.size());
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    // Doubled or trailing slashes leave empty parts, which add no row.
    if (part.empty()) {
      continue;
    }
    const auto& children = sortedChildren(node, nodePath);
    const auto found = std::find_if(children.begin(), children.end(),
                                    [part](const IndexNode& each) { return each.name() == part; });
    if (found == children.end()) {
      return std::nullopt;
    }
    rows.push_back(static_cast<std::size_t>(found - children.begin()));
    nodePath = joinColumnBrowserPath(nodePath, part);
    node = *found;
  }
  return rows;
}

// The first box made for a node is the one returned until the box cache is cleared; path, parent
// and row are used only when a box is made.
const ColumnBrowserModel::Box& ColumnBrowserModel::boxFor(const IndexNode& node, std::string path, const Box* parent,
                                                          std::size_t row) {
  if (const auto cached = nodeBoxCache_.find(&node.storage()); cached != nodeBoxCache_.end()) {
    return *cached->second;
  }
  auto made = std::make_unique<Box>(Box{node, std::move(path), parent, row});
  const Box* box = made.get();
  boxes_.push_back(std::move(made));
  nodeBoxCache_.emplace(&node.storage(), box);
  return *box;
}

// Leaves `boxes_` alone because the surface may still point at them. A node asked for again before
// the reload gets a new box beside its old one.
void ColumnBrowserModel::clearCaches() {
  sortedChildrenCache_.clear();
  nodeBoxCache_.clear();
}

void ColumnBrowserModel::reloadColumnZero() {
  const auto forgetBoxes = [this] {
    // The cache points into `boxes_`, so both are emptied together.
    nodeBoxCache_.clear();
    boxes_.clear();
  };
  if (surface_) {
    surface_->reloadColumnZero(forgetBoxes);
  } else {
    // Without a surface no browser shows the boxes, so they can go at once.
    forgetBoxes();
  }
}

// Requests made before the task runs share it, and it reads the inputs as they stand by then. The
// weak pointer lets the model be destroyed while the task waits.
void ColumnBrowserModel::scheduleIncrementalReload() {
  if (incrementalReloadScheduled_) {
    return;
  }
  incrementalReloadScheduled_ = true;
  mainQueue_.post([weak = weak_from_this()] {
    if (const auto self = weak.lock()) {
      // Cleared even when no surface is attached; otherwise no later reload could be posted.
      self->incrementalReloadScheduled_ = false;
      if (self->surface_) {
        self->reloadIncrementally();
      }
    }
  });
}

// Posts nothing when no selection is pending or a sync is already queued.
void ColumnBrowserModel::scheduleSelectionSync() {
  if (!externalSelectionNeedsApply_ || externalSelectionSyncScheduled_) {
    return;
  }
  externalSelectionSyncScheduled_ = true;
  mainQueue_.post([weak = weak_from_this()] {
    if (const auto self = weak.lock()) {
      self->externalSelectionSyncScheduled_ = false;
      if (self->surface_) {
        self->syncSelection();
      }
    }
  });
}

void ColumnBrowserModel::reloadIncrementally() {
  // Names are copied out first because the reload frees the selected boxes. They are then looked
  // up again in the new tree, since rows may have shifted.
  std::vector<std::string> names;
  for (const Box* selected : surface_->selectedBoxes()) {
    names.emplace_back(selected->node.name());
  }
  reloadColumnZero();
  std::vector<std::size_t> rows;
  IndexNode node = inputs_.parent;
  std::string nodePath = inputs_.parentPath;
  for (const std::string& name : names) {
    const auto& children = sortedChildren(node, nodePath);
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&name](const IndexNode& each) { return each.name() == name; });
    if (found == children.end()) {
      // Keeps the place as far as it still exists: if "a", "b", "c" were open and "b" is gone,
      // only "a" is selected again.
      break;
    }
    rows.push_back(static_cast<std::size_t>(found - children.begin()));
    nodePath = joinColumnBrowserPath(nodePath, name);
    node = *found;
  }
  if (!rows.empty()) {
    surface_->showSelection(rows);
  }
  // The reload dropped the surface's selection, so the viewer's must be applied again; a sync
  // still queued serves for this.
  externalSelectionNeedsApply_ = true;
  scheduleSelectionSync();
}

// Called only with a surface attached. Without a selected path the surface is cleared; a path that
// cannot be reached through visible rows leaves its selection as it is.
void ColumnBrowserModel::syncSelection() {
  externalSelectionNeedsApply_ = false;
  if (!inputs_.selectedPath) {
    surface_->showSelection({});
    return;
  }
  if (const auto rows = indexPath(*inputs_.selectedPath)) {
    surface_->showSelection(*rows);
  }
}

}  // namespace quorrel
