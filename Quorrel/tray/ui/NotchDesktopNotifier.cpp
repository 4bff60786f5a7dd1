/*
 * Posts the notch warning under one fixed request identifier; the error callback captures nothing,
 * so it does not depend on this notifier still existing when it runs.
 */
#include "Quorrel/tray/ui/NotchDesktopNotifier.h"

#include "Quorrel/diagnostics/DiagnosticsEventLog.h"
#include "Quorrel/widgets/ui/DesktopNotification.h"

namespace quorrel {

void NotchDesktopNotifier::post(const std::string& title, const std::string& body) {
  postDesktopNotification(std::string(NotchDetector::requestIdentifier), title, body, [](int errorType) {
    DiagnosticsEventLog::record(DiagnosticsEvent::notificationAddFailed,
                                DiagnosticsError{DiagnosticsErrorFamily::other, std::int64_t{errorType}});
  });
}

}  // namespace quorrel
