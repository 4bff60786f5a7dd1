#pragma once

#include <functional>
#include <string>

namespace quorrel {

// Posts a notification through the desktop's notification service (org.freedesktop.Notifications
// on the session bus) without waiting for it. `failed` runs on the Qt main thread, with the bus
// error's type, when no bus or service took it (-1: no session bus).
void postDesktopNotification(const std::string& identifier, const std::string& title, const std::string& body,
                             std::function<void(int errorType)> failed);

}  // namespace quorrel
