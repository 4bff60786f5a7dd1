/*
 * Supplies the numbers, selection rules and spoken labels behind the capacity bar, without drawing
 * anything. A result becomes four bands, and each band is then scaled against the same result's
 * total capacity. Selection travels as an optional band id, which may also be the combined id that
 * stands for two bands at once. Nothing is cached here: the palette choice is read from and
 * written to the defaults object passed in.
 */
#include "Quorrel/storage/StorageAccountingBarModel.h"

#include <cmath>

#include "platform/format/ByteCountFormatter.h"

namespace quorrel {

std::string_view storageBandCertaintyLabel(StorageBandCertainty certainty) {
  switch (certainty) {
    case StorageBandCertainty::measured: return "Measured";
    case StorageBandCertainty::estimated: return "Estimated";
    case StorageBandCertainty::unattributed: return "Not attributable";
  }
  return "";
}

std::array<StorageBand, 4> StorageAccountingBarModel::bands(const StorageAccountingResult& result) {
  using Certainty = StorageBandCertainty;
  // An absent figure becomes 0, so its band keeps its place and id but can't be told from a true
  // zero by its bytes.
  return {{{"scanned", "Scanned and attributed", result.indexedAllocatedBytes.value_or(0), Certainty::measured},
           {"purgeable", "Purgeable", result.estimatedPurgeableBytes.value_or(0), Certainty::estimated},
           {"unexplained", "Unexplained", result.systemSharedOrUnexplainedBytes.value_or(0), Certainty::unattributed},
           {"free", "Free", result.basicFreeBytes.value_or(0), Certainty::measured}}};
}

double StorageAccountingBarModel::segmentWidth(const StorageBand& band, const StorageAccountingResult& result,
                                               double availableWidth) {
  const std::int64_t total = result.totalCapacityBytes.value_or(0);
  // The negated comparison also rejects NaN, and a total below 1 never reaches the division.
  if (total < 1 || !(availableWidth > 0) || !std::isfinite(availableWidth)) {
    return 0;
  }
  // Example: 250 bytes of a 1000 byte total across 400 gives 100. The conversion to double keeps
  // the ratio from being cut to a whole number. Negative bytes end as 0 below.
  const double width = availableWidth * static_cast<double>(band.bytes) / static_cast<double>(total);
  return std::isfinite(width) && width > 0 ? width : 0;
}

std::set<std::string> StorageAccountingBarModel::highlightedBandIDs(const std::optional<std::string>& selectedBandID) {
  if (!selectedBandID) {
    return {};
  }
  if (*selectedBandID == otherUsedBandID) {
    return {"purgeable", "unexplained"};
  }
  // Other ids pass through unchecked, so an unknown one highlights no band.
  return {*selectedBandID};
}

std::optional<std::string> StorageAccountingBarModel::toggledSelection(const std::optional<std::string>& selectedBandID,
                                                                       const std::string& bandID) {
  // An empty selection never equals an id, so the first click selects. With "otherUsed" selected,
  // a click on "purgeable" narrows the selection to that band rather than clearing it.
  if (selectedBandID == bandID) {
    return std::nullopt;
  }
  return bandID;
}

std::optional<std::string> StorageAccountingBarModel::opportunisticNote(const StorageAccountingResult& result) {
  // Only an absent figure drops the note; a reported 0 still produces one.
  if (!result.opportunisticAvailableBytes) {
    return std::nullopt;
  }
  return formatFileByteCount(*result.opportunisticAvailableBytes) +
         " is available for opportunistic use. This overlaps the bands above rather than adding to them \u2014 it "
         "describes what Linux will surrender to lower-priority work, not a separate region of the disk.";
}

std::string StorageAccountingBarModel::segmentAccessibilityLabel(const StorageBand& band) {
  return band.label + ", " + std::string(storageBandCertaintyLabel(band.certainty));
}

std::string StorageAccountingBarModel::segmentAccessibilityHint(bool highlighted) {
  return highlighted ? "Selected" : "Select to identify this region in the capacity bar";
}

std::string StorageAccountingBarModel::legendAccessibilityLabel(const StorageBand& band) {
  return segmentAccessibilityLabel(band) + ", " + formatFileByteCount(band.bytes);
}

bool StorageAccountingBarModel::colorBlindPalette(const UserDefaults& defaults) {
  return defaults.boolValue(colorBlindPaletteKey).value_or(false);
}

void StorageAccountingBarModel::setColorBlindPalette(UserDefaults& defaults, bool enabled) {
  defaults.set(colorBlindPaletteKey, DefaultsValue(enabled));
}

}  // namespace quorrel
