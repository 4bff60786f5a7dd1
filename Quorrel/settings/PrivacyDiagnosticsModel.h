#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/analytics/AnalyticsInspectionSnapshot.h"
#include "platform/observation/ObservationSignal.h"
#include "platform/observation/ObservationToken.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class AnalyticsController;
class SoftwareUpdateSurface;

// "Configured — Production", "App ID required", …
std::string_view analyticsConfigurationText(AnalyticsConfigurationState state,
                                            AnalyticsDeploymentEnvironment environment);
// "Up to date", "Retry scheduled after 1 failed attempt", …
std::string analyticsUploadText(const AnalyticsUploadState& state);

struct PrivacyStatusRow {
  std::string_view label;
  std::string value;
  friend bool operator==(const PrivacyStatusRow&, const PrivacyStatusRow&) = default;
};

// The six rows of the "Local analytics data" box.
std::vector<PrivacyStatusRow> privacyStatusRows(const AnalyticsInspectionSnapshot& snapshot,
                                                const std::function<std::string(Timestamp)>& formatDate);
// Whether there is anything for "Clear Local History" to clear.
bool hasLocalAnalyticsRecords(const AnalyticsInspectionSnapshot& snapshot);

// The Privacy & Diagnostics page: the automatic update check, the analytics switch and the
// account of the local analytics data. It changes nothing itself: everything goes through the
// update surface or the analytics controller, whose publications it follows. Main queue only.
class PrivacyDiagnosticsModel {
 public:
  struct Services {
    std::shared_ptr<AnalyticsController> analytics;
    std::shared_ptr<SoftwareUpdateSurface> softwareUpdates;  // none: no update switch
    std::function<void()> showAnalyticsInspector;
    std::function<std::string(Timestamp)> formatDate;  // the locale's numeric date and short time
  };

  explicit PrivacyDiagnosticsModel(Services services);

  // Starts the snapshot's refresh; the rows follow when it is published.
  void appeared();

  bool showsAutomaticUpdateSwitch() const;
  bool automaticallyChecksForUpdates() const;
  bool canChangeAutomaticUpdateChecks() const;
  void setAutomaticallyChecksForUpdates(bool enabled);

  bool analyticsEnabled() const;
  bool canChangeAnalytics() const;
  void setAnalyticsEnabled(bool enabled);

  std::vector<PrivacyStatusRow> statusRows() const;
  bool canClearLocalHistory() const;
  void clearLocalHistory();
  void viewAnalyticsData();

  ObservationSignal<> changed;

 private:
  Services services_;
  ObservationToken analyticsChanged_;
  std::vector<ObservationToken> updatesChanged_;
};

}  // namespace quorrel
