/*
 * Builds three settings pages from one bundle of services and supplies a substitute where an
 * optional service is absent. No parent is passed on, so the caller takes over the returned widget
 * and has to place it.
 */
#include "Quorrel/settings/ui/SafetyAndAdvancedTabs.h"

#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/coordinator/SoftwareUpdateSurface.h"
#include "Quorrel/settings/CoordinatorSafetyCrashProtection.h"
#include "Quorrel/settings/ui/AdvancedTabView.h"
#include "Quorrel/settings/ui/SafetyTabView.h"
#include "Quorrel/settings/ui/SettingsDateText.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/settings/ui/SoftwareUpdatesTabView.h"

namespace quorrel {

QWidget* makeSafetyTab(const SettingsTabServices& services) {
  std::shared_ptr<SafetyCrashProtection> protection =
      services.crashProtection ? services.crashProtection() : nullptr;
  // Reached when no factory was set and also when the factory returned null, so the model gets a
  // non-null object either way.
  if (!protection) {
    protection = std::make_shared<CoordinatorSafetyCrashProtection>(nullptr, std::weak_ptr<AppCoordinator>());
  }
  return new SafetyTabView(
      std::make_unique<SafetyTabModel>(services.defaults, services.isRecoverySession, std::move(protection)));
}

QWidget* makeSoftwareUpdatesTab(const SettingsTabServices& services) {
  // Without an update service the page is its heading alone, aligned to the top so the text does
  // not float halfway down.
  if (!services.softwareUpdates) {
    auto* heading = makeSettingsHeading("Software Updates", nullptr);
    heading->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return heading;
  }
  return new SoftwareUpdatesTabView(services.softwareUpdates);
}

QWidget* makeAdvancedTab(const SettingsTabServices& services) {
  AdvancedTabServices advanced{.defaults = services.defaults,
                               .softwareUpdates = services.softwareUpdates,
                               .clearSavedData = services.clearSavedData,
                               .quit = services.quit,
                               .mainQueue = services.mainQueue};
  // An absent inspector callback becomes a function that does nothing, because calling an empty
  // std::function throws. The update service is passed as it is, null included.
  PrivacyDiagnosticsModel::Services privacy{
      .analytics = services.analytics ? services.analytics : AnalyticsController::withoutService(false),
      .softwareUpdates = services.softwareUpdates,
      .showAnalyticsInspector = services.showAnalyticsInspector ? services.showAnalyticsInspector : [] {},
      .formatDate = settingsDateText};
  return new AdvancedTabView(std::move(advanced), std::move(privacy));
}

}  // namespace quorrel
