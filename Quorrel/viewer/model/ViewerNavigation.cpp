/*
 * Keeps where one viewer stands: the visualization, the treemap's zoom, the browser's folder and
 * the selection, all inside one root path. Navigation calls set those published values first and
 * then record them as one history entry, so the order of set and record matters. Stepping through
 * history writes a repaired entry back into the same values without recording. Two flags are
 * shared between the methods: one stops a browser selection from being collapsed to a single path
 * while it is applied, the other lets that selection outlive later folder changes. A newer tree is
 * checked against all of this by revalidateSelection.
 */
#include <algorithm>
#include <set>
#include <utility>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerPaths.h"
#include "Quorrel/viewer/model/ViewerAnalytics.h"
#include "Quorrel/viewer/model/ViewerNavigation.h"
#include "Quorrel/viewer/model/ViewerToasts.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// `selection` without `removed`; a removed focus moves to the smallest path left, a removed
// anchor to that focus.
BrowserItemSelection viewerSelectionWithout(BrowserItemSelection selection, const std::set<std::string>& removed) {
  // Paths go first, so the focus below is chosen from what is left. With paths /r/a, /r/b, /r/c
  // and focus and anchor on /r/b, removing /r/b puts both on /r/a. A focus that was not removed
  // stays, even when it is not among the paths.
  for (const std::string& path : removed) {
    selection.paths.erase(path);
    selection.rangeBase.erase(path);
  }
  if (selection.focusedPath && removed.contains(*selection.focusedPath)) {
    selection.focusedPath =
        selection.paths.empty() ? std::nullopt : std::optional<std::string>(std::ranges::min(selection.paths));
  }
  if (selection.anchorPath && removed.contains(*selection.anchorPath)) {
    selection.anchorPath = selection.focusedPath;
  }
  return selection;
}

}  // namespace

// Members initialise in declaration order, so the class must declare both zoom paths before
// rootPath_, which moves the parameter away, and investigationHistory_ after it, since the first
// entry reads the member.
ViewerNavigation::ViewerNavigation(ObjectWillChange& willChange, std::string rootPath,
                                   VisualizationKind initialVisualization, Surroundings surroundings)
    : activeVisualization(willChange, initialVisualization),
      treemapZoomedPath(willChange, rootPath),
      sidePaneZoomedPath(willChange, rootPath),
      selectedNodePath(willChange, std::nullopt),
      itemSelection(willChange, {}),
      canGoBack(willChange, false),
      canGoForward(willChange, false),
      rootPath_(std::move(rootPath)),
      surroundings_(std::move(surroundings)),
      investigationHistory_(InvestigationHistory::startingAt({initialVisualization, rootPath_, rootPath_, std::nullopt})) {}

bool ViewerNavigation::isWithinRoot(std::string_view path) const { return quorrel::isWithinRoot(path, rootPath_); }

std::optional<IndexNodeView> ViewerNavigation::node(std::string_view path) const {
  const std::optional<IndexNode>& tree = surroundings_.shownTree();
  return tree.has_value() ? findIndexNode(*tree, rootPath_, path) : std::nullopt;
}

std::string ViewerNavigation::nearestExistingDirectory(std::string_view path) const {
  const std::optional<IndexNode>& tree = surroundings_.shownTree();
  return quorrel::nearestExistingDirectory(tree.has_value() ? &*tree : nullptr, rootPath_, path);
}

// Selecting a node replaces the browser's selection with that one path, or with nothing, and ends
// its retention. While applyBrowserSelection runs, only the node path is set; otherwise a
// selection of several items would shrink to its target.
void ViewerNavigation::setSelectedNodePath(std::optional<std::string> path) {
  selectedNodePath.set(path);
  if (isApplyingItemSelection_) {
    return;
  }
  itemSelection.set(path ? BrowserItemSelection::single(*path) : BrowserItemSelection{});
  retainingMeasuredSelection_ = false;
}

