/*
 * Renders the coverage widgets to images from made-up scan data. For the coverage view, a state
 * name selects both the sample scan and the matching completeness status, which go into a real
 * ScanCoverageView that is shown and grabbed. The chip sheet instead lays out real chips, grabs
 * the evidence popover separately and paints it into the finished picture. The two helpers that
 * take a state name have to stay in step, or the chip would contradict the facts beside it.
 */
#include "Quorrel/coverageviews/ui/CoverageViewsPreview.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/CompletenessStatusChip.h"
#include "Quorrel/coverageviews/ui/ScanCoverageView.h"
#include "Quorrel/coverageviews/ui/SecondaryCompletenessEvidencePopover.h"
#include "Quorrel/coverageviews/ui/SecondaryCompletenessStatusChip.h"

namespace quorrel {
namespace {

// The shared binding for the sample assessments; the search sample's filter assessment uses a copy
// with another scope.
const CompletenessBinding kPreviewBinding{*CompletenessRootIdentity::make("preview-root"), CompletenessScope::wholeRoot,
                                          1, 7};

CompletenessAssessment previewAssessment(CompletenessSubject subject, CompletenessState state,
                                         const std::set<CompletenessReason>& reasons = {}) {
  return CompletenessAssessment::make(kPreviewBinding, subject, state, reasons).value();
}

ScanCoverageSnapshot::Fields previewCleanScan() {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = ScanCoverageOutcome::complete;
  fields.accessScope = ScanAccessScope::directSelectedDirectory;
  fields.bestKnownProgress =
      ScanProgress{"/home/user", 184320, 0, 0, std::nullopt, std::nullopt, 0, 0, 0, 48'318'382'080, 42.0};
  fields.metadataCoverage = {FilesystemMetadataCapturePolicy::unbounded(), 184320, 184320, 0, 0, 0};
  fields.publishedVersion = 7;
  return fields;
}

// Starts from the clean scan and changes what the state needs. "satisfactory" and "snapshot" match
// neither branch and keep the clean values; the snapshot state differs later, in the input and the
// arguments.
ScanCoverageSnapshot::Fields previewScan(std::string_view state) {
  ScanCoverageSnapshot::Fields fields = previewCleanScan();
  if (state == "scanning") {
    fields.outcome = ScanCoverageOutcome::inProgress;
    // Dereferencing bestKnownProgress is valid here because previewCleanScan has just filled it.
    fields.bestKnownProgress->filesSeen = 52011;
    fields.bestKnownProgress->bytesSeen = 9'663'676'416;
    // While the sample scan is running its metadata counts are zero, not the clean scan's 184320.
    fields.metadataCoverage = {FilesystemMetadataCapturePolicy::unbounded(), 0, 0, 0, 0, 0};
  } else if (state == "boundaries-unreadable") {
    // The count of 2 agrees with the two observations in the report below; change them together.
    fields.bestKnownProgress->unreadableCount = 2;
    fields.bestKnownProgress->excludedCount = 14;
    fields.filesystemBoundaryCoverage = ScanFilesystemBoundaryCoverage{2, 1};
    fields.exclusionDescriptors = {{"user_cache", ScanExclusionOrigin::builtIn, "~/.cache"},
                                   {"node_modules", ScanExclusionOrigin::custom, "**/node_modules"}};
    fields.unreadableReport =
        ScanUnreadableReport::make({ScanUnreadableObservation::classify("/home/user/.local/share/keyrings", EACCES),
                                    ScanUnreadableObservation::classify("/home/user/mnt/stale", EIO)},
                                   2, 0);
  }
  return fields;
}

SecondaryCompletenessStatus previewCoverageStatus(std::string_view state) {
  using S = CompletenessSubject;
  using C = CompletenessState;
  using R = CompletenessReason;
  if (state == "boundaries-unreadable") {
    return SecondaryCompletenessStatus::make(
        SecondaryCompletenessSurface::coverage,
        {previewAssessment(S::treePathEnumeration, C::partial,
                           {R::unreadable, R::exclusionsOrPruning, R::mountBoundary, R::boundaryIdentityUnavailable})});
  }
  if (state == "scanning") {
    return SecondaryCompletenessStatus::make(
        SecondaryCompletenessSurface::coverage,
        {previewAssessment(S::treePathEnumeration, C::partial, {R::scanInProgress})});
  }
  // Every state without a branch above, so "satisfactory" and "snapshot", is shown as complete.
  return SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::coverage,
                                           {previewAssessment(S::treePathEnumeration, C::complete)});
}

QImage grabPreview(QWidget& widget) {
  // The widget has no parent to paint behind it, so it fills its own background from the palette.
  widget.setAutoFillBackground(true);
  // Showing the widget first activates its layout, so that the grab and any later reading of child
  // positions see the final geometry.
  widget.show();
  return widget.grab().toImage();
}

}  // namespace

std::expected<QImage, std::string> coverageViewPreviewImage(std::string_view state, std::string_view mode,
                                                            std::optional<QSize> size) {
  // An empty state means the default, while an unknown one is refused with a message that lists
  // the accepted names.
  const std::string_view chosen = state.empty() ? "boundaries-unreadable" : state;
  if (chosen != "boundaries-unreadable" && chosen != "satisfactory" && chosen != "scanning" && chosen != "snapshot") {
    return std::unexpected("unknown coverage-view state \"" + std::string(chosen) +
                           "\" (boundaries-unreadable, satisfactory, scanning, snapshot)");
  }
  if (!mode.empty() && mode != "popover" && mode != "inspector") {
    return std::unexpected("unknown coverage-view mode \"" + std::string(mode) + "\" (popover, inspector)");
  }
  const bool inspector = mode == "inspector";
  const bool snapshotTier = chosen == "snapshot";
  ScanCoverageView::Arguments arguments;
  arguments.displayMode =
      inspector ? ScanCoverageView::DisplayMode::inspectorSection : ScanCoverageView::DisplayMode::compactPopover;
  arguments.completenessStatus = previewCoverageStatus(chosen);
  // The updated-at line is given to the popover only; an inspector preview of the snapshot state
  // goes without it.
  if (!inspector && snapshotTier) {
    arguments.snapshotDetail = ScanCoverageView::SnapshotDetail{"today at 09:41", std::nullopt};
  }
  // The action does nothing, but a non-empty function is what enables the view's unreadable-items
  // button.
  arguments.unreadableItemsActions.showAction = [](const UnreadableItemsSnapshot&) {};
  const auto presentation = ScanCoveragePresentation::make(
      ScanCoverageInput::make(ScanCoverageSnapshot(previewScan(chosen)), "/home/user", snapshotTier),
      [](std::int64_t count) { return QLocale().toString(static_cast<qlonglong>(count)).toStdString(); });
  ScanCoverageView view(presentation, std::move(arguments));
  if (size) {
    // A requested size is cut to the view's maximum: 600 by 500 in popover mode becomes 440 by
    // 500. With no size, the popover keeps the 380 by 480 set by its constructor.
    view.resize(size->boundedTo(view.maximumSize()));
  } else if (inspector) {
    // The section is as tall as its wrapped text needs at the inspector's width.
    constexpr int width = 560;
    const int height =
        view.layout()->hasHeightForWidth() ? view.layout()->totalHeightForWidth(width) : view.sizeHint().height();
    view.resize(width, height);
  }
  return grabPreview(view);
}

QImage completenessChipsPreviewImage() {
  using S = CompletenessSubject;
  using C = CompletenessState;
  using R = CompletenessReason;
  QWidget sheet;
  auto* column = new QVBoxLayout(&sheet);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(14);
  auto* primaries = new QHBoxLayout;
  primaries->setSpacing(10);
  const auto paths = previewAssessment(S::treePathEnumeration, C::complete);
  const auto bytes = previewAssessment(S::indexedAllocatedBytes, C::complete);
  // Four chips from left to right: everything complete, paths partial, capacity estimated, and no
  // assessments at all.
  const std::vector<std::vector<CompletenessAssessment>> lists{
      {paths, bytes, previewAssessment(S::physicalCapacityAccounting, C::complete)},
      {previewAssessment(S::treePathEnumeration, C::partial, {R::unreadable}), bytes,
       previewAssessment(S::physicalCapacityAccounting, C::complete)},
      {paths, bytes, previewAssessment(S::physicalCapacityAccounting, C::estimated, {R::apfsSharedExtentUncertainty})},
      {}};
  for (const auto& list : lists) {
    primaries->addWidget(new CompletenessStatusChip(
        PrimaryVisualizationCompleteness::make(VisualizationKind::treemap, list, false), {}));
  }
  primaries->addStretch(1);
  // The chips were created without a parent; adding their row to the sheet's layout makes them the
  // sheet's children, and the sheet deletes them.
  column->addLayout(primaries);

  CompletenessBinding filtered = kPreviewBinding;
  filtered.scope = CompletenessScope::boundedFilter;
  const auto search = SecondaryCompletenessStatus::make(
      SecondaryCompletenessSurface::search,
      {previewAssessment(S::treePathEnumeration, C::partial, {R::unreadable}),
       CompletenessAssessment::make(filtered, S::analysisEligibility, C::partial, {R::boundedFilterMembership})
           .value()});
  auto* chip = new SecondaryCompletenessStatusChip(search);
  column->addWidget(chip, 0, Qt::AlignLeft);
  column->addSpacing(8);
  SecondaryCompletenessEvidencePopover popover(search);
  popover.adjustSize();
  const QImage popoverImage = grabPreview(popover);
  // Reserves the popover's height under the chip, so the sheet is tall enough for the picture
  // painted there.
  column->addSpacing(popover.height());
  // The extra 32 is the left and right margin of 16 each, so a popover wider than the chips still
  // fits.
  sheet.resize(std::max(sheet.sizeHint().width(), popover.width() + 32), sheet.sizeHint().height());
  QImage image = grabPreview(sheet);
  // The popover is a window of its own; it is drawn where it opens, under the chip.
  QPainter painter(&image);
  // The chip's position is valid only now, after the sheet has been shown and laid out. The 4
  // leaves a small gap below the chip.
  painter.drawImage(QPointF(chip->x(), chip->y() + chip->height() + 4), popoverImage);
  return image;
}

}  // namespace quorrel
