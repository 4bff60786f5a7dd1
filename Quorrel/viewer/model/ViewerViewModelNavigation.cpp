/*
 * Moves the viewer between folders, selections and visualizations and keeps a history of the
 * places visited. A place is the active visualization, the zoomed path of the treemap, the zoomed
 * path of the side pane and the selected path. Committed moves change that state first and then
 * call `recordInvestigationLocation`, which captures whatever is current; `navigateHistory` goes
 * the other way and writes a repaired entry back without recording it. Beside the selected path
 * runs the browser's own item selection, which two flags keep from being collapsed or replaced at
 * the wrong moment. `revalidateSelection` fits all of this to a given tree.
 */
#include <algorithm>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerPaths.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// `selection` without `removed`; a removed focus moves to the smallest path left, a removed
// anchor to that focus.
BrowserItemSelection viewerSelectionWithout(BrowserItemSelection selection, const std::set<std::string>& removed) {
  for (const std::string& path : removed) {
    selection.paths.erase(path);
    selection.rangeBase.erase(path);
  }
  // Tests the focus against `removed`, not against `paths`, so a focus that is not itself selected
  // survives as long as it was not removed.
  if (selection.focusedPath && removed.contains(*selection.focusedPath)) {
    selection.focusedPath =
        selection.paths.empty() ? std::nullopt : std::optional<std::string>(std::ranges::min(selection.paths));
  }
  // Must follow the focus repair, as it copies the new focus: with /a, /b and /c selected and both
  // focus and anchor on /b, removing /b leaves both on /a. With nothing left, both end up empty.
  if (selection.anchorPath && removed.contains(*selection.anchorPath)) {
    selection.anchorPath = selection.focusedPath;
  }
  return selection;
}

}  // namespace

std::optional<IndexNodeView> ViewerViewModel::node(std::string_view path) const {
  return snapshotRoot->has_value() ? findIndexNode(**snapshotRoot, *rootPath, path) : std::nullopt;
}

bool ViewerViewModel::isWithinRoot(std::string_view path) const { return quorrel::isWithinRoot(path, *rootPath); }

std::string ViewerViewModel::nearestExistingDirectory(std::string_view path) const {
  return quorrel::nearestExistingDirectory(snapshotRoot->has_value() ? &**snapshotRoot : nullptr, *rootPath, path);
}

// Publishes the selected path and makes the item selection match it: one item, or none for null.
// While `applyBrowserSelection` is running it stops after publishing, because the browser's
// selection, perhaps of several items, is already in place and must not shrink to one.
void ViewerViewModel::setSelectedNodePath(std::optional<std::string> path) {
  selectedNodePath.set(path);
  if (isApplyingItemSelection) {
    return;
  }
  itemSelection = path ? BrowserItemSelection::single(*path) : BrowserItemSelection{};
  retainingMeasuredSelection = false;
}

void ViewerViewModel::setActiveVisualization(VisualizationKind kind) {
  // Read before the set, since `activeVisualizationDidChange` can only tell a change from a repeat
  // by comparing old and new.
  const VisualizationKind previous = *activeVisualization;
  activeVisualization.set(kind);
  activeVisualizationDidChange(previous);
}

void ViewerViewModel::activeVisualizationDidChange(VisualizationKind previous) {
  // Stored on every assignment: the next window opens on the last choice of any window.
  SettingsStore::setActiveVisualization(*activeVisualization, *services_.settings);
  if (*activeVisualization != previous) {
    analytics_.recordActivity([now = analyticsVisualizationOf(*activeVisualization)](AnalyticsActivityRecorder& recorder) {
      recorder.recordVisualizationChange(now);
    });
  }
  if (*activeVisualization == previous || !requests_) {
    return;
  }
  requests_->warmVisualization(*this, TreemapRequestPriority::interactive);
  requests_->scheduleVisualizationWarmup(*this);
}

void ViewerViewModel::selectNode(std::optional<std::string> path, SelectionHistoryPolicy policy) {
  // Compared before the assignment, which would make the two equal. The assignment still runs for
  // an unchanged path, because it also reduces a multiple selection to that one item.
  const bool changed = path != *selectedNodePath;
  setSelectedNodePath(path);
  if (policy == SelectionHistoryPolicy::transient || !changed) {
    return;
  }
  recordInvestigationLocation();
  // Counts as a leaf only if the tree holds the path and it is not a directory; with no snapshot
  // `node` gives null and nothing is recorded.
  if (const std::optional<IndexNodeView> selected = path ? node(*path) : std::nullopt;
      selected && selected->kind() != NodeKind::directory) {
    analytics_.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordLeafSelection(); });
  }
}

