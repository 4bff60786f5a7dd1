/*
 * Carries out analytics requests on the main queue by forwarding them to the service and
 * publishing the snapshot that comes back. Events, switches and clearing all end in
 * refreshSnapshot(), which replaces the snapshot, takes isEnabled_ from it and emits changed.
 * Service replies are posted to the main queue and hold the controller weakly, so a pending reply
 * does not keep it alive. Without a service the same steps run at once, inside the call.
 */
#include "Quorrel/analytics/AnalyticsController.h"

#include "Quorrel/analytics/AnalyticsService.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {

std::shared_ptr<AnalyticsController> AnalyticsController::make(Dependencies dependencies) {
  if (dependencies.mainQueue == nullptr) {
    dependencies.mainQueue = &MainQueue::shared();
  }
  return std::shared_ptr<AnalyticsController>(new AnalyticsController(std::move(dependencies)));
}

// No defaults are set here, so a switch on this controller writes no preference, though it still
// posts the settings notification.
std::shared_ptr<AnalyticsController> AnalyticsController::withoutService(bool isEnabled) {
  Dependencies dependencies;
  dependencies.isEnabled = isEnabled;
  return make(std::move(dependencies));
}

// The members are initialised from dependencies_, not from the parameter, which has been moved
// from by then. This relies on dependencies_ being declared before them.
AnalyticsController::AnalyticsController(Dependencies dependencies)
    : dependencies_(std::move(dependencies)),
      isEnabled_(dependencies_.isEnabled),
      snapshot_(AnalyticsInspectionSnapshot::placeholder(dependencies_.isEnabled)) {}

void AnalyticsController::record(const AnalyticsEvent& event, std::function<void()> delivered) {
  if (!isEnabled_ || !dependencies_.service) {
    if (delivered) {
      delivered();
    }
    return;
  }
  dependencies_.service->record(
      event,
      postedTo<bool>(*dependencies_.mainQueue, [weakSelf = weak_from_this(), delivered = std::move(delivered)](bool) {
        // The caller is told even when the controller has gone meanwhile; only the refresh needs
        // it alive.
        if (delivered) {
          delivered();
        }
        if (const auto self = weakSelf.lock()) {
          self->refreshSnapshot();
        }
      }));
}

void AnalyticsController::refreshSnapshot(Reply<void> done) {
  const auto publish = [](AnalyticsController& controller, AnalyticsInspectionSnapshot snapshot) {
    controller.snapshot_ = std::move(snapshot);
    controller.isEnabled_ = controller.snapshot_.enabled;
    controller.changed.emit();
  };
  if (!dependencies_.service) {
    publish(*this, AnalyticsInspectionSnapshot::placeholder(isEnabled_));
    if (done) {
      done();
    }
    return;
  }
  dependencies_.service->inspectionSnapshot(postedTo<AnalyticsInspectionSnapshot>(
      *dependencies_.mainQueue,
      [weakSelf = weak_from_this(), publish, done = std::move(done)](AnalyticsInspectionSnapshot snapshot) mutable {
        if (const auto self = weakSelf.lock()) {
          publish(*self, std::move(snapshot));
        }
        if (done) {
          done();
        }
      }));
}

void AnalyticsController::inspectionSnapshot(Reply<AnalyticsInspectionSnapshot> reply) {
  refreshSnapshot([weakSelf = weak_from_this(), reply = std::move(reply)]() mutable {
    // Once the controller is gone there is no snapshot to hand over, and reply is not called.
    if (const auto self = weakSelf.lock()) {
      reply(self->snapshot_);
    }
  });
}

void AnalyticsController::storePreference(bool requested) {
  if (dependencies_.defaults) {
    SettingsStore::write(*dependencies_.defaults, settings::analyticsCollectionEnabled, requested);
  }
  // Posted after the write, so that an observer reading the setting finds the new value.
  if (dependencies_.notifications) {
    dependencies_.notifications->post(std::string(settings_notifications::analyticsSettingsChanged));
  }
}

Reply<void> AnalyticsController::refreshingThenIdle(Reply<void> done) {
  return [weakSelf = weak_from_this(), done = std::move(done)]() mutable {
    const auto self = weakSelf.lock();
    if (!self) {
      return;
    }
    self->refreshSnapshot([weakSelf, done = std::move(done)]() mutable {
      if (const auto alive = weakSelf.lock()) {
        alive->isWorking_ = false;
        alive->changed.emit();
      }
      if (done) {
        done();
      }
    });
  };
}

void AnalyticsController::setCollectionEnabled(bool requested, Reply<void> done) {
  // The preference keeps what was requested, while the switch follows what is permitted. With true
  // requested, no permission and collection off, effective is false and equals isEnabled_: true is
  // stored and only the snapshot is refreshed.
  const bool effective = requested && dependencies_.collectionPermitted();
  if (effective == isEnabled_) {
    storePreference(requested);
    refreshSnapshot(std::move(done));
    return;
  }
  // Set before the service replies, so that after a switch to off record() drops events straight
  // away.
  isEnabled_ = effective;
  storePreference(requested);
  isWorking_ = true;
  changed.emit();
  Reply<void> refreshed = refreshingThenIdle(std::move(done));
  const auto& service = dependencies_.service;
  if (effective) {
    if (service) {
      service->enableCollection(postedTo<void>(*dependencies_.mainQueue, std::move(refreshed)));
    } else {
      refreshed();
    }
    return;
  }
  // The purge waits for the service's reply to disableCollection(). It is captured by value, so it
  // runs even if the controller has gone by then.
  auto purged = [purge = dependencies_.purgeInactiveStoresOnDisable, refreshed = std::move(refreshed)]() mutable {
    if (purge) {
      purge();
    }
    refreshed();
  };
  if (service) {
    service->disableCollection(postedTo<void>(*dependencies_.mainQueue, std::move(purged)));
  } else {
    purged();
  }
}

void AnalyticsController::clearLocalHistory(Reply<void> done) {
  isWorking_ = true;
  changed.emit();
  Reply<void> refreshed = refreshingThenIdle(std::move(done));
  if (dependencies_.service) {
    dependencies_.service->clearLocalHistory(postedTo<void>(*dependencies_.mainQueue, std::move(refreshed)));
  } else {
    refreshed();
  }
}

}  // namespace quorrel
