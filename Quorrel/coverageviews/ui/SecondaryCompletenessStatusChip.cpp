/*
 * Keeps a clickable capsule and its evidence popover in step with one status. A new status goes
 * through setStatus() to apply(), which redraws the button and closes a popover built from the old
 * status. A click goes to showEvidence(), which builds a fresh popover from the current status.
 * The popover deletes itself on close, and its destroyed signal clears the chip's pointer to it.
 */
#include "Quorrel/coverageviews/ui/SecondaryCompletenessStatusChip.h"

#include <QHBoxLayout>

#include "Quorrel/coverageviews/ui/CompletenessChipButton.h"
#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"
#include "Quorrel/coverageviews/ui/SecondaryCompletenessEvidencePopover.h"
#include "Quorrel/widgets/ui/PopoverPlacement.h"

namespace quorrel {

SecondaryCompletenessStatusChip::SecondaryCompletenessStatusChip(SecondaryCompletenessStatus status, QWidget* parent)
    : QWidget(parent), status_(std::move(status)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  button_ = new CompletenessChipButton(CompletenessChipButton::Form::capsule, this);
  button_->setAccessibleDescription(completenessText(accessibilityHint));
  row->addWidget(button_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(button_, &QToolButton::clicked, this, [this] { showEvidence(); });
  apply();
}

void SecondaryCompletenessStatusChip::setStatus(SecondaryCompletenessStatus status) {
  // An equal status leaves an open popover undisturbed, since apply() would close it.
  if (status == status_) {
    return;
  }
  status_ = std::move(status);
  apply();
}

void SecondaryCompletenessStatusChip::apply() {
  // The object name includes the state, so it changes with the status and must be set again here.
  button_->setObjectName(QStringLiteral("completeness.") + completenessText(rawValue(status_.surface)) +
                         QStringLiteral(".") + completenessText(rawValue(status_.state)));
  button_->setLook(status_.state, secondaryChipLook(status_.state));
  button_->setAccessibleName(completenessText(status_.accessibilityText()));
  button_->setToolTip(completenessText(status_.summary()) + completenessText(helpSuffix));
  if (popover_ != nullptr) {
    popover_->close();
  }
}

void SecondaryCompletenessStatusChip::showEvidence() {
  // Deletion is deferred, so the old popover outlives the assignment of the new one below.
  if (popover_ != nullptr) {
    popover_->deleteLater();
  }
  popover_ = new SecondaryCompletenessEvidencePopover(status_, this);
  popover_->setAttribute(Qt::WA_DeleteOnClose);
  // The captured pointer tells which popover died: when an older one is destroyed after its
  // replacement opened, the pointers differ and the new one stays recorded.
  connect(popover_, &QObject::destroyed, this, [this, popover = popover_] {
    if (popover_ == popover) {
      popover_ = nullptr;
    }
  });
  showPopover(*popover_, *this, PopoverPlacement::Side::below);
}

bool SecondaryCompletenessStatusChip::isShowingEvidence() const {
  // A closed popover can still exist until its deferred deletion runs, so the pointer alone is not
  // enough.
  return popover_ != nullptr && popover_->isVisible();
}

}  // namespace quorrel
