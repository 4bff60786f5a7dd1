#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Quorrel/preferences/UIRefreshRate.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

// The Refresh Rate tab: the app-wide refresh rate and the pacing of Watch-driven redraws after a
// scan. Every change is written at once; a value changed elsewhere (the tray, the command-line
// tool, Restore Defaults) moves the control and is written back once, which its echo then ends.
class RefreshRateTabModel {
 public:
  static constexpr double minimumIntervalLow = 0.5;
  static constexpr double minimumIntervalHigh = 60;
  static constexpr double minimumIntervalStep = 0.5;
  static constexpr std::int64_t sampleCountLow = 1;
  static constexpr std::int64_t sampleCountHigh = 240;

  explicit RefreshRateTabModel(std::shared_ptr<UserDefaults> defaults);

  UIRefreshRate rate() const { return rate_; }
  double minimumInterval() const { return minimumInterval_; }
  std::int64_t sampleCount() const { return sampleCount_; }
  bool adaptiveCadenceEnabled() const { return adaptiveCadenceEnabled_; }
  // The samples only count while the cadence adapts.
  bool sampleCountEnabled() const { return adaptiveCadenceEnabled_; }
  std::string_view watchCaption() const;

  // Each writes only when the value differs from the one shown.
  void chooseRate(UIRefreshRate rate);
  void setMinimumInterval(double seconds);
  void setSampleCount(std::int64_t count);
  void setAdaptiveCadenceEnabled(bool enabled);

  ObservationSignal<> changed;

 private:
  void reloadCadence();

  std::shared_ptr<UserDefaults> defaults_;
  UIRefreshRate rate_;
  double minimumInterval_;
  std::int64_t sampleCount_;
  bool adaptiveCadenceEnabled_;
  std::vector<NotificationObserverToken> observers_;
};

}  // namespace quorrel
