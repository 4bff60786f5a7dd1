/*
 * Translates command names and replies into the analytics values they are counted under, by
 * searching small constant tables. The lookups keep no state, and the final filter builds on the
 * name lookup to leave out what is not to be counted.
 */
#include "Quorrel/cliservice/QuorrelCLIUsageRecording.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/cliprotocol/QuorrelCLIWatchContract.h"

namespace quorrel::QuorrelCLIUsageRecording {
namespace {

using Kind = AnalyticsEvent::CLICommand;
using Outcome = AnalyticsEvent::CLIOutcome;

// The array size must equal the number of rows. A larger one would leave entries with an empty
// name, which an empty command would then match.
constexpr std::array<std::pair<std::string_view, Kind>, 16> kCommandKinds{{
    {"health", Kind::health},
    {"status", Kind::status},
    {"volumes.list", Kind::volumesList},
    {"scans.list", Kind::scansList},
    {"scan.start", Kind::scanStart},
    {"scan.abort", Kind::scanAbort},
    {"watch.start", Kind::watchStart},
    {"watch.stop", Kind::watchStop},
    {"watch.performance", Kind::watchPerformance},
    {"viewer.open", Kind::viewerOpen},
    {"settings.refresh-rate.get", Kind::refreshRateGet},
    {"settings.refresh-rate.set", Kind::refreshRateSet},
    {"duplicates.start", Kind::duplicatesStart},
    {"duplicates.status", Kind::duplicatesStatus},
    {"duplicates.results", Kind::duplicatesResults},
    {"duplicates.cancel", Kind::duplicatesCancel},
}};

// Applies to successes alone; a failed command of these kinds still counts.
constexpr std::array<Kind, 4> kUncountedSuccesses{Kind::health, Kind::watchPerformance, Kind::duplicatesStatus,
                                                  Kind::duplicatesResults};

// A code without a row here counts as a transport failure, so a new rejection or usage code needs
// its own row.
constexpr std::array<std::pair<std::string_view, Outcome>, 15> kOutcomeByCode{{
    {"action_rejected", Outcome::rejected},
    {QuorrelCLISafeModeContract::rejectionCode, Outcome::rejected},
    {"invalid_request", Outcome::usageError},
    {"missing_root", Outcome::usageError},
    {"invalid_refresh_rate", Outcome::usageError},
    {"unknown_command", Outcome::usageError},
    {"volume_root_required", Outcome::usageError},
    {"scan_root_not_directory", Outcome::usageError},
    {"volume_not_found", Outcome::unavailable},
    {"scan_root_not_found", Outcome::unavailable},
    {"scan_unavailable", Outcome::unavailable},
    {"scan_recovery_active", Outcome::unavailable},
    {"watch_unavailable", Outcome::unavailable},
    {"root_authorization_required", Outcome::rejected},
    {"analytics_unavailable", Outcome::unavailable},
}};

}  // namespace

std::optional<AnalyticsEvent::CLICommand> commandKind(std::string_view command) {
  const auto found = std::ranges::find(kCommandKinds, command, &std::pair<std::string_view, Kind>::first);
  return found == kCommandKinds.end() ? std::nullopt : std::optional(found->second);
}

// The code is read only when the reply is not ok: "volume_not_found" gives unavailable, while an
// unlisted code such as "timed_out" gives transportFailure.
AnalyticsEvent::CLIOutcome outcome(const QuorrelCLIResponse& response) {
  if (response.ok) {
    return Outcome::succeeded;
  }
  const auto found = std::ranges::find(kOutcomeByCode, std::string_view(response.code),
                                       &std::pair<std::string_view, Outcome>::first);
  return found == kOutcomeByCode.end() ? Outcome::transportFailure : found->second;
}

std::optional<AnalyticsEvent::CLICommand> countedKind(std::string_view command, const QuorrelCLIResponse& response) {
  // Tested before the table, so these commands stay uncounted even if a row is added for one.
  if (command.starts_with("analytics.")) {
    return std::nullopt;
  }
  const auto kind = commandKind(command);
  // For example, "duplicates.status" gives nothing when ok but its kind when it failed, and
  // "scan.start" gives its kind either way.
  if (!kind || (response.ok && std::ranges::find(kUncountedSuccesses, *kind) != kUncountedSuccesses.end())) {
    return std::nullopt;
  }
  return kind;
}

}  // namespace quorrel::QuorrelCLIUsageRecording
