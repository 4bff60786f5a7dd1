/*
 * Subscribes to logind's sleep signal over D-Bus and turns its end-of-sleep half into a handler
 * call. The constructor records whether the subscription took, and the destructor undoes it only
 * in that case, with the same arguments.
 */
#include "Quorrel/coordinator/ui/LogindSleepListener.h"

#include <QDBusConnection>

namespace quorrel {
namespace {

constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";

}  // namespace

LogindSleepListener::LogindSleepListener(std::function<void()> onWake) : onWake_(std::move(onWake)) {
  QDBusConnection bus = QDBusConnection::systemBus();
  isListening_ = bus.isConnected() && bus.connect(kLogindService, kLogindPath, kLogindManager, "PrepareForSleep",
                                                  this, SLOT(prepareForSleep(bool)));
}

LogindSleepListener::~LogindSleepListener() {
  if (isListening_) {
    QDBusConnection::systemBus().disconnect(kLogindService, kLogindPath, kLogindManager, "PrepareForSleep", this,
                                            SLOT(prepareForSleep(bool)));
  }
}

void LogindSleepListener::prepareForSleep(bool starting) {
  // logind sends true just before sleeping and false after resuming, so only false counts as a
  // wake.
  if (!starting && onWake_) {
    onWake_();
  }
}

}  // namespace quorrel
