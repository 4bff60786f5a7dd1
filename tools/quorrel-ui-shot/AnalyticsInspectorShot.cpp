/*
 * Draws the analytics window over a real service and controller whose spool and identity store
 * live in a temporary folder. Signals are recorded first, then the snapshot is refreshed, a record
 * is selected and the window is grabbed. Controller replies are waited for by draining a local
 * queue.
 */
#include "tools/quorrel-ui-shot/AnalyticsInspectorShot.h"

#include <QApplication>
#include <QTemporaryDir>

#include <chrono>
#include <nlohmann/json.hpp>

#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/analytics/AnalyticsService.h"
#include "Quorrel/analytics/ui/AnalyticsInspectorWindow.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"

namespace quorrel {
namespace {

// Nothing leaves the tool: the clock never reaches an upload, and a send would fail.
class OfflineShotTransport final : public AnalyticsTransport {
 public:
  // Completes at once with a network error, before returning, and ignores the payload.
  void send(std::vector<std::string>, Completion done) override {
    done(std::unexpected(AnalyticsTransportError{AnalyticsTransportErrorCode::network, -1009}));
  }
};

}  // namespace

// An empty state draws the window without recording anything; an unknown one is refused before any
// folder or service is made.
std::expected<QImage, std::string> renderAnalyticsInspectorShot(const ShotRequest& request) {
  if (!request.state.empty() && request.state != "two-pending") {
    return std::unexpected("the analytics inspector has no state " + request.state);
  }
  // Declared before the spool and the service so that it is destroyed after them; its destructor
  // removes the folder and what they wrote there.
  QTemporaryDir folder;
  auto spool = AnalyticsSpool::open(folder.path().toStdString(), {}, currentTimestamp);
  if (!spool) {
    return std::unexpected(spool.error().message());
  }
  // The controller keeps a pointer to this queue, so it is declared ahead of the controller and
  // outlives this function's hold on it.
  MainQueue queue;
  ManualClock clock;
  const nlohmann::json bundle{{"QuorrelAnalyticsIngestHost", "ingest.example"},
                              {"QuorrelAnalyticsEnvironment", "production"},
                              {"QuorrelTelemetryDeckNamespace", "quorrel"},
                              {"QuorrelTelemetryDeckAppID", "E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}};
  const auto service = AnalyticsService::make({
      .configuration = AnalyticsServiceConfiguration::fromBundle(BundleInfo(bundle), false,
                                                                 AnalyticsSystem::fromKernel("6.1.0", "x86_64")),
      .spool = std::make_shared<AnalyticsSpool>(std::move(*spool)),
      .transport = std::make_shared<OfflineShotTransport>(),
      .identityStore = AnalyticsIdentityStore(folder.path().toStdString()),
      .retryPolicy = {},
      .clock = clock,
      .now = currentTimestamp,
      .enabled = true,
      .identityHash = std::nullopt,
      .storageDeadlineSeconds = 15,
      .uploadStateChanged = {},
  });
  AnalyticsController::Dependencies dependencies;
  dependencies.service = service;
  dependencies.mainQueue = &queue;
  dependencies.isEnabled = true;
  const auto analytics = AnalyticsController::make(std::move(dependencies));
  // Both completions must have counted up before the snapshot is refreshed, or the window could
  // show fewer than two signals.
  if (request.state == "two-pending") {
    int recorded = 0;
    analytics->record(AnalyticsEvent{AnalyticsEvent::AppLaunched{}}, [&] { ++recorded; });
    analytics->record(AnalyticsEvent{AnalyticsEvent::ScanStarted{}}, [&] { ++recorded; });
    queue.drainUntil([&] { return recorded == 2; }, std::chrono::seconds(10));
  }
  AnalyticsInspectorWindow window(analytics);
  bool refreshed = false;
  // The reply arrives while the queue is drained, so the records are read only after that.
  analytics->refreshSnapshot([&] { refreshed = true; });
  queue.drainUntil([&] { return refreshed; }, std::chrono::seconds(10));
  // With nothing recorded there may be no visible record, and calling front() on an empty list
  // would be undefined.
  if (const auto records = window.model().visibleRecords(); !records.empty()) {
    window.model().select(records.front().id());
  }
  window.show();
  QApplication::processEvents();
  return window.grab().toImage();
}

}  // namespace quorrel
