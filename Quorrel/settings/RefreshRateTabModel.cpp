/*
 * Keeps the refresh rate and the Watch pacing values in step with the stored preferences, in both
 * directions. A setter updates its cached value, emits changed and then writes to the store.
 * Announced changes come back through the observers into the same setters, whose equality tests
 * end the round trip.
 */
#include "Quorrel/settings/RefreshRateTabModel.h"

#include <string>
#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

RefreshRateTabModel::RefreshRateTabModel(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)),
      rate_(SettingsStore::read(*defaults_, settings::uiRefreshRate)),
      minimumInterval_(SettingsStore::watchVisualizationMinimumInterval(*defaults_)),
      sampleCount_(SettingsStore::watchVisualizationSampleCount(*defaults_)),
      adaptiveCadenceEnabled_(SettingsStore::watchVisualizationAdaptiveCadenceEnabled(*defaults_)) {
  auto& center = NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(std::string(settings::uiRefreshRate.notification), [this](const Notification&) {
    chooseRate(SettingsStore::read(*defaults_, settings::uiRefreshRate));
  }));
  // One announcement covers the three cadence values, so the handler reads all of them again.
  observers_.push_back(center.addObserver(std::string(settings::watchVisualizationMinimumInterval.notification),
                                          [this](const Notification&) { reloadCadence(); }));
}

std::string_view RefreshRateTabModel::watchCaption() const {
  return adaptiveCadenceEnabled_
             ? "After a scan completes, Watch-driven visualization updates use the slowest of the visualization "
               "update limit, this minimum interval, and\u2014once enough redraws have been measured\u2014six times "
               "their average duration. Clicks and navigation remain immediate."
             : "After a scan completes, Watch-driven visualization updates use the slower of the visualization update "
               "limit and this minimum interval. Clicks and navigation remain immediate.";
}

void RefreshRateTabModel::chooseRate(UIRefreshRate rate) {
  if (rate == rate_) {
    return;
  }
  // The cache must change before the write. The write's own announcement calls chooseRate again
  // with the same rate, which then returns at the test above; in the other order it would write
  // again.
  rate_ = rate;
  changed.emit();
  setUIRefreshRate(rate, *defaults_);
}

void RefreshRateTabModel::setMinimumInterval(double seconds) {
  if (seconds == minimumInterval_) {
    return;
  }
  // Going from 2 to 5 seconds caches 5, writes it, and the echoed reload reads 5 and stops.
  minimumInterval_ = seconds;
  changed.emit();
  SettingsStore::setWatchVisualizationMinimumInterval(seconds, *defaults_);
}

void RefreshRateTabModel::setSampleCount(std::int64_t count) {
  if (count == sampleCount_) {
    return;
  }
  sampleCount_ = count;
  changed.emit();
  SettingsStore::setWatchVisualizationSampleCount(count, *defaults_);
}

void RefreshRateTabModel::setAdaptiveCadenceEnabled(bool enabled) {
  if (enabled == adaptiveCadenceEnabled_) {
    return;
  }
  adaptiveCadenceEnabled_ = enabled;
  changed.emit();
  SettingsStore::setWatchVisualizationAdaptiveCadenceEnabled(enabled, *defaults_);
}

// Each value is read again just before it is compared: a write-back above posts the same
// notification, whose nested reload has then already taken the values that follow.
void RefreshRateTabModel::reloadCadence() {
  // Say the interval went from 2 to 5 and the count from 10 to 20 elsewhere. Writing back the
  // interval triggers a nested reload that takes the 20, so the last line here finds nothing to
  // do.
  setAdaptiveCadenceEnabled(SettingsStore::watchVisualizationAdaptiveCadenceEnabled(*defaults_));
  setMinimumInterval(SettingsStore::watchVisualizationMinimumInterval(*defaults_));
  setSampleCount(SettingsStore::watchVisualizationSampleCount(*defaults_));
}

}  // namespace quorrel
