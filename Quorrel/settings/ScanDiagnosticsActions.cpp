/*
 * Posts the Memory Timeline request on the default notification center, so callers need no
 * reference to the window.
 */
#include "Quorrel/settings/ScanDiagnosticsActions.h"

#include <string>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

void requestMemoryTimelineWindow() {
  NotificationCenter::defaultCenter().post(std::string(settings_notifications::openMemoryTimelineRequested));
}

}  // namespace quorrel
