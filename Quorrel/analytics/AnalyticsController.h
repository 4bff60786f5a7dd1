#pragma once

#include <cstdint>

namespace quorrel {

// What the analytics inspector and the command line show of the collection.
struct AnalyticsInspectionSnapshot {
  bool collectionEnabled = false;
  std::int64_t pendingEventCount = 0;
  std::int64_t sentEventCount = 0;
  friend bool operator==(const AnalyticsInspectionSnapshot&, const AnalyticsInspectionSnapshot&) = default;
};

// The analytics controller the settings and the command line read. Until the app has an analytics
// service every controller is one without: it never works, records nothing, and reports the
// collection setting it was given with nothing pending or sent.
class AnalyticsController {
 public:
  // `isEnabled`: false in Recovery Mode and under the test harness, else the user's setting.
  static AnalyticsController withoutService(bool isEnabled) { return AnalyticsController(isEnabled); }

  bool isEnabled() const { return isEnabled_; }
  bool isWorking() const { return false; }
  bool hasService() const { return false; }
  AnalyticsInspectionSnapshot snapshot() const { return {isEnabled_, 0, 0}; }

 private:
  explicit AnalyticsController(bool isEnabled) : isEnabled_(isEnabled) {}

  bool isEnabled_ = false;
};

}  // namespace quorrel
