// The Watch, change-log and Growth settings of SettingsStore.
#include <algorithm>
#include <mutex>
#include <utility>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

// Used when no age is stored and when the stored or given age is not an offered one.
constexpr std::int64_t kDefaultBaselineMaximumAgeDays = 365;

// The process-wide callback that the limit setters trigger. The mutex guards the function object
// while setGrowthMaintenanceHook() replaces it and a setter copies it, possibly on different
// threads.
struct GrowthMaintenanceHook {
  std::mutex mutex;
  std::function<void()> scheduleMaintenance;
};

// A function-local static is built on first use, and the language makes that initialisation
// thread-safe, so the hook can be set or read during start-up whatever the order of other static
// objects.
GrowthMaintenanceHook& growthMaintenanceHook() {
  static GrowthMaintenanceHook hook;
  return hook;
}

// Only a change to the session's own store moves the limits the starting scans are kept by.
void scheduleGrowthMaintenanceAfterWriting(const UserDefaults& written) {
  // Compares object identity, not contents: writing to another UserDefaults instance stores the
  // limit there but starts no maintenance, even if both hold the same values.
  if (&written != PreferenceSession::defaults().get()) {
    return;
  }
  std::function<void()> schedule;
  {
    // Held only for the copy. Calling the hook under this lock would deadlock if the hook changed
    // a limit or replaced itself, since std::mutex is not recursive. The copy also keeps the
    // callable alive if another thread replaces it meanwhile.
    std::lock_guard lock(growthMaintenanceHook().mutex);
    schedule = growthMaintenanceHook().scheduleMaintenance;
  }
  // Calling an empty std::function throws std::bad_function_call, so a limit changed before a hook
  // is set is just stored.
  if (schedule) {
    schedule();
  }
}

// Accepts exact options only: an age that is not offered becomes 365 days, not the closest choice.
std::int64_t offeredBaselineMaximumAgeDays(std::int64_t days) {
  const auto& options = SettingsStore::baselineMaximumAgeDayOptions;
  return std::ranges::find(options, days) != options.end() ? days : kDefaultBaselineMaximumAgeDays;
}

}  // namespace

bool SettingsStore::watchFatigueWarningEnabled(const UserDefaults& defaults) {
  return read(defaults, settings::watchFatigueWarningEnabled);
}
void SettingsStore::setWatchFatigueWarningEnabled(bool enabled, UserDefaults& defaults) {
  write(defaults, settings::watchFatigueWarningEnabled, enabled);
}

double SettingsStore::watchVisualizationMinimumInterval(const UserDefaults& defaults) {
  return read(defaults, settings::watchVisualizationMinimumInterval);
}
void SettingsStore::setWatchVisualizationMinimumInterval(double seconds, UserDefaults& defaults) {
  write(defaults, settings::watchVisualizationMinimumInterval, seconds);
}

std::int64_t SettingsStore::watchVisualizationSampleCount(const UserDefaults& defaults) {
  return read(defaults, settings::watchVisualizationSampleCount);
}
void SettingsStore::setWatchVisualizationSampleCount(std::int64_t count, UserDefaults& defaults) {
  write(defaults, settings::watchVisualizationSampleCount, count);
}

bool SettingsStore::watchVisualizationAdaptiveCadenceEnabled(const UserDefaults& defaults) {
  return read(defaults, settings::watchVisualizationAdaptiveCadenceEnabled);
}
void SettingsStore::setWatchVisualizationAdaptiveCadenceEnabled(bool enabled, UserDefaults& defaults) {
  write(defaults, settings::watchVisualizationAdaptiveCadenceEnabled, enabled);
}

double SettingsStore::changeLogInterval(const UserDefaults& defaults) { return read(defaults, settings::changeLogInterval); }
void SettingsStore::setChangeLogInterval(double seconds, UserDefaults& defaults) {
  write(defaults, settings::changeLogInterval, seconds);
}

std::int64_t SettingsStore::changeLogBufferSize(const UserDefaults& defaults) {
  return read(defaults, settings::changeLogBufferSize);
}
void SettingsStore::setChangeLogBufferSize(std::int64_t entries, UserDefaults& defaults) {
  write(defaults, settings::changeLogBufferSize, entries);
}

bool SettingsStore::automaticBaselineOnScanComplete(const UserDefaults& defaults) {
  return read(defaults, settings::automaticBaselineOnScanComplete);
}
void SettingsStore::setAutomaticBaselineOnScanComplete(bool enabled, UserDefaults& defaults) {
  write(defaults, settings::automaticBaselineOnScanComplete, enabled);
}

std::int64_t SettingsStore::baselineRetentionCount(const UserDefaults& defaults) {
  return read(defaults, settings::baselineRetentionCount);
}
void SettingsStore::setBaselineRetentionCount(std::int64_t count, UserDefaults& defaults) {
  write(defaults, settings::baselineRetentionCount, count);
  // Comes after the write because the hook receives no limit: a pass has to find the new value in
  // the store.
  scheduleGrowthMaintenanceAfterWriting(defaults);
}

std::int64_t SettingsStore::baselineStorageBudgetBytes(const UserDefaults& defaults) {
  return read(defaults, settings::baselineStorageBudgetBytes);
}
void SettingsStore::setBaselineStorageBudgetBytes(std::int64_t bytes, UserDefaults& defaults) {
  write(defaults, settings::baselineStorageBudgetBytes, bytes);
  scheduleGrowthMaintenanceAfterWriting(defaults);
}

// A missing age and one that is not offered both read as 365 days, so the result is an offered age
// or the default.
std::int64_t SettingsStore::baselineMaximumAgeDays(const UserDefaults& defaults) {
  return offeredBaselineMaximumAgeDays(
      defaults.integerValue(settings::baselineMaximumAgeDaysKey).value_or(kDefaultBaselineMaximumAgeDays));
}
void SettingsStore::setBaselineMaximumAgeDays(std::int64_t days, UserDefaults& defaults) {
  // The corrected age is what gets stored, so the store does not keep a number that the getter
  // would replace.
  defaults.set(settings::baselineMaximumAgeDaysKey, offeredBaselineMaximumAgeDays(days));
  scheduleGrowthMaintenanceAfterWriting(defaults);
}

// Turns the checked day count into a duration: 365 days give 365 * 86,400 = 31,536,000 seconds.
// The multiplication works on an offered age or the default, never on an arbitrary stored number.
std::optional<std::chrono::seconds> SettingsStore::baselineMaximumAge(const UserDefaults& defaults) {
  const std::int64_t days = baselineMaximumAgeDays(defaults);
  // Zero or less means no age at all, which callers can tell apart from a very short one.
  if (days <= 0) {
    return std::nullopt;
  }
  return std::chrono::seconds(days * 86'400);
}

// An empty function removes the hook. A limit setter that copied the previous hook just before
// this call may still run it afterwards, so whatever that hook captured must stay valid for such a
// late call.
void SettingsStore::setGrowthMaintenanceHook(std::function<void()> scheduleMaintenance) {
  std::lock_guard lock(growthMaintenanceHook().mutex);
  growthMaintenanceHook().scheduleMaintenance = std::move(scheduleMaintenance);
}

}  // namespace quorrel
