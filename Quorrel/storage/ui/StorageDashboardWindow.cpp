#include "Quorrel/storage/ui/StorageDashboardWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Quorrel/storage/ui/StorageAccountingBar.h"
#include "Quorrel/storage/ui/StorageMetricCards.h"

namespace quorrel {

StorageDashboardWindow::StorageDashboardWindow(std::shared_ptr<StorageDashboardViewModel> viewModel,
                                               std::shared_ptr<UserDefaults> defaults, StorageEvidenceActions actions)
    : viewModel_(std::move(viewModel)) {
  setObjectName(QStringLiteral("storageDashboardWindow"));
  setWindowTitle(QStringLiteral("Storage \u2014 ") + QString::fromStdString(viewModel_->rootPath()));
  if (!actions.rescan) {
    actions.rescan = [model = std::weak_ptr(viewModel_)] {
      if (const auto alive = model.lock()) {
        alive->rescan();
      }
    };
  }
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* content = new QWidget(scroll);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(20, 20, 20, 20);
  layout->setSpacing(16);
  status_ = new StorageAccountingStatusView(std::move(actions), content);
  bar_ = new StorageAccountingBar(
      std::move(defaults),
      [model = std::weak_ptr(viewModel_)](std::optional<std::string> selection) {
        if (const auto alive = model.lock()) {
          alive->selectedBandID = std::move(selection);
        }
      },
      content);
  barUnavailable_ = new StorageAccountingBarUnavailableView(content);
  cards_ = new StorageMetricCards(content);
  layout->addWidget(bar_);
  layout->addWidget(barUnavailable_);
  layout->addWidget(cards_);
  layout->addWidget(status_);
  layout->addStretch();
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);

  setMinimumSize(620, 480);
  resize(1080, 700);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  const auto refreshOnChange = [this](const auto&) { refresh(); };
  observations_.push_back(viewModel_->result.subscribe(refreshOnChange));
  observations_.push_back(viewModel_->scanCoverage.subscribe(refreshOnChange));
  observations_.push_back(viewModel_->selectedBandID.subscribe(refreshOnChange));
  refresh();
}

void StorageDashboardWindow::present(std::optional<std::string> selectedBandID) {
  viewModel_->selectedBandID = std::move(selectedBandID);
  viewModel_->refresh();
  show();
  raise();
  activateWindow();
}

void StorageDashboardWindow::refresh() {
  const StorageAccountingResult result = viewModel_->result->value_or(StorageAccountingResult{});
  const bool drawsBar = result.hasConsistentWholeVolumeRemainder();
  bar_->setVisible(drawsBar);
  barUnavailable_->setVisible(!drawsBar);
  bar_->setResult(result);
  bar_->setSelectedBandID(*viewModel_->selectedBandID);
  barUnavailable_->setResult(result);
  cards_->setResult(result);
  status_->setContent(result, *viewModel_->scanCoverage, viewModel_->canRescan());
}

}  // namespace quorrel
