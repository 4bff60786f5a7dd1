#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/preferences/VisualizationKind.h"
#include "Quorrel/viewer/model/SetterPublished.h"
#include "Quorrel/viewer/window/BrowserItemSelection.h"
#include "Quorrel/viewer/window/InvestigationHistory.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

class UserDefaults;
class ViewerAnalytics;
class ViewerToasts;

// Where one viewer window looks: the active visualisation, the folders the visualisation and the
// file browser are zoomed into, the selected path and the browser's selection, and the history of
// those places. Operations given a path outside the root do nothing. Main queue only.
class ViewerNavigation {
 public:
  enum class SelectionHistoryPolicy { committed, transient };  // transient: no history entry
  static constexpr std::string_view selectionUnavailableText =
      "The selected item is no longer available. It may have been moved, renamed, or removed.";

  // What navigation reads of its window and tells it; each must outlive the navigation.
  struct Surroundings {
    std::function<const std::optional<IndexNode>&()> shownTree;
    std::function<bool()> isScanComplete;
    std::function<void()> activeVisualizationChanged;  // after a change to another kind
    UserDefaults& settings;  // where the active visualisation is kept for the next window
    ViewerAnalytics& analytics;
    ViewerToasts& toasts;
  };

  ViewerNavigation(ObjectWillChange& willChange, std::string rootPath, VisualizationKind initialVisualization,
                   Surroundings surroundings);
  ViewerNavigation(const ViewerNavigation&) = delete;
  ViewerNavigation& operator=(const ViewerNavigation&) = delete;

  // Stores the path and, unless a browser selection is being applied, makes it the browser's
  // whole selection.
  void setSelectedNodePath(std::optional<std::string> path);
  void setActiveVisualization(VisualizationKind kind);
  void selectNode(std::optional<std::string> path, SelectionHistoryPolicy policy);
  // The file browser's selection, without paths outside the root; selects its focused path.
  void applyBrowserSelection(BrowserItemSelection selection);
  void clearItemSelection();
  void revealInFileBrowser(const std::string& path, SelectionHistoryPolicy policy);
  void zoom(const std::string& path);
  void navigateFileBrowser(const std::string& path);
  // The file browser's own move into a folder: navigateFileBrowser, counted as one navigation.
  void browseDirectory(const std::string& path);
  void navigateToParent();
  void navigateToRoot();
  void showVisualization(VisualizationKind kind);
  void zoomSidePane(const std::string& path);
  void goBack() { navigateHistory(HistoryStep::back); }
  void goForward() { navigateHistory(HistoryStep::forward); }
  void navigateHistory(HistoryStep direction);
  void recordInvestigationLocation();
  InvestigationLocation currentInvestigationLocation() const;
  // Fits zoom paths, selection and the current history entry to the tree at `root`; only once
  // the scan is complete unless forced (after a file action).
  void revalidateSelection(const IndexNode& root, bool force);

  const InvestigationHistory& investigationHistory() const { return investigationHistory_; }
  // The selection came from the file browser: history steps and browser moves leave it alone.
  bool retainsMeasuredSelection() const { return retainingMeasuredSelection_; }
  bool isApplyingItemSelection() const { return isApplyingItemSelection_; }

  SetterPublished<VisualizationKind, ViewerNavigation> activeVisualization;
  SetterPublished<std::string, ViewerNavigation> treemapZoomedPath;
  SetterPublished<std::string, ViewerNavigation> sidePaneZoomedPath;
  SetterPublished<std::optional<std::string>, ViewerNavigation> selectedNodePath;
  SetterPublished<BrowserItemSelection, ViewerNavigation> itemSelection;
  SetterPublished<bool, ViewerNavigation> canGoBack;
  SetterPublished<bool, ViewerNavigation> canGoForward;

 private:
  bool isWithinRoot(std::string_view path) const;
  std::optional<IndexNodeView> node(std::string_view path) const;
  std::string nearestExistingDirectory(std::string_view path) const;
  InvestigationLocation repairedLocation(InvestigationLocation location) const;
  void publishHistoryAvailability();
  void recordVisualizationBack();

  const std::string rootPath_;
  const Surroundings surroundings_;
  InvestigationHistory investigationHistory_;
  bool isApplyingItemSelection_ = false;  // only inside applyBrowserSelection
  bool retainingMeasuredSelection_ = false;
};

}  // namespace quorrel
