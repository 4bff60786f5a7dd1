#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "Quorrel/viewer/content/ui/ViewerSlotFactories.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

class CompletenessEvidencePopover;
class CompletenessStatusChip;
class ViewerViewModel;

// The viewer's chip for its active visualisation: follows the model, and toggles the evidence
// popover under itself when pressed.
class ViewerCompletenessChip final : public QWidget {
 public:
  ViewerCompletenessChip(ViewerViewModel& model, QWidget* parent = nullptr);

  CompletenessStatusChip* chip() const { return chip_; }
  CompletenessEvidencePopover* evidencePopover() const;
  void toggleEvidence();

 private:
  // The model announces before it changes, so the chip reads it once the change is done.
  void scheduleRefresh();
  void refresh();

  ViewerViewModel& model_;
  CompletenessStatusChip* chip_ = nullptr;
  QPointer<CompletenessEvidencePopover> popover_;
  ObservationToken modelChanges_;
  bool refreshPending_ = false;
};

// `factories` with the viewer's completeness chip slot filled.
ViewerSlotFactories withViewerCompletenessChip(ViewerSlotFactories factories);

}  // namespace quorrel
