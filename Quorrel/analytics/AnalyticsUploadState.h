/*
 * Describes the uploader's state as a kind plus payload fields that exist for every kind. The
 * factory functions set the fields a kind does not use to fixed neutral values. Equality compares
 * all the fields, so those fixed values are what makes two states of the same kind and payload
 * equal.
 */
#pragma once

#include <cstdint>
#include <string>

#include "Quorrel/analytics/AnalyticsServiceConfiguration.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What the uploader is doing, for display. Payloads: the configuration state of
// configurationMissing, the attempt and delay of retryScheduled, the count of retryExhausted.
struct AnalyticsUploadState {
  enum class Kind {
    configurationMissing,
    retryScheduled,
    retryExhausted,
    disabled,
    idle,
    scheduled,
    uploading,
    permanentFailure,
    storageFailure,
  };

  Kind kind = Kind::disabled;
  AnalyticsConfigurationState configurationState = AnalyticsConfigurationState::configured;
  std::int64_t attempt = 0;
  double delaySeconds = 0;

  // For kinds without a payload; retryScheduled made this way would carry attempt 0 and delay 0.
  static AnalyticsUploadState of(Kind kind) { return {kind, AnalyticsConfigurationState::configured, 0, 0}; }
  static AnalyticsUploadState configurationMissing(AnalyticsConfigurationState state) {
    return {Kind::configurationMissing, state, 0, 0};
  }
  static AnalyticsUploadState retryScheduled(std::int64_t attempt, double delaySeconds) {
    return {Kind::retryScheduled, AnalyticsConfigurationState::configured, attempt, delaySeconds};
  }
  // The count is stored in `attempt`, which retryScheduled uses too, so check `kind` before
  // reading it.
  static AnalyticsUploadState retryExhausted(std::int64_t count) {
    return {Kind::retryExhausted, AnalyticsConfigurationState::configured, count, 0};
  }

  friend bool operator==(const AnalyticsUploadState&, const AnalyticsUploadState&) = default;
};

template <>
struct RawValueNames<AnalyticsUploadState::Kind> {
  // Same order as Kind: idle is fifth in both. Adding or moving a kind means changing both lists.
  static constexpr std::array<std::string_view, 9> names{
      "configurationMissing", "retryScheduled", "retryExhausted", "disabled", "idle", "scheduled", "uploading",
      "permanentFailure",     "storageFailure"};
};

}  // namespace quorrel
