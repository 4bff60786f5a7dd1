#include "tools/quorrel-service/HeadlessService.h"

#include <chrono>
#include <utility>

#include "Quorrel/access/MountedVolumes.h"
#include "Quorrel/access/ProtectedLocationAccessPreflight.h"
#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"
#include "Quorrel/cliservice/QuorrelCLIService.h"
#include "Quorrel/coordinator/AppCoordinator.h"
#include "Quorrel/coordinator/VolumeActorAdapter.h"
#include "Quorrel/savedscans/GrowthBaselineUpkeep.h"

namespace quorrel {
namespace {

// The coordinator with the services the app gives it, less those that need the Qt event loop
// (the wake source) or a window (the whole-volume question, the Watch fatigue notice).
std::shared_ptr<AppCoordinator> makeCoordinator(MainQueue& mainQueue) {
  AppCoordinatorServices services;
  services.mainQueue = &mainQueue;
  services.defaults = PreferenceSession::defaults();
  services.mountedVolumes = MountedVolumes::make();
  services.makeVolumeActor = VolumeActorAdapter::factory();
  services.scanAccessPreflight = ProtectedLocationAccessPreflight::make()->scanAccessPreflight();
  services.isReadOnlyModeEnabled = &isReadOnlyModeEnabled;
  services.pathResolver = std::make_shared<CoordinatorFilesystemPathResolver>();
  return AppCoordinator::make(std::move(services));
}

// The analytics controller of a launch whose analytics service did not start: it keeps the
// collection preference and sends nothing. None in a Recovery launch.
std::shared_ptr<AnalyticsController> makeAnalytics(MainQueue& mainQueue, bool isRecoverySession) {
  if (isRecoverySession) {
    return nullptr;
  }
  const auto defaults = PreferenceSession::defaults();
  return AnalyticsController::make({
      .service = nullptr,
      .defaults = defaults,
      .mainQueue = &mainQueue,
      .purgeInactiveStoresOnDisable = {},  // it keeps no store to purge
      .isEnabled = SettingsStore::read(*defaults, settings::analyticsCollectionEnabled),
  });
}

}  // namespace

HeadlessService::HeadlessService(MainQueue& mainQueue, std::string serviceDirectory, bool isRecoverySession)
    : coordinator_(makeCoordinator(mainQueue)),
      analytics_(makeAnalytics(mainQueue, isRecoverySession)),
      service_(QuorrelCLIService::create({
          // No windows: the viewer commands are not served and a scan opens no viewer.
          .handlers = QuorrelCLICommandHandlers::make(
              {.coordinator = coordinator_, .viewerWindows = false, .analytics = analytics_, .mainQueue = &mainQueue}),
          .analyticsAvailable = analytics_ != nullptr,
          .analyticsActivity = nullptr,
          .instance = QuorrelCLIInstanceIdentity::startingAt(std::chrono::system_clock::now()),
          .serviceDirectory = std::move(serviceDirectory),
          .ownership = nullptr,  // the lock file in the service folder
          .mainQueue = mainQueue,
          .clock = Clock::system(),
          .events = nullptr,     // the diagnostics log
          .fastState = nullptr,  // the settings as the preference session holds them
          .listenerLimits = {},
      })),
      growthUpkeep_(GrowthBaselineUpkeep::forCurrentUser(Clock::system(), mainQueue)) {}

HeadlessService::~HeadlessService() = default;

void HeadlessService::start(std::string folder, Opened opened) {
  coordinator_->start();
  // The folder is opened only once the tool can reach the service: without it this program has
  // nothing to offer.
  service_->start([coordinator = std::weak_ptr(coordinator_), folder = std::move(folder),
                   opened = std::move(opened)](std::optional<std::string> unsafe) mutable {
    const auto self = coordinator.lock();
    if (unsafe || !self) {
      opened("cannot serve the quorrel command: " + unsafe.value_or("stopping"));
      return;
    }
    self->openScanTarget(
        folder, AnalyticsEvent::ScanSource::commandLine,
        [coordinator, folder, opened = std::move(opened)](ScanTargetOpening opening) mutable {
          if (opening.opened()) {
            opened(std::nullopt);
            return;
          }
          const auto alive = coordinator.lock();
          const auto reason = alive ? alive->authorizationErrorMessage() : std::nullopt;
          opened("cannot open " + folder + ": " + reason.value_or("The folder could not be opened."));
        });
  });
}

void HeadlessService::shutDown(Task done) {
  service_->stop();
  service_->registrar().stop([coordinator = coordinator_, done = std::move(done)]() mutable {
    coordinator->shutDown(std::move(done));
  });
}

}  // namespace quorrel