// Takes over a selection made in the browser, minus the paths outside the root, and derives the
// single selected path from it. Adds no history entry, because it selects with the transient
// policy.
void ViewerViewModel::applyBrowserSelection(BrowserItemSelection selection) {
  std::set<std::string> outside;
  for (const std::string_view path : selection.paths) {
    if (!isWithinRoot(path)) {
      outside.emplace(path);
    }
  }
  selection = viewerSelectionWithout(std::move(selection), outside);

  std::optional<std::string> target;
  // The focus wins only if it is among the selected paths. With /r/a and /r/b selected and the
  // focus on /r/c, the target is /r/a, the smallest; with no paths it stays null.
  if (selection.focusedPath && selection.paths.contains(*selection.focusedPath)) {
    target = selection.focusedPath;
  } else if (!selection.paths.empty()) {
    target = std::string(std::ranges::min(selection.paths));
  }
  // The flag has to be up across `selectNode`: without it `setSelectedNodePath` would replace the
  // item selection with the target alone and clear `retainingMeasuredSelection` again.
  isApplyingItemSelection = true;
  itemSelection = std::move(selection);
  retainingMeasuredSelection = true;
  selectNode(std::move(target), SelectionHistoryPolicy::transient);
  isApplyingItemSelection = false;
}

void ViewerViewModel::clearItemSelection() {
  // Keeps the focus but selects nothing. As this goes through `applyBrowserSelection`, the empty
  // selection is retained too, and a following `navigateFileBrowser` does not select the folder it
  // opens.
  applyBrowserSelection({{}, itemSelection->focusedPath, std::nullopt, {}});
}

// Opens the folder holding `path` in the side pane and selects `path`; the treemap's zoom stays
// where it is. Only the committed policy adds to the history and the analytics.
void ViewerViewModel::revealInFileBrowser(const std::string& path, SelectionHistoryPolicy policy) {
  if (!isWithinRoot(path)) {
    return;
  }
  const std::string parent(deletingLastPathComponent(path));
  std::string folder;
  if (snapshotRoot->has_value()) {
    folder = nearestExistingDirectory(parent);
  } else {
    // Without a tree only the root can be checked. Revealing the root itself takes this fallback:
    // its parent lies outside, so the root is opened.
    folder = isWithinRoot(parent) ? parent : *rootPath;
  }
  const bool committed = policy == SelectionHistoryPolicy::committed;
  if (folder != *sidePaneZoomedPath) {
    sidePaneZoomedPath = folder;
    if (committed) {
      analytics_.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordNavigation(); });
    }
  }
  setSelectedNodePath(path);
  if (committed) {
    recordInvestigationLocation();
    analytics_.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordLeafSelection(); });
  }
}

// Brings both panes to the same folder and clears the selection. A repeated zoom to the current
// folder still records the location but no zoom activity.
void ViewerViewModel::zoom(const std::string& path) {
  if (!isWithinRoot(path)) {
    return;
  }
  const bool changed = path != *treemapZoomedPath;
  treemapZoomedPath = path;
  sidePaneZoomedPath = path;
  setSelectedNodePath(std::nullopt);
  recordInvestigationLocation();
  if (changed) {
    analytics_.recordActivity([kind = analyticsVisualizationOf(*activeVisualization)](
                                AnalyticsActivityRecorder& recorder) { recorder.recordVisualizationZoom(kind, 1); });
  }
}

void ViewerViewModel::navigateFileBrowser(const std::string& path) {
  if (!isWithinRoot(path)) {
    return;
  }
  // The visualisation follows the browser out of its zoom, never into a deeper folder.
  const bool inside = quorrel::isWithinRoot(path, *treemapZoomedPath);
  const bool browserChanged = path != *sidePaneZoomedPath;
  sidePaneZoomedPath = path;
  if (!inside) {
    treemapZoomedPath = path;
  }
  // Uses the treemap path as just updated. With the treemap on /r/a, browsing to /r/a/b leaves the
  // treemap there and selects /r/a/b; browsing to /r/c moves the treemap along, so there is
  // nothing to select.
  const std::optional<std::string> target = path == *treemapZoomedPath ? std::nullopt : std::optional(path);
  bool selectionChanged = false;
  // A selection made in the browser outlives browsing to another folder; otherwise the opened
  // folder becomes the selection.
  if (!retainingMeasuredSelection) {
    selectionChanged = target != *selectedNodePath;
    setSelectedNodePath(target);
  }
  if (!inside || browserChanged || selectionChanged) {
    recordInvestigationLocation();
  }
}

void ViewerViewModel::recordVisualizationBack() {
  analytics_.recordActivity([kind = analyticsVisualizationOf(*activeVisualization)](AnalyticsActivityRecorder& recorder) {
    recorder.recordVisualizationBack(kind, 1);
  });
}

void ViewerViewModel::navigateToParent() {
  if (*sidePaneZoomedPath == *rootPath) {
    return;
  }
  std::string parent(deletingLastPathComponent(*sidePaneZoomedPath));
  navigateFileBrowser(isWithinRoot(parent) ? parent : *rootPath);
  recordVisualizationBack();
}

