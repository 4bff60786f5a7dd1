/*
 * Gathers the variable sections of the accounting page from one result and the evidence around it.
 * Whether the bar is shown is settled first, because the banner's wording depends on it.
 */
#include "Quorrel/storage/StorageAccountingSummaryContent.h"

#include <cmath>

namespace quorrel {

std::optional<StorageAccountingSummaryContent::Banner> StorageAccountingSummaryContent::bannerFor(
    const std::optional<std::string>& selectedBandID, bool showsBar) {
  // An empty selection matches neither id, so it gives no banner, as do the ids of single bands
  // such as "purgeable".
  if (selectedBandID == "free") {
    return Banner{"Selected: Free Space", showsBar ? "Look for the highlighted gray Free band below."
                                                   : "The Free reading is shown below. A proportional capacity bar "
                                                     "is unavailable for this scan."};
  }
  if (selectedBandID == "otherUsed") {
    return Banner{"Selected: Other Used Space",
                  showsBar ? "Purgeable and Unexplained are highlighted together below; both contribute to this "
                             "estimate."
                           : "Purgeable and Unexplained contribute to this estimate. A proportional capacity bar is "
                             "unavailable for this scan."};
  }
  return std::nullopt;
}

StorageAccountingSummaryContent StorageAccountingSummaryContent::of(
    const StorageAccountingResult& result, const std::optional<std::string>& selectedBandID,
    const std::optional<LocalSnapshotInventory>& inventory, const std::optional<ScanCoverageSnapshot>& coverage,
    const std::string& currentUserHomePath) {
  StorageAccountingSummaryContent content;
  content.showsBar = result.hasConsistentWholeVolumeRemainder();
  content.banner = bannerFor(selectedBandID, content.showsBar);
  content.otherUserHomes = OtherUserHomesEvidenceCardContent::of(coverage, currentUserHomePath);
  content.otherUsedSpace = OtherUsedSpaceExplanation::of(result.scanScope, inventory);
  // No inventory means no restore point section, which differs from an inventory that was read.
  if (inventory) {
    content.restorePoints = LocalSnapshotSummaryContent::of(*inventory, result.scanScope);
  }
  return content;
}

double synchronizedMetricCardHeight(double current, double tallestNaturalHeight) {
  // From 120, a tallest height of 120.4 keeps 120 and 121 gives 121. A difference of exactly 0.5
  // changes nothing, and shrinking follows the same rule as growing.
  return std::abs(tallestNaturalHeight - current) > 0.5 ? tallestNaturalHeight : current;
}

}  // namespace quorrel
