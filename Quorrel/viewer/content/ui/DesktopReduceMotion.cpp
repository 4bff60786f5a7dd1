/*
 * Sends one asynchronous D-Bus read to the desktop portal and reports its inverted result through
 * a callback. A missing session bus, an error reply or a value that is not a bool ends the request
 * silently, so callers must start from a usable default.
 */
#include "Quorrel/viewer/content/ui/DesktopReduceMotion.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace quorrel {
namespace {

// The portal's Read wraps the value in one variant more than ReadOne; take off every layer.
QVariant unwrappedPortalValue(QVariant value) {
  // The type check is what ends the loop: it peels nested variants until the value is something
  // other than a QDBusVariant.
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = qvariant_cast<QDBusVariant>(value).variant();
  }
  // A value still in marshalled form is read out as a variant, which may itself hold more layers,
  // hence the recursion.
  if (value.userType() == qMetaTypeId<QDBusArgument>()) {
    QDBusVariant inner;
    qvariant_cast<QDBusArgument>(value) >> inner;
    return unwrappedPortalValue(inner.variant());
  }
  return value;
}

}  // namespace

void readDesktopReduceMotion(QObject* context, std::function<void(bool)> answered) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    return;
  }
  QDBusMessage read = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
      QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
  read << QStringLiteral("org.gnome.desktop.interface") << QStringLiteral("enable-animations");
  // The call gives up after 2000 ms, and `context` owns the watcher, so destroying it also drops a
  // pending request.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read, 2000), context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [answered = std::move(answered)](QDBusPendingCallWatcher* call) {
                     call->deleteLater();
                     const QDBusPendingReply<QVariant> reply = *call;
                     if (reply.isError()) {
                       return;
                     }
                     const QVariant value = unwrappedPortalValue(reply.value());
                     if (value.userType() == QMetaType::Bool) {
                       // The setting says whether animations are on, while the callback expects
                       // whether to reduce them.
                       answered(!value.toBool());
                     }
                   });
}

}  // namespace quorrel