void ViewerViewModel::navigateToRoot() {
  // Going back to the root counts as a step back only if a pane really moves; clearing a selection
  // at the root is recorded in the history alone.
  if (*treemapZoomedPath != *rootPath || *sidePaneZoomedPath != *rootPath) {
    treemapZoomedPath = *rootPath;
    sidePaneZoomedPath = *rootPath;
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

void ViewerViewModel::showVisualization(VisualizationKind kind) {
  if (kind == *activeVisualization) {
    return;
  }
  setActiveVisualization(kind);
  recordInvestigationLocation();
}

void ViewerViewModel::browseDirectory(const std::string& path) {
  // Worked out before the call, which overwrites `sidePaneZoomedPath` and would make every move
  // look like none.
  const bool moves = isWithinRoot(path) && path != *sidePaneZoomedPath;
  navigateFileBrowser(path);
  if (moves) {
    analytics_.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordNavigation(); });
  }
}

// Moves the side pane alone, leaving the treemap's zoom and the selection untouched, unlike
// `navigateFileBrowser`.
void ViewerViewModel::zoomSidePane(const std::string& path) {
  if (!isWithinRoot(path) || path == *sidePaneZoomedPath) {
    return;
  }
  sidePaneZoomedPath = path;
  recordInvestigationLocation();
  analytics_.recordActivity([](AnalyticsActivityRecorder& recorder) { recorder.recordNavigation(); });
}

// Holds the single selected path, not the item selection, so going back never restores a multiple
// selection.
InvestigationLocation ViewerViewModel::currentInvestigationLocation() const {
  return {*activeVisualization, *treemapZoomedPath, *sidePaneZoomedPath, *selectedNodePath};
}

void ViewerViewModel::recordInvestigationLocation() {
  investigationHistory.record(currentInvestigationLocation());
  publishHistoryAvailability();
}

void ViewerViewModel::publishHistoryAvailability() {
  canGoBack = investigationHistory.canGoBack();
  canGoForward = investigationHistory.canGoForward();
}

InvestigationLocation ViewerViewModel::repairedLocation(InvestigationLocation location) const {
  // While a scan runs the tree may simply not have reached a path yet: only a finished scan's
  // tree proves that something is gone.
  const bool treeIsFinal = *scanState == ScanState::complete && snapshotRoot->has_value();
  // A lost selection is dropped, while a lost folder below is replaced by an existing directory: a
  // pane must show some folder, but a selection may be empty.
  if (location.selectedPath &&
      (!isWithinRoot(*location.selectedPath) || (treeIsFinal && !node(*location.selectedPath)))) {
    location.selectedPath.reset();
  }
  for (std::string* path : {&location.visualizationPath, &location.browserPath}) {
    if (!isWithinRoot(*path)) {
      *path = *rootPath;
    } else if (treeIsFinal) {
      *path = nearestExistingDirectory(*path);
    }
  }
  return location;
}

// Steps through the history, with each entry the step looks at passed through `repairedLocation`.
// The setters used here do not record, so a step does not itself become a new entry.
void ViewerViewModel::navigateHistory(HistoryStep direction) {
  const std::optional<InvestigationLocation> location = investigationHistory.step(
      direction, currentInvestigationLocation(),
      [this](InvestigationLocation entry) { return repairedLocation(std::move(entry)); });
  if (location) {
    if (location->visualization != *activeVisualization) {
      setActiveVisualization(location->visualization);
    }
    treemapZoomedPath = location->visualizationPath;
    sidePaneZoomedPath = location->browserPath;
    // A retained browser selection takes precedence over the one stored in the entry.
    if (!retainingMeasuredSelection) {
      setSelectedNodePath(location->selectedPath);
    }
  }
  publishHistoryAvailability();
}

// Fits zooms and selection to `root`. Before the scan is complete this runs only with `force`,
// since a path not found may just not have been scanned yet.
void ViewerViewModel::revalidateSelection(const IndexNode& root, bool force) {
  if (*scanState != ScanState::complete && !force) {
    return;
  }
  for (Published<std::string>* zoomPath : {&treemapZoomedPath, &sidePaneZoomedPath}) {
    const std::optional<IndexNodeView> found = findIndexNode(root, *rootPath, **zoomPath);
    if (!found || found->kind() != NodeKind::directory) {
      *zoomPath = quorrel::nearestExistingDirectory(&root, *rootPath, **zoomPath);
    }
  }

  std::set<std::string> missing;
  for (const std::string_view path : itemSelection->paths) {
    if (!findIndexNode(root, *rootPath, path)) {
      missing.emplace(path);
    }
  }
  if (!missing.empty()) {
    // `applyBrowserSelection` turns the flag on, so its value is put back afterwards. Otherwise
    // repairing an ordinary selection would make it a retained one, and browsing would stop
    // selecting the opened folder.
    const bool retaining = retainingMeasuredSelection;
    applyBrowserSelection(viewerSelectionWithout(*itemSelection, missing));
    retainingMeasuredSelection = retaining;
    // One notice at a time: a toast already showing covers this repair too.
    if (!toasts_.activeToast->has_value()) {
      toasts_.show(ToastContent::plain(std::string(selectionUnavailableText)));
    }
  }
  // Replaces the current entry instead of recording a new one, so a repair is not a place the user
  // has to step back through.
  investigationHistory.replaceCurrent(currentInvestigationLocation());
  publishHistoryAvailability();
}

}  // namespace quorrel
