/*
 * Keeps a completeness chip in step with the viewer's model and opens the evidence behind it in a
 * popover. A model announcement queues one refresh on the event loop, which reads the presentation
 * again. The model is held by plain reference, so it must outlive this widget.
 */
#include "Quorrel/viewer/content/ui/ViewerCompletenessChip.h"

#include <QHBoxLayout>
#include <QTimer>

#include "Quorrel/coverageviews/ui/CompletenessEvidencePopover.h"
#include "Quorrel/coverageviews/ui/CompletenessStatusChip.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/widgets/ui/PopoverPlacement.h"

namespace quorrel {

ViewerCompletenessChip::ViewerCompletenessChip(ViewerViewModel& model, QWidget* parent)
    : QWidget(parent), model_(model) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  chip_ = new CompletenessStatusChip(
      model_.completenessPresentation(), [this] { toggleEvidence(); }, this);
  row->addWidget(chip_);
  modelChanges_ = model_.objectWillChange.subscribe([this] { scheduleRefresh(); });
}

CompletenessEvidencePopover* ViewerCompletenessChip::evidencePopover() const {
  return popover_;
}

void ViewerCompletenessChip::toggleEvidence() {
  if (popover_ != nullptr) {
    popover_->close();
    return;
  }
  // The popover gets the chip's presentation as it is now; refresh() updates the chip but not an
  // open popover.
  popover_ = new CompletenessEvidencePopover(chip_->presentation(), this);
  // Deletion on close clears the QPointer, so the next press opens a new popover.
  popover_->setAttribute(Qt::WA_DeleteOnClose);
  showPopover(*popover_, *chip_, PopoverPlacement::Side::below, PopoverPlacement::Alignment::trailing);
}

void ViewerCompletenessChip::scheduleRefresh() {
  // Several announcements before the event loop runs again lead to one refresh.
  if (refreshPending_) {
    return;
  }
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void ViewerCompletenessChip::refresh() {
  refreshPending_ = false;
  chip_->setPresentation(model_.completenessPresentation());
}

ViewerSlotFactories withViewerCompletenessChip(ViewerSlotFactories factories) {
  factories.completenessChip = [](ViewerViewModel& model, QWidget* parent) -> QWidget* {
    return new ViewerCompletenessChip(model, parent);
  };
  return factories;
}

}  // namespace quorrel
