/*
 * Forwards a warning to the desktop under one fixed notification ID, with a callback that logs the
 * error type, widened to 64 bits, if posting fails.
 */
#include "Quorrel/coordinator/ui/DesktopWatchFatigueNotifier.h"

#include <cstdint>

#include "Quorrel/diagnostics/DiagnosticsEventLog.h"
#include "Quorrel/widgets/ui/DesktopNotification.h"

namespace quorrel {

void DesktopWatchFatigueNotifier::notify(const std::string& title, const std::string& body) {
  postDesktopNotification(notificationID, title, body, [](int errorType) {
    DiagnosticsEventLog::record(DiagnosticsEvent::notificationAddFailed,
                                DiagnosticsError{DiagnosticsErrorFamily::other, std::int64_t{errorType}});
  });
}

}  // namespace quorrel
