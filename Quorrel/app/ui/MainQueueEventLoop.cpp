#include "Quorrel/app/ui/MainQueueEventLoop.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>

namespace quorrel {
namespace {

// Long enough to finish most bursts in one go, short enough to keep a 60 Hz frame.
constexpr std::chrono::milliseconds kMainQueueDrainSlice{8};

}  // namespace

void bindMainQueueToEventLoop(MainQueue& mainQueue) {
  mainQueue.setWakeHandler([&mainQueue] {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&mainQueue] { mainQueue.drain(kMainQueueDrainSlice); }, Qt::QueuedConnection);
  });
  // Tasks posted before the binding wait for a first drain.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&mainQueue] { mainQueue.drain(kMainQueueDrainSlice); }, Qt::QueuedConnection);
}

}  // namespace quorrel
