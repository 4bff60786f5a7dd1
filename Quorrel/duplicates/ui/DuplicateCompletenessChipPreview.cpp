/*
 * Puts a chip with a fresh link and a completed job on a temporary sheet, sizes it and grabs it as
 * an image.
 */
#include "Quorrel/duplicates/ui/DuplicateCompletenessChipPreview.h"

#include <QVBoxLayout>

#include "Quorrel/duplicates/ui/DuplicateCompletenessChip.h"

namespace quorrel {

QImage duplicatesChipPreviewImage() {
  QWidget sheet;
  auto* column = new QVBoxLayout(&sheet);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto* chip = new DuplicateCompletenessChip(std::make_shared<DuplicateAnalysisViewerLink>());
  DuplicateAnalysisJobSnapshot job;
  job.state = DuplicateAnalysisJobState::completed;
  chip->setJob(job);
  // The layout makes the sheet the chip's parent, which then deletes it.
  column->addWidget(chip, 0, Qt::AlignLeft);
  sheet.setAutoFillBackground(true);
  sheet.adjustSize();
  return sheet.grab().toImage();
}

}  // namespace quorrel
