/*
 * Drives the side pane's list, its deeper lanes and its path chain from one set of inputs. update
 * stores new inputs and, while the pane is shown, requests rows; finished builds come back through
 * changed(). Clicks and keys work out a new selection from the inputs and hand it to the actions
 * without storing it here, so it takes effect once it returns through update. disappear stops the
 * builds and the chain, and appear starts them again from the latest inputs.
 */
#include "Quorrel/viewer/browsers/FileTreeSidePaneModel.h"

#include <algorithm>
#include <utility>

#include "Quorrel/viewer/browsers/FileTreeRowTexts.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

// The chain's callback and the row handler hold a bare this, so the object must stay at its
// address while they can be called.
FileTreeSidePaneModel::FileTreeSidePaneModel(Executor& background, Executor& mainQueue, Clock& clock,
                                             FileTreeSidePaneActions actions)
    : background_(background),
      mainQueue_(mainQueue),
      actions_(std::move(actions)),
      rowModel_(FileTreeRowModel::make(background, mainQueue)),
      chain_(clock, mainQueue, [this](const std::string&, PathChainTransition transition) {
        if (onChainMoved_) {
          onChainMoved_(transition);
        }
      }) {
  rowModel_->setOnRowsChanged([this] { changed(); });
}

void FileTreeSidePaneModel::update(FileTreeSidePaneInputs inputs, const PathChainAnimationSettings& chain) {
  // The new inputs must be in place before requestRows, which reads them; of the old ones only the
  // folder path is kept, as the start of the chain's move.
  const std::string oldParent = std::exchange(inputs_, std::move(inputs)).parentPath;
  // A hidden pane skips the animation, since appear sets the chain to the current folder anyway.
  if (shown_ && oldParent != inputs_.parentPath) {
    chain_.animateChain(oldParent, inputs_.parentPath, inputs_.rootPath, chain);
  }
  if (shown_) {
    requestRows();
  }
}

void FileTreeSidePaneModel::appear() {
  shown_ = true;
  chain_.appear(inputs_.parentPath);
  requestRows();
}

void FileTreeSidePaneModel::disappear() {
  shown_ = false;
  // Resetting also forgets the last key, so the request made by appear builds afresh even when
  // nothing has changed. The old rows stay readable until then.
  rowModel_->reset();
  for (auto& [path, lane] : laneModels_) {
    lane->reset();
  }
  chain_.stop();
}

// The revisions are common to the main list and all lanes, so a change of filter, snapshot or
// aggregation gives each of them a new key and thus a new build.
FileTreeRowRequestKey FileTreeSidePaneModel::keyFor(const std::string& path, const IndexNode& node) const {
  return {path, node, inputs_.investigation.revision, inputs_.snapshotVersion, inputs_.aggregationRevision};
}

void FileTreeSidePaneModel::requestRows() {
  rowModel_->requestRows(keyFor(inputs_.parentPath, inputs_.parent),
                         {inputs_.parent, inputs_.parentPath, inputs_.investigation, inputs_.aggregatedPaths});
}

void FileTreeSidePaneModel::changed() const {
  if (onChange_) {
    onChange_();
  }
}

std::vector<std::string> FileTreeSidePaneModel::rowPaths() const {
  std::vector<std::string> paths;
  paths.reserve(rows().size());
  for (const FileTreeRow& row : rows()) {
    paths.push_back(row.path);
  }
  return paths;
}

std::vector<PathChainSegment> FileTreeSidePaneModel::chainSegments() const {
  return pathChainSegments(inputs_.rootPath, chainPath(),
                           inputs_.rootName.empty() ? std::nullopt : std::optional(inputs_.rootName));
}

BrowserItemSelection FileTreeSidePaneModel::effectiveSelection() const {
  // An item selection wins even when it is empty. Otherwise the single selected path serves as a
  // selection with focus and anchor on it.
  if (inputs_.itemSelection) {
    return *inputs_.itemSelection;
  }
  if (inputs_.selectedPath) {
    return {{*inputs_.selectedPath}, inputs_.selectedPath, inputs_.selectedPath, {}};
  }
  return {};
}

void FileTreeSidePaneModel::applySelection(BrowserItemSelection selection) {
  listFocused_ = true;
  // This handler takes the whole selection, and setSelectedPath is then not called. Without it the
  // selection is cut down to one path.
  if (actions_.onItemSelectionChange) {
    actions_.onItemSelectionChange(std::move(selection));
    return;
  }
  std::optional<std::string> path;
  // The focus may lie on a path that was just toggled off, so it counts only while selected; else
  // the smallest path is taken. With "/a/x" and "/a/y" selected and the focus on "/a/z", the
  // result is "/a/x".
  if (selection.focusedPath && selection.paths.contains(*selection.focusedPath)) {
    path = selection.focusedPath;
  } else if (!selection.paths.empty()) {
    path = *std::ranges::min_element(selection.paths);
  }
  if (actions_.setSelectedPath) {
    actions_.setSelectedPath(std::move(path));
  }
}

