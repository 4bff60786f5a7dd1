#include "Quorrel/coordinator/ui/DesktopWatchFatigueNotifier.h"

#include "Quorrel/widgets/ui/DesktopNotification.h"

namespace quorrel {

DesktopWatchFatigueNotifier::DesktopWatchFatigueNotifier(
    std::function<void(const std::string& title, const std::string& body)> fallback)
    : fallback_(std::move(fallback)) {}

void DesktopWatchFatigueNotifier::notify(const std::string& title, const std::string& body) {
  postDesktopNotification(notificationID, title, body, [fallback = fallback_, title, body](int) {
    if (fallback) {
      fallback(title, body);
    }
  });
}

}  // namespace quorrel
