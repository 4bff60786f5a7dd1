/*
 * Turns the analytics snapshot and the update surface into the rows and switches of the Privacy &
 * Diagnostics page. The free functions only map values to text, and the model caches none of them:
 * its getters ask the controller or the surface anew on each call. Setters forward to those two,
 * whose signals the model passes on as changed, telling the page to read again. The analytics
 * controller is required, while a missing update surface makes the update getters false and the
 * update setter do nothing.
 */
#include "Quorrel/settings/PrivacyDiagnosticsModel.h"

#include <utility>

#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "platform/format/ByteCountFormatter.h"

namespace quorrel {
namespace {

// A count of 12 gives "12 · " followed by the formatted size.
std::string countAndBytes(std::size_t count, std::int64_t bytes) {
  return std::to_string(count) + " \u00B7 " + formatFileByteCount(bytes);
}

}  // namespace

// Missing configuration outranks the environment: a production build without an app ID reads "App
// ID required". The views point at string literals, so they stay valid after the call.
std::string_view analyticsConfigurationText(AnalyticsConfigurationState state,
                                            AnalyticsDeploymentEnvironment environment) {
  switch (state) {
    case AnalyticsConfigurationState::missingAppID: return "App ID required";
    case AnalyticsConfigurationState::missingNamespace: return "Namespace required";
    case AnalyticsConfigurationState::missingAppIDAndNamespace: return "App ID and namespace required";
    // Leaves only the first switch; the environment then decides the text.
    case AnalyticsConfigurationState::configured: break;
  }
  switch (environment) {
    case AnalyticsDeploymentEnvironment::unconfigured: return "Not configured";
    case AnalyticsDeploymentEnvironment::development: return "Configured \u2014 Development";
    case AnalyticsDeploymentEnvironment::testflight: return "Configured \u2014 TestFlight";
    case AnalyticsDeploymentEnvironment::test: return "Configured \u2014 Test";
    case AnalyticsDeploymentEnvironment::production: return "Configured \u2014 Production";
  }
  // Reached only by a value outside the listed enumerators. Neither switch has a default, which
  // lets a compiler warn when an enumerator is added but not handled.
  return "Not configured";
}

std::string analyticsUploadText(const AnalyticsUploadState& state) {
  using Kind = AnalyticsUploadState::Kind;
  switch (state.kind) {
    case Kind::configurationMissing: return "Waiting for configuration";
    // The plural follows the number: 1 gives "1 failed attempt", 3 gives "3 failed attempts".
    case Kind::retryScheduled:
      return "Retry scheduled after " + std::to_string(state.attempt) + " failed attempt" +
             (state.attempt == 1 ? "" : "s");
    case Kind::retryExhausted: return "Paused after " + std::to_string(state.attempt) + " failed attempts";
    case Kind::disabled: return "Disabled";
    case Kind::idle: return "Up to date";
    case Kind::scheduled: return "Upload scheduled";
    case Kind::uploading: return "Uploading";
    case Kind::permanentFailure: return "Upload rejected";
    case Kind::storageFailure: return "Local storage error";
  }
  return {};
}

// The row order is the display order. formatDate is called only when a last accepted time exists,
// and it must then hold a function, since calling an empty std::function throws.
std::vector<PrivacyStatusRow> privacyStatusRows(const AnalyticsInspectionSnapshot& snapshot,
                                                const std::function<std::string(Timestamp)>& formatDate) {
  const bool configured = snapshot.configurationState == AnalyticsConfigurationState::configured;
  return {
      {"Configuration",
       std::string(analyticsConfigurationText(snapshot.configurationState, snapshot.deploymentEnvironment))},
      {"Upload", analyticsUploadText(snapshot.uploadState)},
      {"Pending", countAndBytes(snapshot.pending.size(), snapshot.pendingBytes)},
      {"Recently sent", countAndBytes(snapshot.recentlySent.size(), snapshot.recentlySentBytes)},
      {"Last accepted", snapshot.lastAcceptedAt ? formatDate(*snapshot.lastAcceptedAt) : "Never"},
      {"Provider", configured ? "TelemetryDeck" : "Not configured"},
  };
}

bool hasLocalAnalyticsRecords(const AnalyticsInspectionSnapshot& snapshot) {
  return !snapshot.pending.empty() || !snapshot.recentlySent.empty();
}

// The callbacks capture this, so the model must stay at one address while the subscriptions live.
// Their tokens are kept as members for that reason.
PrivacyDiagnosticsModel::PrivacyDiagnosticsModel(Services services) : services_(std::move(services)) {
  analyticsChanged_ = services_.analytics->changed.subscribe([this] { changed.emit(); });
  if (services_.softwareUpdates) {
    SoftwareUpdateSurface& updates = *services_.softwareUpdates;
    // The surface publishes two separate values: the snapshot decides whether the switch is shown,
    // the other whether it is on. Both need following.
    updatesChanged_.push_back(updates.snapshot.subscribe([this](const auto&) { changed.emit(); }));
    updatesChanged_.push_back(updates.automaticallyChecksForUpdates.subscribe([this](bool) { changed.emit(); }));
  }
}

void PrivacyDiagnosticsModel::appeared() { services_.analytics->refreshSnapshot(); }

bool PrivacyDiagnosticsModel::showsAutomaticUpdateSwitch() const {
  return services_.softwareUpdates &&
         services_.softwareUpdates->snapshot.get().visibility == SoftwareUpdateVisibility::visible;
}

bool PrivacyDiagnosticsModel::automaticallyChecksForUpdates() const {
  return services_.softwareUpdates && services_.softwareUpdates->automaticallyChecksForUpdates.get();
}

// Separate from being shown: a visible surface without a handler shows a switch that cannot be
// changed.
bool PrivacyDiagnosticsModel::canChangeAutomaticUpdateChecks() const {
  return services_.softwareUpdates && services_.softwareUpdates->automaticChecksHandler != nullptr;
}

void PrivacyDiagnosticsModel::setAutomaticallyChecksForUpdates(bool enabled) {
  if (services_.softwareUpdates) {
    services_.softwareUpdates->setAutomaticallyChecksForUpdates(enabled);
  }
}

bool PrivacyDiagnosticsModel::analyticsEnabled() const { return services_.analytics->isEnabled(); }

bool PrivacyDiagnosticsModel::canChangeAnalytics() const { return !services_.analytics->isWorking(); }

// Tests again at the moment of the click, because the controller may have started work since the
// page was drawn. The request is then dropped.
void PrivacyDiagnosticsModel::setAnalyticsEnabled(bool enabled) {
  if (canChangeAnalytics()) {
    services_.analytics->setCollectionEnabled(enabled);
  }
}

// Built anew from the current snapshot on each call, so the rows change only once the controller
// has published a new one.
std::vector<PrivacyStatusRow> PrivacyDiagnosticsModel::statusRows() const {
  return privacyStatusRows(services_.analytics->snapshot(), services_.formatDate);
}

// Needs an idle controller and at least one record, pending or recently sent. clearLocalHistory
// repeats this test before it acts.
bool PrivacyDiagnosticsModel::canClearLocalHistory() const {
  return !services_.analytics->isWorking() && hasLocalAnalyticsRecords(services_.analytics->snapshot());
}

void PrivacyDiagnosticsModel::clearLocalHistory() {
  if (canClearLocalHistory()) {
    services_.analytics->clearLocalHistory();
  }
}

// The function must be set by whoever builds the services; calling an empty one throws
// std::bad_function_call.
void PrivacyDiagnosticsModel::viewAnalyticsData() { services_.showAnalyticsInspector(); }

}  // namespace quorrel
