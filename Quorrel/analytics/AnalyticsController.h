#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "Quorrel/analytics/AnalyticsEventRecorder.h"
#include "Quorrel/analytics/AnalyticsInspectionSnapshot.h"
#include "Quorrel/analytics/QuorrelCLIAnalyticsRouting.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Reply.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

class AnalyticsService;

// The main-queue face of analytics that the settings, the inspector, the command line and the
// app's event sources use. It holds no analytics data of its own: it forwards to the analytics
// service and keeps the latest snapshot, whether collection is in effect and whether a switch is
// being carried out. Without a service (Recovery Mode, tests, a failed start) it records nothing,
// and a switch only stores the preference. Main queue only; held by shared_ptr.
class AnalyticsController final : public AnalyticsEventRecorder,
                                  public QuorrelCLIAnalyticsRouting,
                                  public std::enable_shared_from_this<AnalyticsController> {
 public:
  struct Dependencies {
    std::shared_ptr<AnalyticsService> service;  // none: the controller without a service
    std::shared_ptr<UserDefaults> defaults;     // where the collection preference is written
    NotificationCenter* notifications = &NotificationCenter::defaultCenter();
    Executor* mainQueue = nullptr;  // where service replies come back; the process's main queue when none
    // Removes the stores of the other deployment environments after collection was switched off.
    std::function<void()> purgeInactiveStoresOnDisable;
    // Whether collection may be in effect (the disclosure was acknowledged).
    std::function<bool()> collectionPermitted = [] { return true; };
    bool isEnabled = false;
  };

  static std::shared_ptr<AnalyticsController> make(Dependencies dependencies);
  // `isEnabled`: false in Recovery Mode and under the test harness, else the user's setting.
  static std::shared_ptr<AnalyticsController> withoutService(bool isEnabled);

  bool isEnabled() const { return isEnabled_; }
  bool isWorking() const { return isWorking_; }
  bool hasService() const { return dependencies_.service != nullptr; }
  const AnalyticsInspectionSnapshot& snapshot() const { return snapshot_; }
  // Emitted when the snapshot, `isEnabled` or `isWorking` is published anew.
  ObservationSignal<> changed;

  // Hands `event` to the service when collection is in effect, then refreshes the snapshot.
  void record(const AnalyticsEvent& event, std::function<void()> delivered) override;
  // Asks the service for a new snapshot; `isEnabled` follows the service's own switch.
  void refreshSnapshot(Reply<void> done = {});
  // Stores `requested` as the preference, and switches collection when the effective value
  // (requested and permitted) differs from the one in effect.
  void setCollectionEnabled(bool requested, Reply<void> done = {});
  void clearLocalHistory(Reply<void> done = {}) override;

  // The command line's view: the snapshot once refreshed, and the switch as the user would set it.
  void inspectionSnapshot(Reply<AnalyticsInspectionSnapshot> reply) override;
  void enableCollection(Reply<void> done) override { setCollectionEnabled(true, std::move(done)); }
  void disableCollection(Reply<void> done) override { setCollectionEnabled(false, std::move(done)); }
  bool collectionPermitted() const override { return dependencies_.collectionPermitted(); }

 private:
  explicit AnalyticsController(Dependencies dependencies);

  void storePreference(bool requested);
  // Refreshes the snapshot, then ends the working state and calls `done`; nothing once this
  // controller is gone.
  Reply<void> refreshingThenIdle(Reply<void> done);

  Dependencies dependencies_;
  bool isEnabled_ = false;
  bool isWorking_ = false;
  AnalyticsInspectionSnapshot snapshot_;
};

}  // namespace quorrel