// Records no history, which lets navigateHistory use it; a caller that makes a new step records
// one itself, as showVisualization does.
void ViewerNavigation::setActiveVisualization(VisualizationKind kind) {
  const VisualizationKind previous = *activeVisualization;
  activeVisualization.set(kind);
  // Stored on every assignment: the next window opens on the last choice of any window.
  SettingsStore::setActiveVisualization(kind, surroundings_.settings);
  if (kind == previous) {
    return;
  }
  surroundings_.analytics.recordActivity([now = analyticsVisualizationOf(kind)](AnalyticsActivityRecorder& recorder) {
    recorder.recordVisualizationChange(now);
  });
  surroundings_.activeVisualizationChanged();
}

void ViewerNavigation::selectNode(std::optional<std::string> path, SelectionHistoryPolicy policy) {
  // Compared before the setter overwrites the old path. Selecting the same path again still
  // collapses a multiple selection to it but adds no history entry.
  const bool changed = path != *selectedNodePath;
  setSelectedNodePath(path);
  if (policy == SelectionHistoryPolicy::transient || !changed) {
    return;
  }
  recordInvestigationLocation();
  if (const std::optional<IndexNodeView> selected = path ? node(*path) : std::nullopt;
      selected && selected->kind() != NodeKind::directory) {
    surroundings_.analytics.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordLeafSelection(); });
  }
}

void ViewerNavigation::applyBrowserSelection(BrowserItemSelection selection) {
  // Collected as owned strings and removed afterwards, so the selection is not changed while it is
  // being iterated.
  std::set<std::string> outside;
  for (const std::string_view path : selection.paths) {
    if (!isWithinRoot(path)) {
      outside.emplace(path);
    }
  }
  selection = viewerSelectionWithout(std::move(selection), outside);

  // The single node shown for the selection is the focus if it is itself selected, otherwise the
  // smallest path: with /r/a and /r/b selected and the focus on /r/c, it is /r/a.
  std::optional<std::string> target;
  if (selection.focusedPath && selection.paths.contains(*selection.focusedPath)) {
    target = selection.focusedPath;
  } else if (!selection.paths.empty()) {
    target = std::string(std::ranges::min(selection.paths));
  }
  // The flag must cover selectNode too: its setter then returns early and leaves both the item
  // selection and the retention flag set here untouched.
  isApplyingItemSelection_ = true;
  itemSelection.set(std::move(selection));
  retainingMeasuredSelection_ = true;
  selectNode(std::move(target), SelectionHistoryPolicy::transient);
  isApplyingItemSelection_ = false;
}

// The focus is kept while the paths are emptied, so the node path becomes none. The empty
// selection is retained like any other browser selection, so a later navigateFileBrowser does not
// select the folder it opens.
void ViewerNavigation::clearItemSelection() {
  applyBrowserSelection({{}, itemSelection->focusedPath, std::nullopt, {}});
}

void ViewerNavigation::revealInFileBrowser(const std::string& path, SelectionHistoryPolicy policy) {
  if (!isWithinRoot(path)) {
    return;
  }
  const std::string parent(deletingLastPathComponent(path));
  std::string folder;
  if (surroundings_.shownTree().has_value()) {
    folder = nearestExistingDirectory(parent);
  } else {
    // Without a tree the parent is taken on trust, bounded by the root: revealing the root /r
    // itself has the parent /, which lies outside, so the browser shows /r.
    folder = isWithinRoot(parent) ? parent : rootPath_;
  }
  const bool committed = policy == SelectionHistoryPolicy::committed;
  if (folder != *sidePaneZoomedPath) {
    sidePaneZoomedPath.set(folder);
    if (committed) {
      surroundings_.analytics.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordNavigation(); });
    }
  }
  setSelectedNodePath(path);
  if (committed) {
    // Recorded after both the folder and the selection are set, so one step back undoes the whole
    // reveal.
    recordInvestigationLocation();
    surroundings_.analytics.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordLeafSelection(); });
  }
}

