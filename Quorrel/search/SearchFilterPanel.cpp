/*
 * Passes the panel's choices on to the viewer and holds the requests that wait for the user's
 * answer. Applying a filter takes effect at once, whereas a save, rename or deletion is first
 * stored and announced, and reaches the viewer only through commitName() or confirmDeletion().
 */
#include "Quorrel/search/SearchFilterPanel.h"

namespace quorrel {
// Largest first, with the path settling ties. Used for saved and recent searches, which carry no
// sort of their own.
std::vector<InvestigationSortDescriptor> SearchFilterPanel::defaultSort() {
  return {{InvestigationSortField::sizeBytes, InvestigationSortDirection::descending},
          {InvestigationSortField::path, InvestigationSortDirection::ascending}};
}

// The viewer must not be null, as the methods here call it without a check. `onClose` may be
// empty.
SearchFilterPanel::SearchFilterPanel(std::shared_ptr<SearchFilterViewer> viewer, std::function<void()> onClose)
    : viewer_(std::move(viewer)), onClose_(std::move(onClose)) {}

void SearchFilterPanel::close() {
  if (onClose_) {
    onClose_();
  }
}

// A preset brings its own sort and goes in as an include filter, the mode that
// QuickFilterSection::isActive() looks for.
void SearchFilterPanel::applyQuickFilter(const InvestigationQuickFilter& preset) {
  viewer_->applyFilter(preset.filter, InvestigationFilterMode::includeMatches, preset.sort);
}

void SearchFilterPanel::applySavedFilter(const SavedInvestigationFilter& saved) {
  viewer_->applyFilter(saved.filter, saved.mode, defaultSort());
}

void SearchFilterPanel::applyRecentSearch(const RecentInvestigationSearch& recent) {
  viewer_->applyFilter(recent.filter, recent.mode, defaultSort());
}

std::string SearchFilterPanel::saveCurrentHelp() const {
  return canSaveCurrent() ? "Save Current \u2014 name and save the active filter"
                          : "Save Current \u2014 apply a filter before saving it";
}

std::string SearchFilterPanel::saveCurrentHint() const {
  return canSaveCurrent() ? "Names and saves the active filter" : "Apply a filter before saving it";
}

void SearchFilterPanel::requestSave() {
  namingAction_ = SavedFilterNamingAction::save();
  // Announced after the action is stored, so that a listener which reads the panel at once finds
  // the new request.
  announceRequest();
}

void SearchFilterPanel::requestRename(const SavedInvestigationFilter& saved) {
  namingAction_ = SavedFilterNamingAction::rename(saved);
  announceRequest();
}

void SearchFilterPanel::requestDeletion(const SavedInvestigationFilter& saved) {
  pendingDeletion_ = saved;
  announceRequest();
}

void SearchFilterPanel::announceRequest() {
  if (onRequest_) {
    onRequest_();
  }
}

// Takes the name as given; trimming and the check for an empty name belong to the naming sheet.
void SearchFilterPanel::commitName(const std::string& tidiedName) {
  if (!namingAction_) {
    return;
  }
  const SavedFilterNamingAction action = std::move(*namingAction_);
  // Cleared before the viewer is called: a second commit, even one made during that call, finds
  // nothing pending. Moving out of the optional does not empty it, so the reset is needed.
  namingAction_.reset();
  if (action.isSave()) {
    viewer_->saveFilter(tidiedName);
  } else {
    viewer_->renameFilter(action.renamed->id, tidiedName);
  }
}

void SearchFilterPanel::confirmDeletion() {
  if (!pendingDeletion_) {
    return;
  }
  // The id is copied first because the reset destroys the record that holds it.
  const Uuid id = pendingDeletion_->id;
  pendingDeletion_.reset();
  viewer_->deleteFilter(id);
}

std::string SearchFilterPanel::deleteMessage(const SavedInvestigationFilter& saved) {
  return "This removes \u201c" + saved.name + "\u201d from Saved Filters. It does not change files or the active filter.";
}

}  // namespace quorrel
