#pragma once

#include <string>
#include <string_view>

#include "Quorrel/storage/StorageMetricExplanation.h"
#include "core/coverage/storage/StorageAccountingResult.h"

namespace quorrel {

// What one metric card shows: the reading's label, its byte count or "Unavailable", and where the
// number comes from.
struct StorageMetricCardContent {
  static constexpr std::string_view unavailableValue = "Unavailable";
  static constexpr std::string_view whyUnavailableTitle = "Why unavailable?";
  static constexpr std::string_view whyUnavailableText =
      "The required reading is missing or could not be used safely. Evidence and limitations below gives the reason. "
      "Reconnect a disconnected disk, then Refresh. When scan evidence is missing, scan the location again.";

  std::string label;
  std::string value;
  std::string description;
  bool isUnavailable = false;

  static StorageMetricCardContent of(StorageMetricKind kind, const StorageAccountingResult& result);
  // The info button's help text and accessibility label.
  std::string explainLabel() const { return "Explain " + label; }

  friend bool operator==(const StorageMetricCardContent&, const StorageMetricCardContent&) = default;
};

// The box shown in the bar's place when a result cannot be drawn in proportion.
struct StorageAccountingBarUnavailable {
  static constexpr std::string_view title = "Why isn\u2019t there a proportional capacity bar?";
  static constexpr std::string_view consequence =
      "Quorrel still shows usable readings below, but it will not imply that they form a complete proportional "
      "breakdown.";

  static std::string_view reason(const StorageAccountingResult& result);
};

}  // namespace quorrel
