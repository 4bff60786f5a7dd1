/*
 * Builds one Notify call by hand and sends it without blocking. A missing session bus is reported
 * before the function returns, while an error reply arrives later through a watcher that frees
 * itself.
 */
#include "Quorrel/widgets/ui/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

namespace quorrel {

void postDesktopNotification(const std::string& identifier, const std::string& title, const std::string& body,
                             std::function<void(int errorType)> failed) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    if (failed) failed(-1);
    return;
  }
  QDBusMessage message = QDBusMessage::createMethodCall(
      "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
  QVariantMap hints;
  hints.insert("x-quorrel-id", QString::fromStdString(identifier));
  // Arguments go by position and D-Bus type, so 0u must stay unsigned: it replaces no earlier
  // notification, and the last -1 leaves the timeout to the service.
  message << QString("Quorrel") << 0u << QString() << QString::fromStdString(title) << QString::fromStdString(body)
          << QStringList() << hints << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                   [failed = std::move(failed)](QDBusPendingCallWatcher* done) {
                     if (done->isError() && failed) {
                       failed(static_cast<int>(done->error().type()));
                     }
                     // Deferred, because the watcher is still emitting its signal here.
                     done->deleteLater();
                   });
}

}  // namespace quorrel
