#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "Quorrel/duplicates/DuplicateAnalysisViewerLink.h"
#include "Quorrel/duplicates/DuplicateCompletenessChipContent.h"
#include "platform/observation/ObservationToken.h"

class QLabel;

namespace quorrel {

class SecondaryCompletenessStatusChip;

// The chip beside a duplicates result. It follows the window's viewer link and switches form
// whenever the link is bound, unbound or the bound viewer changes. The viewer form is the
// viewer's completeness chip for verified duplicates; the unassessed form is a grey capsule.
class DuplicateCompletenessChip final : public QWidget {
 public:
  DuplicateCompletenessChip(std::shared_ptr<DuplicateAnalysisViewerLink> link, QWidget* parent = nullptr);

  void setJob(std::optional<DuplicateAnalysisJobSnapshot> job);
  const DuplicateCompletenessChipContent& content() const { return content_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  // The link announces before it changes, so the chip reads it once the change is done.
  void scheduleRefresh();
  void refresh();
  void styleCapsule();

  std::shared_ptr<DuplicateAnalysisViewerLink> link_;
  std::optional<DuplicateAnalysisJobSnapshot> job_;
  DuplicateCompletenessChipContent content_;
  QWidget* unassessed_ = nullptr;
  QLabel* unassessedIcon_ = nullptr;
  QWidget* viewerSlot_ = nullptr;
  SecondaryCompletenessStatusChip* viewerChip_ = nullptr;
  ObservationToken linkChanges_;
  bool refreshPending_ = false;
};

}  // namespace quorrel
