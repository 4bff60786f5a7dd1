/*
 * Runs the action a viewer window's panes use to open the exclusions, either by posting a
 * notification or, in the shared default, by doing nothing.
 */
#include "Quorrel/app/SettingsRoutingEnvironmentActions.h"

#include <string>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// An empty function is skipped, because calling an empty std::function throws
// std::bad_function_call.
void SettingsRoutingEnvironmentActions::openExclusions() const {
  if (openExclusionsAction) {
    openExclusionsAction();
  }
}

std::shared_ptr<SettingsRoutingEnvironmentActions> SettingsRoutingEnvironmentActions::forViewerWindow() {
  auto actions = std::make_shared<SettingsRoutingEnvironmentActions>();
  // Captures nothing, so the action keeps neither a window nor its own object alive.
  actions->openExclusionsAction = [] {
    NotificationCenter::defaultCenter().post(std::string(settings_notifications::openSettingsSectionRequested),
                                             {{"section", std::string("exclusions")}});
  };
  return actions;
}

const std::shared_ptr<const SettingsRoutingEnvironmentActions>& SettingsRoutingEnvironmentActions::sharedDefault() {
  // Made on the first call and kept for the process, so the returned reference stays valid and
  // comparisons by object hold.
  static const std::shared_ptr<const SettingsRoutingEnvironmentActions> actions =
      std::make_shared<SettingsRoutingEnvironmentActions>();
  return actions;
}

}  // namespace quorrel
