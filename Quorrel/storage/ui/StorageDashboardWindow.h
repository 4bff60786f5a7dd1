#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include "Quorrel/storage/StorageDashboardViewModel.h"
#include "Quorrel/storage/ui/StorageAccountingGuideDialog.h"
#include "Quorrel/storage/ui/StorageAccountingSummaryView.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The "Storage — <root>" window of one viewer, 1080 × 700 (620 × 480 at least), centred when made.
// It owns the dashboard's view model; each present() refreshes and brings it to the front. Under
// its "Storage Accounting" header (Guide; Refresh, which Ctrl+R also does unless a read runs; when
// capacity was sampled) it shows the accounting page of the last result or, with no result yet,
// the read in progress or why there is no data.
class StorageDashboardWindow final : public QWidget {
 public:
  StorageDashboardWindow(std::shared_ptr<StorageDashboardViewModel> viewModel, std::shared_ptr<UserDefaults> defaults,
                         StorageDashboardEnvironment environment);
  ~StorageDashboardWindow() override;

  // Selects `selectedBandID` (none clears an earlier selection), refreshes, and shows the window
  // as the key window in front.
  void present(std::optional<std::string> selectedBandID);
  StorageDashboardViewModel& viewModel() { return *viewModel_; }
  QPushButton* refreshButton() const { return refreshButton_; }
  QPushButton* guideButton() const { return guideButton_; }
  QStackedWidget* content() const { return content_; }
  StorageAccountingSummaryView* summary() const { return summary_; }
  // Shows the guide for the result on screen now (none while there is none).
  void showGuide();
  StorageAccountingGuideDialog* guide() const { return guide_; }

 private:
  QWidget* makeHeader();
  QWidget* makeLoadingPage();
  QWidget* makeUnavailablePage();
  void refresh();

  std::shared_ptr<StorageDashboardViewModel> viewModel_;
  std::function<void(std::string_view anchor)> openHelp_;
  StorageAccountingSummaryView* summary_;
  QStackedWidget* content_ = nullptr;  // by StorageDashboardContent
  QPushButton* guideButton_ = nullptr;
  QPushButton* refreshButton_ = nullptr;
  QPointer<StorageAccountingGuideDialog> guide_;
  QLabel* sampled_ = nullptr;
  std::vector<ObservationToken> observations_;
};

}  // namespace quorrel
