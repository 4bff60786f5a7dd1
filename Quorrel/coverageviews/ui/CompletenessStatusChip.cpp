/*
 * Wraps a bordered chip button around a completeness presentation and forwards its clicks to a
 * caller-supplied action. The constructor and setPresentation both go through apply, which derives
 * the label, accessible name and tooltip from the stored presentation, so these change together.
 * The button must exist before apply runs.
 */
#include "Quorrel/coverageviews/ui/CompletenessStatusChip.h"

#include <QHBoxLayout>

#include "Quorrel/coverageviews/ui/CompletenessChipButton.h"
#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"

namespace quorrel {

CompletenessStatusChip::CompletenessStatusChip(PrimaryVisualizationCompleteness presentation,
                                               std::function<void()> action, QWidget* parent)
    : QWidget(parent), presentation_(std::move(presentation)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  button_ = new CompletenessChipButton(CompletenessChipButton::Form::bordered, this);
  button_->setObjectName(QStringLiteral("viewer.completeness.status"));
  button_->setAccessibleDescription(completenessText(accessibilityHint));
  row->addWidget(button_);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The action may be empty, as in the preview sheet; calling an empty std::function would throw,
  // hence the test on each click.
  connect(button_, &QToolButton::clicked, this, [action = std::move(action)] {
    if (action) {
      action();
    }
  });
  apply();
}

void CompletenessStatusChip::setPresentation(PrimaryVisualizationCompleteness presentation) {
  // An equal presentation returns early, which avoids restyling the button and resetting its texts
  // for nothing.
  if (presentation == presentation_) {
    return;
  }
  presentation_ = std::move(presentation);
  apply();
}

void CompletenessStatusChip::apply() {
  button_->setLook(presentation_.state, primaryChipLook(presentation_.state));
  button_->setAccessibleName(completenessText(presentation_.accessibilityText()));
  button_->setToolTip(QStringLiteral("Show ") + completenessText(visualizationTitle(presentation_.visualization)) +
                      QStringLiteral(" completeness evidence"));
}

}  // namespace quorrel
