/*
 * Keeps two forms of the chip in one layout, a grey capsule and the viewer's status chip, and
 * shows exactly one of them. The choice is recomputed in refresh() from the link and the last job
 * given, and a viewer status in the content brings up the viewer form. A new job refreshes at
 * once, while a link announcement goes through scheduleRefresh() and waits for the event loop. The
 * capsule's colours are worked out separately, at construction and on a palette change.
 */
#include "Quorrel/duplicates/ui/DuplicateCompletenessChip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include "Quorrel/coverageviews/ui/SecondaryCompletenessStatusChip.h"
#include "Quorrel/duplicates/ui/DuplicateWindowStyle.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

// The palette's text colour at `opacity`; secondary text is at 0.55.
QColor duplicateChipForeground(const QPalette& palette, float opacity) {
  QColor color = palette.color(QPalette::WindowText);
  // Scales the colour's own alpha instead of replacing it: an opaque colour ends at 0.55, a
  // half-transparent one at 0.275.
  color.setAlphaF(color.alphaF() * opacity);
  return color;
}

}  // namespace

DuplicateCompletenessChip::DuplicateCompletenessChip(std::shared_ptr<DuplicateAnalysisViewerLink> link,
                                                     QWidget* parent)
    : QWidget(parent), link_(std::move(link)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  unassessed_ = new DupCapsule(0.55 * 0.1, this);  // the secondary colour at a tenth
  unassessed_->setObjectName(dupText(DuplicateCompletenessChipContent::unassessedIdentifier));
  unassessed_->setToolTip(dupText(DuplicateCompletenessChipContent::unassessedHelp));
  unassessed_->setAccessibleName(dupText(DuplicateCompletenessChipContent::unassessedTitle));
  auto* row = new QHBoxLayout(unassessed_);
  row->setContentsMargins(8, 4, 8, 4);
  row->setSpacing(4);
  unassessedIcon_ = new QLabel(unassessed_);
  auto* title = new QLabel(dupText(DuplicateCompletenessChipContent::unassessedTitle), unassessed_);
  QFont caption = title->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  caption.setWeight(QFont::DemiBold);
  title->setFont(caption);
  row->addWidget(unassessedIcon_, 0, Qt::AlignVCenter);
  row->addWidget(title, 0, Qt::AlignVCenter);
  unassessed_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  layout->addWidget(unassessed_);

  viewerSlot_ = new QWidget(this);
  viewerSlot_->setObjectName(dupText(DuplicateCompletenessChipContent::viewerIdentifier));
  auto* slotRow = new QHBoxLayout(viewerSlot_);
  slotRow->setContentsMargins(0, 0, 0, 0);
  viewerChip_ = new SecondaryCompletenessStatusChip(
      SecondaryCompletenessStatus::make(SecondaryCompletenessSurface::duplicates, {}), viewerSlot_);
  slotRow->addWidget(viewerChip_);
  layout->addWidget(viewerSlot_);

  styleCapsule();
  linkChanges_ = link_->objectWillChange.subscribe([this] { scheduleRefresh(); });
  refresh();
}

void DuplicateCompletenessChip::setJob(std::optional<DuplicateAnalysisJobSnapshot> job) {
  job_ = std::move(job);
  refresh();
}

// The capsule's text palette and its tinted pixmap hold fixed colours, so both must be made again.
// The new palette goes to the child, so setting it does not bring this handler back.
void DuplicateCompletenessChip::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) {
    styleCapsule();
  }
  QWidget::changeEvent(event);
}

void DuplicateCompletenessChip::styleCapsule() {
  QPalette secondary = unassessed_->palette();
  const QColor text = duplicateChipForeground(palette(), 0.55F);
  secondary.setColor(QPalette::WindowText, text);
  unassessed_->setPalette(secondary);
  unassessedIcon_->setPixmap(SymbolIcons::tinted(DuplicateCompletenessChipContent::unassessedSymbol, text)
                                 .pixmap(QSize(12, 12), devicePixelRatioF()));
}

void DuplicateCompletenessChip::scheduleRefresh() {
  if (refreshPending_) {
    return;
  }
  refreshPending_ = true;
  // A burst of announcements in one turn ends in one refresh, and having the chip as context drops
  // the call if the chip is deleted first.
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void DuplicateCompletenessChip::refresh() {
  // Cleared before the link is read, so a later announcement can queue a new pass.
  refreshPending_ = false;
  content_ = DuplicateCompletenessChipContent::of(*link_, job_);
  unassessed_->setVisible(!content_.viewerStatus);
  viewerSlot_->setVisible(content_.viewerStatus.has_value());
  if (content_.viewerStatus) {
    viewerChip_->setStatus(*content_.viewerStatus);
  }
}

}  // namespace quorrel
