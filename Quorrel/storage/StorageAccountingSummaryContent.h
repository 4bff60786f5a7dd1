#pragma once

#include <optional>
#include <string>

#include "Quorrel/storage/LocalSnapshotSummaryPresentation.h"
#include "Quorrel/storage/OtherUsedSpaceExplanation.h"
#include "Quorrel/storage/OtherUserHomesEvidenceCardContent.h"
#include "core/coverage/storage/StorageAccountingResult.h"

namespace quorrel {

// Which sections the storage accounting page shows for a result, and what the variable ones say:
// the banner of a band picked on the treemap ("free" or "otherUsed" only), the proportional bar or
// why there is none, the other users' homes card, what other used space can hold, and the local
// restore points when an inventory was read.
struct StorageAccountingSummaryContent {
  struct Banner {
    std::string title;
    std::string detail;
    friend bool operator==(const Banner&, const Banner&) = default;
  };

  std::optional<Banner> banner;
  bool showsBar = false;  // else the box that says why no proportional bar is drawn
  std::optional<OtherUserHomesEvidenceCardContent> otherUserHomes;
  OtherUsedSpaceExplanation otherUsedSpace;
  std::optional<LocalSnapshotSummaryContent> restorePoints;

  static StorageAccountingSummaryContent of(const StorageAccountingResult& result,
                                            const std::optional<std::string>& selectedBandID,
                                            const std::optional<LocalSnapshotInventory>& inventory,
                                            const std::optional<ScanCoverageSnapshot>& coverage,
                                            const std::string& currentUserHomePath);

  static std::optional<Banner> bannerFor(const std::optional<std::string>& selectedBandID, bool showsBar);
};

// The height every metric card adopts: the tallest card's natural height, followed only when it
// moves by more than half a point, so that rounding cannot make the grid relayout forever.
double synchronizedMetricCardHeight(double current, double tallestNaturalHeight);

}  // namespace quorrel
