#pragma once

#include <vector>

#include <QWidget>

#include "Quorrel/search/RecentInvestigationSearch.h"
#include "Quorrel/search/SavedInvestigationFilter.h"

class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace quorrel {

class SearchFilterPanel;

// The Saved Filters section (each filter applies on a click and has Rename… and Delete, and
// "Save Current…" names the active search), the Recent Searches section (each applies on a click;
// Clear forgets them all), and the banner of the last saved-filter failure. Rows follow the
// shared store; the recent searches' ages are kept current by a timer.
class SavedFilterSectionsView final : public QWidget {
 public:
  SavedFilterSectionsView(SearchFilterPanel& panel, QWidget* parent = nullptr);

  void refresh();

  QPushButton* saveCurrentButton() const { return saveCurrent_; }
  QLabel* noSavedFilters() const { return noSaved_; }
  QWidget* errorBanner() const { return banner_; }
  // The rows' apply buttons, in the store's order.
  std::vector<QPushButton*> savedRows() const;
  std::vector<QPushButton*> recentRows() const;

 private:
  void rebuildSaved();
  void rebuildRecent();
  void refreshAges();
  QWidget* makeSavedRow(const SavedInvestigationFilter& saved);
  QPushButton* makeRecentRow(std::size_t position, const RecentInvestigationSearch& recent);

  SearchFilterPanel& panel_;
  std::vector<SavedInvestigationFilter> shownSaved_;
  std::vector<RecentInvestigationSearch> shownRecent_;
  bool shownOnce_ = false;
  QVBoxLayout* savedRows_ = nullptr;
  QLabel* noSaved_ = nullptr;
  QPushButton* saveCurrent_ = nullptr;
  QVBoxLayout* recentRows_ = nullptr;
  QLabel* noRecent_ = nullptr;
  QPushButton* clearRecent_ = nullptr;
  std::vector<QLabel*> ageLabels_;
  QTimer* ageTimer_ = nullptr;
  QWidget* banner_ = nullptr;
  QLabel* bannerText_ = nullptr;
};

}  // namespace quorrel
