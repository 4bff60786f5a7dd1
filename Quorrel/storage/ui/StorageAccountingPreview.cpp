/*
 * Renders storage widgets to images from fixed sample figures. A state name is first turned into
 * an accounting result, and an unknown name comes back as an error before any widget exists. The
 * widgets then get the result and their settings, and one shared routine lays them out at a fixed
 * width and grabs them. Widgets are created and events processed here, so a running QApplication
 * is needed.
 */
#include "Quorrel/storage/ui/StorageAccountingPreview.h"

#include <QCoreApplication>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/storage/ui/StorageAccountingBar.h"
#include "Quorrel/storage/ui/StorageAccountingStatusView.h"
#include "Quorrel/storage/ui/StorageEvidenceList.h"
#include "core/coverage/storage/StorageAccountingCalculator.h"

namespace quorrel {
namespace {

// Decimal gigabyte. The 64-bit type matters, because 1000 * kPreviewGB is 10^12 and would overflow
// a 32-bit int.
constexpr std::int64_t kPreviewGB = 1'000'000'000;

QImage storagePreviewGrab(QWidget& widget) {
  // Must be set before show(): the widget then gets a real show and layout without a window
  // appearing.
  widget.setAttribute(Qt::WA_DontShowOnScreen);
  widget.resize(720, widget.sizeHint().height());
  widget.show();
  // Lets the pending layout work run at the new width, so that the height asked for next is based
  // on it.
  QCoreApplication::processEvents();
  // Wrapped texts need the height the width gives them, no more.
  widget.resize(720, widget.hasHeightForWidth() ? widget.heightForWidth(720) : widget.sizeHint().height());
  QCoreApplication::processEvents();
  return widget.grab().toImage();
}

}  // namespace

ScanCoverageSnapshot storageAccountingPreviewCoverage() {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::partial;
  ScanProgress progress;
  progress.unreadableCount = 37;
  progress.excludedCount = 1284;
  fields.bestKnownProgress = progress;
  fields.exclusionDescriptors = {{"cache", ScanExclusionOrigin::builtIn, "~/.cache"},
                                 {"custom-1", ScanExclusionOrigin::custom, "/srv/scratch"}};
  ScanFilesystemBoundaryReport boundaries;
  boundaries.observations = {{"/home/alex/mnt/nas", ScanCoverageBoundaryReason::mountBoundary},
                             {"/home/alex/.local/share/containers/storage/overlay", ScanCoverageBoundaryReason::mountBoundary}};
  // Larger than the list above on purpose of the sample: 5 counted and 2 listed leaves 3 known by
  // number alone. The coverage below repeats the 5, so change both together.
  boundaries.mountBoundaryCount = 5;
  fields.filesystemBoundaryReport = boundaries;
  fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{5, 0};
  return ScanCoverageSnapshot(std::move(fields));
}

std::expected<StorageAccountingResult, std::string> storageAccountingPreviewResult(std::string_view state) {
  StorageAccountingInput input;
  input.totalCapacityBytes = 1000 * kPreviewGB;
  input.basicAvailableCapacityBytes = 280 * kPreviewGB;
  // Equal to the basic figure, so the gap between the two is 280 - 280 = 0.
  input.importantUsageAvailableCapacityBytes = 280 * kPreviewGB;
  input.opportunisticUsageAvailableCapacityBytes = 280 * kPreviewGB;
  if (state == "whole-volume") {
    // Leaves a remainder: 1000 - 280 free = 720 used, and 720 - 612 indexed = 108.
    input.indexedAllocatedBytes = 612 * kPreviewGB;
    input.scanCoverage.scope = StorageAccountingScanScope::wholeVolume;
    input.scanCoverage.outcome = ScanCoverageOutcome::complete;
    input.scanCoverage.excludedItemCount = 0;
    input.scanCoverage.unreadableItemCount = 0;
    input.scanCoverage.undescribedExclusionRuleCount = 0;
    input.scanCoverage.mountBoundaryCount = 0;
    input.scanCoverage.identityUnavailableBoundaryCount = 0;
    return StorageAccountingCalculator::calculate(input);
  }
  if (state == "inconsistent") {
    const ScanCoverageSnapshot coverage = storageAccountingPreviewCoverage();
    // Exceeds the capacity even before free space is counted: 1240 against 1000, or 1520 with the
    // 280 free.
    input.indexedAllocatedBytes = 1240 * kPreviewGB;
    input.scanCoverage = StorageAccountingScanCoverageFacts::make(StorageAccountingScanScope::wholeVolume, &coverage);
    return StorageAccountingCalculator::calculate(input);
  }
  return std::unexpected("no storage state \"" + std::string(state) + "\": whole-volume or inconsistent");
}

std::expected<QImage, std::string> storageBarPreviewImage(std::string_view state, bool colorBlind) {
  const auto result = storageAccountingPreviewResult(state);
  if (!result) {
    return std::unexpected(result.error());
  }
  const auto defaults = UserDefaults::open("storage-preview", {});
  // Stored before the bar is built, so the bar finds the chosen palette from the start.
  StorageAccountingBarModel::setColorBlindPalette(*defaults, colorBlind);
  StorageAccountingBar bar(defaults, [](std::optional<std::string>) {});
  bar.setResult(*result);
  return storagePreviewGrab(bar);
}

std::expected<QImage, std::string> storageStatusPreviewImage(std::string_view state, bool expanded) {
  const auto result = storageAccountingPreviewResult(state);
  if (!result) {
    return std::unexpected(result.error());
  }
  // Lives on the stack and owns the widgets created below, so they go with it once the image has
  // been taken.
  QWidget view;
  auto* column = new QVBoxLayout(&view);
  column->setSpacing(18);
  auto* status = new StorageAccountingStatusView(&view);
  status->setResult(*result);
  status->setShowingDetails(expanded);
  auto* evidence = new StorageEvidenceList({}, &view);
  evidence->setContent(*result, storageAccountingPreviewCoverage(), true);
  column->addWidget(status);
  column->addWidget(evidence);
  // Runs after both widgets have their content, since the toggles have to exist to be found. The
  // check leaves out plain push-style tool buttons, such as the one that shows or hides the status
  // details.
  if (expanded) {
    for (QToolButton* toggle : view.findChildren<QToolButton*>()) {
      if (toggle->isCheckable()) {
        toggle->setChecked(true);
      }
    }
  }
  return storagePreviewGrab(view);
}

}  // namespace quorrel
