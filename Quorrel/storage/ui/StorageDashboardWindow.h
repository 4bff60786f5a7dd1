#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

#include "Quorrel/storage/StorageDashboardViewModel.h"
#include "Quorrel/storage/ui/StorageAccountingStatusView.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

class StorageAccountingBar;
class StorageAccountingBarUnavailableView;
class StorageMetricCards;

// The "Storage — <root>" window of one viewer, 1080 × 700 (620 × 480 at least), centred when made.
// It owns the dashboard's view model; each present() refreshes and brings it to the front. Under
// its "Storage Accounting" header (Refresh, which Ctrl+R also does unless a read runs, and when
// capacity was sampled) it shows the last result — the bar (or why there is none), the reading
// cards, the status and evidence — or, with no result yet, the read in progress or why there is
// no data.
class StorageDashboardWindow final : public QWidget {
 public:
  StorageDashboardWindow(std::shared_ptr<StorageDashboardViewModel> viewModel, std::shared_ptr<UserDefaults> defaults,
                         StorageEvidenceActions actions);

  // Selects `selectedBandID` (none clears an earlier selection), refreshes, and shows the window
  // as the key window in front.
  void present(std::optional<std::string> selectedBandID);
  StorageDashboardViewModel& viewModel() { return *viewModel_; }
  QPushButton* refreshButton() const { return refreshButton_; }
  QStackedWidget* content() const { return content_; }

 private:
  QWidget* makeHeader();
  QWidget* makeLoadingPage();
  QWidget* makeUnavailablePage();
  void refresh();

  std::shared_ptr<StorageDashboardViewModel> viewModel_;
  StorageAccountingStatusView* status_;
  StorageAccountingBar* bar_;
  StorageAccountingBarUnavailableView* barUnavailable_;
  StorageMetricCards* cards_;
  QStackedWidget* content_ = nullptr;  // by StorageDashboardContent
  QPushButton* refreshButton_ = nullptr;
  QLabel* sampled_ = nullptr;
  std::vector<ObservationToken> observations_;
};

}  // namespace quorrel
