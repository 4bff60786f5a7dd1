/*
 * Shows a notification through the desktop's D-Bus notification service without waiting for the
 * reply. The fallback gets the same title and body when the session bus is not connected or the
 * call comes back with an error.
 */
#include "Quorrel/menubar/ui/DesktopWatchFatigueNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

namespace quorrel {

DesktopWatchFatigueNotifier::DesktopWatchFatigueNotifier(
    std::function<void(const std::string& title, const std::string& body)> fallback)
    : fallback_(std::move(fallback)) {}

void DesktopWatchFatigueNotifier::notify(const std::string& title, const std::string& body) {
  // Holds copies rather than this, because the reply may arrive after the notifier is gone.
  const auto fallBack = [fallback = fallback_, title, body] {
    if (fallback) {
      fallback(title, body);
    }
  };
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    fallBack();
    return;
  }
  QDBusMessage message = QDBusMessage::createMethodCall(
      "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
  QVariantMap hints;
  hints.insert("x-quorrel-id", QString::fromLatin1(notificationID));
  // D-Bus derives the signature from the C++ types, so 0u must stay unsigned and -1 signed.
  message << QString("Quorrel") << 0u << QString() << QString::fromStdString(title) << QString::fromStdString(body)
          << QStringList() << hints << -1;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [fallBack](QDBusPendingCallWatcher* done) {
    if (done->isError()) {
      fallBack();
    }
    // The watcher has no parent, so it has to delete itself.
    done->deleteLater();
  });
}

}  // namespace quorrel