void ViewerNavigation::zoom(const std::string& path) {
  if (!isWithinRoot(path)) {
    return;
  }
  const bool changed = path != *treemapZoomedPath;
  treemapZoomedPath.set(path);
  sidePaneZoomedPath.set(path);
  setSelectedNodePath(std::nullopt);
  recordInvestigationLocation();
  if (changed) {
    surroundings_.analytics.recordActivity([kind = analyticsVisualizationOf(*activeVisualization)](
                                AnalyticsActivityRecorder& recorder) { recorder.recordVisualizationZoom(kind, 1); });
  }
}

// With the treemap at /r/a, opening /r/a/b leaves it there and selects /r/a/b, while opening /r/c
// moves it to /r/c and selects nothing.
void ViewerNavigation::navigateFileBrowser(const std::string& path) {
  if (!isWithinRoot(path)) {
    return;
  }
  // The visualisation follows the browser out of its zoom, never into a deeper folder.
  const bool inside = quorrel::isWithinRoot(path, *treemapZoomedPath);
  const bool browserChanged = path != *sidePaneZoomedPath;
  sidePaneZoomedPath.set(path);
  if (!inside) {
    treemapZoomedPath.set(path);
  }
  // Reads the treemap path after it may have moved: the folder it is zoomed to is never its own
  // selection.
  const std::optional<std::string> target = path == *treemapZoomedPath ? std::nullopt : std::optional(path);
  bool selectionChanged = false;
  // A selection made in the browser survives the folder change; any other is replaced by the
  // target.
  if (!retainingMeasuredSelection_) {
    selectionChanged = target != *selectedNodePath;
    setSelectedNodePath(target);
  }
  if (!inside || browserChanged || selectionChanged) {
    recordInvestigationLocation();
  }
}

void ViewerNavigation::recordVisualizationBack() {
  surroundings_.analytics.recordActivity([kind = analyticsVisualizationOf(*activeVisualization)](AnalyticsActivityRecorder& recorder) {
    recorder.recordVisualizationBack(kind, 1);
  });
}

void ViewerNavigation::navigateToParent() {
  if (*sidePaneZoomedPath == rootPath_) {
    return;
  }
  std::string parent(deletingLastPathComponent(*sidePaneZoomedPath));
  navigateFileBrowser(isWithinRoot(parent) ? parent : rootPath_);
  recordVisualizationBack();
}

// Leaving a folder counts as a step back; at the root already, dropping a selected node is just a
// history entry.
void ViewerNavigation::navigateToRoot() {
  if (*treemapZoomedPath != rootPath_ || *sidePaneZoomedPath != rootPath_) {
    treemapZoomedPath.set(rootPath_);
    sidePaneZoomedPath.set(rootPath_);
    setSelectedNodePath(std::nullopt);
    recordInvestigationLocation();
    recordVisualizationBack();
  } else if (selectedNodePath->has_value()) {
    setSelectedNodePath(std::nullopt);
    recordInvestigationLocation();
  } else {
    setSelectedNodePath(std::nullopt);  // drops a browser selection that selected nothing
  }
}

void ViewerNavigation::showVisualization(VisualizationKind kind) {
  if (kind == *activeVisualization) {
    return;
  }
  setActiveVisualization(kind);
  recordInvestigationLocation();
}

void ViewerNavigation::browseDirectory(const std::string& path) {
  // Must be worked out before the call below changes the browser's folder. The call is made even
  // without a move, since it can still change the selection.
  const bool moves = isWithinRoot(path) && path != *sidePaneZoomedPath;
  navigateFileBrowser(path);
  if (moves) {
    surroundings_.analytics.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordNavigation(); });
  }
}

// Moves the browser alone; the treemap's zoom and the selection stay, unlike in
// navigateFileBrowser.
void ViewerNavigation::zoomSidePane(const std::string& path) {
  if (!isWithinRoot(path) || path == *sidePaneZoomedPath) {
    return;
  }
  sidePaneZoomedPath.set(path);
  recordInvestigationLocation();
  surroundings_.analytics.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordNavigation(); });
}

