#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/storage/StorageAccountingQuestion.h"
#include "Quorrel/storage/StorageMetricExplanation.h"
#include "core/coverage/storage/StorageAccountingResult.h"

namespace quorrel {

// What the storage accounting guide explains for the result it was opened with (none when the
// dashboard had none): the status of that result, every reading with its explanation under the
// result's scope (an unknown scope without a result), and the common questions.
struct StorageAccountingGuideContent {
  struct ThisResult {
    std::string title;
    std::string summary;
    friend bool operator==(const ThisResult&, const ThisResult&) = default;
  };
  struct Metric {
    StorageMetricKind kind = StorageMetricKind::volumeCapacity;
    std::string label;
    StorageMetricExplanation explanation;
    friend bool operator==(const Metric&, const Metric&) = default;
  };

  std::optional<ThisResult> thisResult;
  std::vector<Metric> metrics;  // in the dashboard's order
  std::vector<StorageAccountingQuestion> questions;

  static StorageAccountingGuideContent of(const std::optional<StorageAccountingResult>& result);

  static constexpr std::string_view title = "Storage Accounting Guide";
  static constexpr std::string_view subtitle = "Definitions, calculations, limitations, and next steps";
  static constexpr std::string_view helpButton = "Open Storage Accounting Help";
  static constexpr std::string_view helpTooltip = "Storage Accounting Help \u2014 open the complete offline guide";
  static constexpr std::string_view helpAnchor = "storage-accounting";

  friend bool operator==(const StorageAccountingGuideContent&, const StorageAccountingGuideContent&) = default;
};

}  // namespace quorrel
