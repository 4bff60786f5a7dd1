/*
 * Defines the events the diagnostics log can name and the text each one is logged as.
 * DiagnosticsEventLog turns an enumerator into that text through rawValue, so the text is what a
 * search of the log has to match.
 */
#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The recoverable failures and state changes worth finding in the log after the fact.
enum class DiagnosticsEvent {
  analyticsInitializationFailed,
  firstRunMarkerWriteFailed,
  featureGuideProgressWriteFailed,
  cliServiceStartFailed,
  cliEndpointWriteFailed,
  cliServiceOwnershipAcquired,
  cliServiceOwnershipDeferred,
  cliServiceOwnershipUnavailable,
  cliServiceRegistrationReclaimed,
  cliServiceListenerRestarted,
  rootAuthorizationFailed,
  notificationAuthorizationFailed,  // reserved: nothing records it
  notificationAddFailed,
  growthBaselineLoadFailed,
  growthProjectionFailed,
  growthRetentionCleanupFailed,
  growthBaselineSaveFailed,
  growthRetentionRetryFailed,
  growthBaselineHeaderLoadFailed,
};

// The names stand in the order of the enumerators: cliServiceStartFailed has value 3 and names[3]
// is "cli_service_start_failed". Add, remove or move an entry in both lists and keep the array
// size in step; a size larger than the list still compiles and leaves empty names at the end.
template <>
struct RawValueNames<DiagnosticsEvent> {
  static constexpr std::array<std::string_view, 19> names{
      "analytics_initialization_failed",
      "first_run_marker_write_failed",
      "feature_guide_progress_write_failed",
      "cli_service_start_failed",
      "cli_endpoint_write_failed",
      "cli_service_ownership_acquired",
      "cli_service_ownership_deferred",
      "cli_service_ownership_unavailable",
      "cli_service_registration_reclaimed",
      "cli_service_listener_restarted",
      "root_authorization_failed",
      "notification_authorization_failed",
      "notification_add_failed",
      "growth_baseline_load_failed",
      "growth_projection_failed",
      "growth_retention_cleanup_failed",
      "growth_baseline_save_failed",
      "growth_retention_retry_failed",
      "growth_baseline_header_load_failed",
  };
};

}  // namespace quorrel