InvestigationLocation ViewerNavigation::currentInvestigationLocation() const {
  return {*activeVisualization, *treemapZoomedPath, *sidePaneZoomedPath, *selectedNodePath};
}

void ViewerNavigation::recordInvestigationLocation() {
  investigationHistory_.record(currentInvestigationLocation());
  publishHistoryAvailability();
}

void ViewerNavigation::publishHistoryAvailability() {
  canGoBack.set(investigationHistory_.canGoBack());
  canGoForward.set(investigationHistory_.canGoForward());
}

InvestigationLocation ViewerNavigation::repairedLocation(InvestigationLocation location) const {
  // While a scan runs the tree may simply not have reached a path yet: only a finished scan's
  // tree proves that something is gone.
  const bool treeIsFinal = surroundings_.isScanComplete() && surroundings_.shownTree().has_value();
  // A lost selection is dropped, whereas a lost folder below is replaced, because both panes need
  // some folder to show.
  if (location.selectedPath &&
      (!isWithinRoot(*location.selectedPath) || (treeIsFinal && !node(*location.selectedPath)))) {
    location.selectedPath.reset();
  }
  for (std::string* path : {&location.visualizationPath, &location.browserPath}) {
    if (!isWithinRoot(*path)) {
      *path = rootPath_;
    } else if (treeIsFinal) {
      *path = nearestExistingDirectory(*path);
    }
  }
  return location;
}

// Nothing is recorded here, as that would add an entry for the step itself. Each entry is repaired
// against the present tree before it is used.
void ViewerNavigation::navigateHistory(HistoryStep direction) {
  const std::optional<InvestigationLocation> location = investigationHistory_.step(
      direction, currentInvestigationLocation(),
      [this](InvestigationLocation entry) { return repairedLocation(std::move(entry)); });
  if (location) {
    if (location->visualization != *activeVisualization) {
      setActiveVisualization(location->visualization);
    }
    treemapZoomedPath.set(location->visualizationPath);
    sidePaneZoomedPath.set(location->browserPath);
    // A retained browser selection wins over the entry's selected path, so stepping through
    // folders does not lose it.
    if (!retainingMeasuredSelection_) {
      setSelectedNodePath(location->selectedPath);
    }
  }
  publishHistoryAvailability();
}

// Does nothing during a scan unless forced, since a partial tree would make paths not yet reached
// look deleted. Lookups use the tree passed in, not the one shown.
void ViewerNavigation::revalidateSelection(const IndexNode& root, bool force) {
  if (!surroundings_.isScanComplete() && !force) {
    return;
  }
  for (SetterPublished<std::string, ViewerNavigation>* zoomPath : {&treemapZoomedPath, &sidePaneZoomedPath}) {
    const std::optional<IndexNodeView> found = findIndexNode(root, rootPath_, **zoomPath);
    if (!found || found->kind() != NodeKind::directory) {
      zoomPath->set(quorrel::nearestExistingDirectory(&root, rootPath_, **zoomPath));
    }
  }

  std::set<std::string> missing;
  for (const std::string_view path : itemSelection->paths) {
    if (!findIndexNode(root, rootPath_, path)) {
      missing.emplace(path);
    }
  }
  if (!missing.empty()) {
    // applyBrowserSelection turns retention on, so the earlier value is put back; otherwise
    // repairing an ordinary selection would make it outlive the next navigation.
    const bool retaining = retainingMeasuredSelection_;
    applyBrowserSelection(viewerSelectionWithout(*itemSelection, missing));
    retainingMeasuredSelection_ = retaining;
    // One notice at a time: a toast already showing covers this repair too.
    if (!surroundings_.toasts.activeToast->has_value()) {
      surroundings_.toasts.show(ToastContent::plain(std::string(selectionUnavailableText)));
    }
  }
  // Replaces the current entry instead of adding one, so a repair is not a step the user can go
  // back over.
  investigationHistory_.replaceCurrent(currentInvestigationLocation());
  publishHistoryAvailability();
}

}  // namespace quorrel
