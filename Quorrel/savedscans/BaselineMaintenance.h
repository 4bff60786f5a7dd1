#pragma once

#include <expected>
#include <functional>

#include "Quorrel/savedscans/BaselineMaintenanceSchedule.h"
#include "Quorrel/savedscans/BaselineStore.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The app's one keeper of the starting-scan store's tidiness: removes temporary files that a
// crash left (after a day) and prunes by the Growth retention settings, once at start-up, in a
// debounced pass after a limit changes, and when asked directly. Read-Only Mode deletes nothing.
// Every pass but a direct one runs on the maintenance queue, never on the caller's; their
// failures are recorded as "growth_retention_cleanup_failed" and the next pass tries again.
class BaselineMaintenance {
 public:
  using CurrentDate = std::function<Timestamp()>;

  // Posts the start-up clean-up to the maintenance queue. Announcements of a pass go to `center`
  // through `mainQueue`; `currentDate` is the wall clock passes prune by.
  BaselineMaintenance(BaselineStore store, Clock& clock, Executor& mainQueue,
                      NotificationCenter& center = NotificationCenter::defaultCenter(),
                      CurrentDate currentDate = systemDate);

  const BaselineStore& store() const { return pass_.store; }

  // One pass now, on the calling thread (a settings window's clean-up; never the main queue):
  // drops a scheduled pass, removes the stale temporaries, prunes, then has the main queue
  // announce "storage changed", and "history changed" when starting scans were removed. In
  // Read-Only Mode only reports the usage. A failure is returned and nothing is announced.
  std::expected<BaselineStore::MaintenanceResult, BaselineStoreError> runMaintenance();

  // A pass half a second from now on the maintenance queue, replacing one still pending. Never
  // waits: what the Growth limit setters call.
  void scheduleMaintenance();

  // Runs `task` on the maintenance queue once every pass queued so far (the start-up clean-up
  // included) has finished: for a shutdown, or a test, that must know the store is quiet.
  void whenQueuedPassesFinish(Task task);

  static Timestamp systemDate();

 private:
  // What a pass needs, copied into every queued pass, which may outlive this object.
  struct Pass {
    BaselineStore store;
    Executor* mainQueue;
    NotificationCenter* center;
    CurrentDate currentDate;

    std::expected<BaselineStore::MaintenanceResult, BaselineStoreError> run() const;
    void runRecordingFailure() const;
    void startUpCleanUp() const;
  };

  Pass pass_;
  BaselineMaintenanceSchedule schedule_;
};

}  // namespace quorrel
