#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "Quorrel/preferences/SettingKeys.h"
#include "core/coverage/storage/StorageAccountingResult.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// How firmly a band's figure is known.
enum class StorageBandCertainty { measured, estimated, unattributed };

template <>
struct RawValueNames<StorageBandCertainty> {
  static constexpr std::array<std::string_view, 3> names{"measured", "estimated", "unattributed"};
};

std::string_view storageBandCertaintyLabel(StorageBandCertainty certainty);

// One segment of the capacity bar.
struct StorageBand {
  std::string id;
  std::string label;
  std::int64_t bytes = 0;
  StorageBandCertainty certainty = StorageBandCertainty::measured;

  friend bool operator==(const StorageBand&, const StorageBand&) = default;
};

// The capacity bar's logic: the four bands of a result (scanned, purgeable, unexplained, free,
// always in that order, an absent figure as 0), their widths, the highlight a selection gives,
// and what a click makes of the selection. The colour-blind palette choice is a stored setting.
struct StorageAccountingBarModel {
  static constexpr std::string_view title = "Capacity breakdown";
  static constexpr std::string_view otherUsedBandID = "otherUsed";
  static constexpr std::string_view colorBlindPaletteKey = settings::storageColorBlindPalette.key;
  static constexpr std::string_view colorBlindToggleLabel = "Colorblind-friendly colors";
  static constexpr std::string_view colorBlindToggleHelp = "Use a colorblind-friendly capacity palette";
  static constexpr std::string_view explainHelp = "Explain how the capacity bar is calculated";
  static constexpr std::string_view explainAccessibilityLabel = "Explain the capacity breakdown";
  static constexpr std::string_view accessibilityLabel = "Whole-volume storage breakdown adding up to total capacity";
  static constexpr std::array<std::string_view, 5> explanation{
      "How the bar is calculated",
      "Volume capacity = scanned and attributed + purgeable + unexplained + free.",
      "Every band is solid. The labels below give each value\u2019s evidence level and limitations.",
      "Opportunistic availability is not a fifth band because it overlaps the readings above rather than adding to "
      "them.",
      "The bar is withheld only when the readings conflict, when the unexplained remainder is unavailable, or when "
      "the scan covers a folder rather than the volume. Incomplete coverage does not withhold it; the evidence labels "
      "explain the limitation."};

  static std::array<StorageBand, 4> bands(const StorageAccountingResult& result);
  // A segment's width across `availableWidth`: 0 without a total of at least 1, or for a width
  // or figure that is not a positive finite number.
  static double segmentWidth(const StorageBand& band, const StorageAccountingResult& result, double availableWidth);
  // "otherUsed" highlights purgeable and unexplained together.
  static std::set<std::string> highlightedBandIDs(const std::optional<std::string>& selectedBandID);
  // A click on `bandID`: selects it, or clears it when it alone was selected.
  static std::optional<std::string> toggledSelection(const std::optional<std::string>& selectedBandID,
                                                     const std::string& bandID);
  // The dashed note under the legend; none without an opportunistic figure.
  static std::optional<std::string> opportunisticNote(const StorageAccountingResult& result);
  // "Purgeable, Estimated"
  static std::string segmentAccessibilityLabel(const StorageBand& band);
  static std::string segmentAccessibilityHint(bool highlighted);
  // "Purgeable, Estimated, 1.2 GB"
  static std::string legendAccessibilityLabel(const StorageBand& band);

  static bool colorBlindPalette(const UserDefaults& defaults);
  // Written straight to the store; open panels read it again when they draw.
  static void setColorBlindPalette(UserDefaults& defaults, bool enabled);
};

}  // namespace quorrel
