#pragma once

#include <QWidget>

#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"

namespace quorrel {

class CompletenessChipButton;
class SecondaryCompletenessEvidencePopover;

// The completeness chip of a secondary surface (Age & Size, duplicates, search, item details, the
// change log, scan coverage): its state on a tinted capsule; pressing it opens the evidence
// popover under it. Its owner hands it each new status.
class SecondaryCompletenessStatusChip final : public QWidget {
 public:
  static constexpr std::string_view helpSuffix = " Open Scan Coverage for the observed boundaries.";
  static constexpr std::string_view accessibilityHint = "Opens the evidence details for this result";

  explicit SecondaryCompletenessStatusChip(SecondaryCompletenessStatus status, QWidget* parent = nullptr);

  void setStatus(SecondaryCompletenessStatus status);
  const SecondaryCompletenessStatus& status() const { return status_; }

  // Opens the popover under the chip; the popover's own dismissal closes it.
  void showEvidence();
  bool isShowingEvidence() const;
  SecondaryCompletenessEvidencePopover* evidencePopover() const { return popover_; }

 private:
  void apply();

  SecondaryCompletenessStatus status_;
  CompletenessChipButton* button_ = nullptr;
  SecondaryCompletenessEvidencePopover* popover_ = nullptr;
};

}  // namespace quorrel