void FileTreeSidePaneModel::click(const std::string& path, std::span<const std::string> orderedPaths,
                                  FileTreeModifiers modifiers) {
  BrowserItemSelection selection = effectiveSelection();
  // Control alone toggles the path, and focus and anchor move to it even when it was removed.
  // Control-clicking b in {a, b} leaves {a}, focus on b and an empty range base.
  if (modifiers.control && !modifiers.shift) {
    if (!selection.paths.erase(path)) {
      selection.paths.insert(path);
    }
    selection.focusedPath = path;
    selection.anchorPath = path;
    selection.rangeBase = selection.paths.contains(path) ? BrowserItemSelection::PathSet{path}
                                                         : BrowserItemSelection::PathSet{};
  } else if (modifiers.shift) {
    // The range follows orderedPaths, which must therefore be in the order shown.
    selection.select(path, orderedPaths, /*extending=*/true, /*toggling=*/modifiers.control);
  } else {
    selection = BrowserItemSelection::single(path);
  }
  applySelection(std::move(selection));
}

void FileTreeSidePaneModel::openRow(const std::string& path) {
  // The node is looked up from the listed folder down, not among rows(), because a lane's row can
  // lie several levels deeper. A file or a path no longer there opens nothing.
  const std::optional<IndexNodeView> node = fileTreeNodeBelow(inputs_.parent, inputs_.parentPath, path);
  if (node && node->kind() == NodeKind::directory && actions_.onBrowse) {
    actions_.onBrowse(path);
  }
}

void FileTreeSidePaneModel::applyOnNextTurn(BrowserItemSelection selection) {
  // The selection was worked out at the key press and is only delivered here. The task can outlive
  // this object, so it looks at alive_ through a weak pointer before it touches this.
  mainQueue_.post([this, alive = std::weak_ptr<bool>(alive_), selection = std::move(selection)]() mutable {
    if (alive.lock()) {
      applySelection(std::move(selection));
    }
  });
}

bool FileTreeSidePaneModel::preview(FileTreeModifiers modifiers) {
  // False leaves the key unhandled: any modifier or a missing selection does so, while a missing
  // preview handler still counts as handled.
  if (modifiers.shift || modifiers.control || modifiers.alt || modifiers.meta || !inputs_.selectedPath) {
    return false;
  }
  if (actions_.preview) {
    actions_.preview(*inputs_.selectedPath);
  }
  return true;
}

bool FileTreeSidePaneModel::handleTableKey(FileTreeKey key, FileTreeModifiers modifiers) {
  switch (key) {
    case FileTreeKey::up:
    case FileTreeKey::down: {
      if (rows().empty()) {
        return false;
      }
      BrowserItemSelection selection = effectiveSelection();
      selection.moveFocus(rowPaths(), key == FileTreeKey::down, modifiers.shift);
      applyOnNextTurn(std::move(selection));
      return true;
    }
    case FileTreeKey::enter: {
      if (!inputs_.selectedPath) {
        return false;
      }
      // Only listed rows can be opened from the table. Enter on a file or on a selection outside
      // the list does nothing but is still taken as handled.
      const auto row = std::ranges::find(rows(), *inputs_.selectedPath, &FileTreeRow::path);
      if (row != rows().end() && row->node.kind() == NodeKind::directory && actions_.onBrowse) {
        actions_.onBrowse(row->path);
      }
      return true;
    }
    case FileTreeKey::space:
      return preview(modifiers);
  }
  return false;
}

bool FileTreeSidePaneModel::handleLaneKey(FileTreeKey key, FileTreeModifiers modifiers) {
  switch (key) {
    case FileTreeKey::up:
    case FileTreeKey::down: {
      const auto lanes = bottomBrowserColumns();
      const auto focus = laneFocusPath();
      // The first lane that lists the focus is the one moved in. With "/a" listed and the focus on
      // folder "/a/b", that is the first lane, although "/a/b" has its own lane too; with the
      // focus on "/a/b/c" it is the second.
      auto lane = std::ranges::find_if(lanes, [&focus](const BottomBrowserColumn& column) {
        return focus && std::ranges::find(column.rows, *focus, &FileTreeRow::path) != column.rows.end();
      });
      // There is at least the listed folder's lane, so begin() can be used when no lane holds the
      // focus.
      if (lane == lanes.end()) {
        lane = lanes.begin();
      }
      if (lane->rows.empty()) {
        return false;
      }
      std::vector<std::string> paths;
      for (const FileTreeRow& row : lane->rows) {
        paths.push_back(row.path);
      }
      BrowserItemSelection selection = effectiveSelection();
      selection.moveFocus(paths, key == FileTreeKey::down, modifiers.shift);
      applyOnNextTurn(std::move(selection));
      return true;
    }
    case FileTreeKey::enter:
      if (!inputs_.selectedPath) {
        return false;
      }
      openRow(*inputs_.selectedPath);
      return true;
    case FileTreeKey::space:
      return preview(modifiers);
  }
  return false;
}

