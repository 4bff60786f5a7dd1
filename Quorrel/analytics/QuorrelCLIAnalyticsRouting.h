#pragma once

#include "Quorrel/analytics/AnalyticsInspectionSnapshot.h"
#include "platform/dispatch/Reply.h"

namespace quorrel {

// What the local CLI service may ask of the app's analytics. Called on the main queue; each
// answers there once the analytics service has done the work.
class QuorrelCLIAnalyticsRouting {
 public:
  virtual ~QuorrelCLIAnalyticsRouting() = default;

  // The state after a fresh look at the service.
  virtual void inspectionSnapshot(Reply<AnalyticsInspectionSnapshot> reply) = 0;
  virtual void enableCollection(Reply<void> done) = 0;
  virtual void disableCollection(Reply<void> done) = 0;
  virtual void clearLocalHistory(Reply<void> done) = 0;
  // Whether collection may be in effect now: only once the user has seen the analytics
  // disclosure. An enable before that stores the choice and switches nothing on.
  virtual bool collectionPermitted() const = 0;
};

}  // namespace quorrel
