#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/search/InvestigationQuickFilter.h"
#include "Quorrel/search/SavedFilterNaming.h"
#include "Quorrel/search/SearchFilterViewer.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

// The Search & Filter panel of one viewer: the header's Clear and Done, the saved filters',
// recent searches' and quick filters' actions, and the two requests it presents over itself (the
// naming sheet and the delete confirmation). Every action goes through the viewer.
class SearchFilterPanel {
 public:
  static constexpr std::string_view title = "Search & Filter";
  static constexpr std::string_view sharedNote =
      "Shared by Treemap, Sunburst, Heatmap, Largest Files, Columns, Growth, File Kinds, and the file browser";
  static constexpr std::string_view clearHelp = "Clear Filter \u2014 remove the active filter from every view";
  static constexpr std::string_view deleteTitle = "Delete saved filter?";

  // `onClose` closes the hosting window; none: Done does nothing.
  SearchFilterPanel(std::shared_ptr<SearchFilterViewer> viewer, std::function<void()> onClose);

  // Largest first, then by path: the order of the editor's, saved filters' and recent searches' results.
  static std::vector<InvestigationSortDescriptor> defaultSort();

  SearchFilterViewer& viewer() { return *viewer_; }
  const SearchFilterViewer& viewer() const { return *viewer_; }
  static std::string windowTitle(const std::string& rootPath) { return "Search & Filter \u2014 " + displayedName(rootPath); }

  // Clear is there only while a search is active; it also resets the draft.
  bool showsClear() const { return viewer_->isQueryActive(); }
  void clear() { viewer_->clearFilter(); }
  void close();

  void applyQuickFilter(const InvestigationQuickFilter& preset);
  void applySavedFilter(const SavedInvestigationFilter& saved);
  void applyRecentSearch(const RecentInvestigationSearch& recent);

  // "Save Current…" needs an active search.
  bool canSaveCurrent() const { return viewer_->isQueryActive(); }
  std::string saveCurrentHelp() const;
  std::string saveCurrentHint() const;

  // Told whenever a request to present the naming sheet or the delete confirmation is made.
  void setOnRequest(std::function<void()> onRequest) { onRequest_ = std::move(onRequest); }

  // The naming sheet's request: set by Save Current and Rename, emptied when the sheet closes.
  const std::optional<SavedFilterNamingAction>& namingAction() const { return namingAction_; }
  void requestSave();
  void requestRename(const SavedInvestigationFilter& saved);
  // Saves or renames under the tidied name; the viewer reports any failure. The sheet then closes.
  void commitName(const std::string& tidiedName);
  void dismissNaming() { namingAction_.reset(); }

  // The delete confirmation's request: set by Delete, emptied by Delete, Cancel or any dismissal.
  const std::optional<SavedInvestigationFilter>& pendingDeletion() const { return pendingDeletion_; }
  void requestDeletion(const SavedInvestigationFilter& saved);
  void confirmDeletion();
  void dismissDeletion() { pendingDeletion_.reset(); }
  static std::string deleteButtonTitle(const SavedInvestigationFilter& saved) { return "Delete " + saved.name; }
  static std::string deleteMessage(const SavedInvestigationFilter& saved);

 private:
  void announceRequest();

  std::shared_ptr<SearchFilterViewer> viewer_;
  std::function<void()> onClose_;
  std::function<void()> onRequest_;
  std::optional<SavedFilterNamingAction> namingAction_;
  std::optional<SavedInvestigationFilter> pendingDeletion_;
};

}  // namespace quorrel