void FileTreeSidePaneModel::selectInSideList(const std::optional<std::string>& path) {
  // Equal paths end here, two empty ones included, so an empty path further down means that
  // selectedPath is set and can be dereferenced.
  if (path == inputs_.selectedPath || !actions_.setSelectedPath) {
    return;
  }
  // A deselection clears only what the list shows: an item selected elsewhere stays selected.
  if (!path && !isInListScope(*inputs_.selectedPath)) {
    return;
  }
  actions_.setSelectedPath(path);
}

std::optional<std::string> FileTreeSidePaneModel::parentDirectoryEntryPath() const {
  // Only a folder strictly below the root gets the entry, so it leads no higher than the root:
  // with root "/a", the folder "/a/b" gives "/a" and "/a" itself gives none.
  if (!settings_.showsParentDirectoryEntry || !relativePathComponents(inputs_.parentPath, inputs_.rootPath) ||
      inputs_.parentPath == inputs_.rootPath) {
    return std::nullopt;
  }
  return std::string(deletingLastPathComponent(inputs_.parentPath));
}

FileTreeEmptyListMessage FileTreeSidePaneModel::emptyListMessage() const {
  const InvestigationPresentationState& filter = inputs_.investigation;
  if (!filter.isActive) {
    return {"No child items", std::nullopt};
  }
  // While the membership is partial, an empty list does not prove that nothing matches, so the
  // definite texts are kept for complete membership.
  switch (filter.mode) {
    case InvestigationFilterMode::includeMatches:
      if (filter.membershipComplete) {
        return {"No matching child items", std::nullopt};
      }
      return {"No child items are currently shown",
              "Filter membership is partial, so this is not a complete no-match result."};
    case InvestigationFilterMode::excludeMatches:
      if (filter.membershipComplete) {
        return {"All child items are excluded", std::nullopt};
      }
      return {"No child items are currently shown", "Filter membership is partial."};
    case InvestigationFilterMode::highlightOnly:
      break;
  }
  return {"No child items", std::nullopt};
}

bool FileTreeSidePaneModel::isInListScope(std::string_view path) const {
  // The folder is compared before the lookup, which sees only the last name: "/x/b" would
  // otherwise pass for the child "b" of "/a". Items two levels down count as outside, even when a
  // lane shows them.
  if (deletingLastPathComponent(path) != inputs_.parentPath) {
    return false;
  }
  return inputs_.parent.children().find(lastPathComponent(path)) &&
         inputs_.investigation.isVisible(path);
}

std::optional<std::string> FileTreeSidePaneModel::selectionScopeNotice() const {
  if (!inputs_.selectedPath || isInListScope(*inputs_.selectedPath)) {
    return std::nullopt;
  }
  return std::string(selectionScopeNoticeText);
}

// The focus decides which deeper lanes open, so in a selection of several items the lanes follow
// the focused one.
std::optional<std::string> FileTreeSidePaneModel::laneFocusPath() const {
  if (inputs_.itemSelection && inputs_.itemSelection->focusedPath) {
    return inputs_.itemSelection->focusedPath;
  }
  return inputs_.selectedPath;
}

// Building the lanes also requests their rows, so this is not a plain getter. It can be called on
// each redraw, as a request with an unchanged key does nothing.
std::vector<BottomBrowserColumn> FileTreeSidePaneModel::bottomBrowserColumns() {
  std::vector<BottomBrowserColumn> columns{
      {inputs_.parentPath, fileTreeColumnTitle(inputs_.parentPath, inputs_.rootPath, inputs_.rootName), rows()}};
  // The lanes still needed are gathered here while laneModels_ stays whole for the lookups. When
  // the focus moves from "/a/b/c" to the folder "/a/d", the model of "/a/b" is left behind and one
  // for "/a/d" is made.
  std::map<std::string, std::shared_ptr<FileTreeRowModel>> kept;
  for (FileTreeDeeperLane& lane : fileTreeDeeperLanes(inputs_.parent, inputs_.parentPath, laneFocusPath())) {
    auto found = laneModels_.find(lane.path);
    std::shared_ptr<FileTreeRowModel> model =
        found != laneModels_.end() ? found->second : FileTreeRowModel::make(background_, mainQueue_);
    // A reused model already has its handler.
    if (found == laneModels_.end()) {
      model->setOnRowsChanged([this] { changed(); });
    }
    model->requestRows(keyFor(lane.path, lane.node),
                       {lane.node, lane.path, inputs_.investigation, inputs_.aggregatedPaths});
    // These are the rows adopted so far, possibly none for a new lane; changed() reports the rest
    // when its build is adopted.
    columns.push_back({lane.path, std::string(lane.node.name()), model->rows()});
    kept.emplace(lane.path, std::move(model));
  }
  // Models not carried over are released here, and a build still running for one finds its weak
  // pointer empty and drops its rows.
  laneModels_ = std::move(kept);
  return columns;
}

}  // namespace quorrel
